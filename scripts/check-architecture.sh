#!/usr/bin/env bash
# Fails when docs/architecture.md has drifted from the tree: its target
# table from what CMake builds (folder, target, kind, direct links), a
# source file no CMakeLists.txt names, a folder its naming table leaves out,
# a file name, include or "C" prefix against its rules. Each failure says
# which row or file to add or fix.
#   scripts/check-architecture.sh            # configures a scratch build of its own
#   scripts/check-architecture.sh BUILD_DIR  # or reuses a configured one
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-architecture-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
build=${1:-$scratch/build}
# The test support is part of the table, so the tests are configured too.
if ! cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=ON --graphviz="$scratch/targets.dot" \
    >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log" >&2
  echo "check-architecture: cmake could not configure the tree" >&2
  exit 1
fi
/usr/bin/python3 scripts/check_architecture.py . "$scratch/targets.dot"
