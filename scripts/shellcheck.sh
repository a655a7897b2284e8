#!/usr/bin/env bash
# Runs shellcheck over every tracked shell script: the *.sh files and the files
# without an ending whose first line names bash or sh. Fails, with its
# findings, when it finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts=()
while IFS= read -r -d '' file; do
  if [[ $file == *.sh ]]; then
    scripts+=("$file")
  elif [[ $(basename "$file") != *.* && -f $file ]] && head -n1 "$file" | grep -qE '^#!.*\b(ba)?sh\b'; then
    scripts+=("$file")
  fi
done < <(git ls-files -z -- ':!:*node_modules/*' ':!:tests/fuzz/corpus/*')
shellcheck --external-sources --source-path=SCRIPTDIR "$@" "${scripts[@]}"
echo "${#scripts[@]} shell scripts pass shellcheck."
