#!/usr/bin/env bash
# Prints the built page's script and style sheet sizes beside their budgets.
set -euo pipefail
cd "$(dirname "$0")/../.."
node bench/page/page_size.mjs "${1:-build/release}/frontend-dist"
