#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file differs from clang-format's layout.
set -euo pipefail
cd "$(dirname "$0")/.."
unformatted=()
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done < <(git ls-files '*.cpp' '*.hpp')
if ((${#unformatted[@]})); then
  echo "Not formatted (run 'make format'):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "All C++ files are formatted."
