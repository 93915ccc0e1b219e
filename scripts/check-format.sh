#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the project's clang-format style.
#   scripts/check-format.sh        # check
#   scripts/check-format.sh --fix  # rewrite the files in place
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
fi
