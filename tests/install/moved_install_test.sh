#!/usr/bin/env bash
# An installed tree works from wherever it is moved, with nothing of the
# build tree: installs into a temporary prefix, checks the layout, moves the
# prefix, and runs the jobs from the moved copy (installed_jobs.sh). No
# installed file names the build folder.
#
#   moved_install_test.sh BUILD_DIR LAYOUT.txt
set -euo pipefail
build=$(cd "$1" && pwd)
layout=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

root=$(mktemp -d "${TMPDIR:-/tmp}/moved-install.XXXXXX")
trap 'rm -rf "$root"' EXIT

# Stripped, as a distribution installs programs: the debug information of an
# unstripped build names the build folder by design.
cmake --install "$build" --prefix "$root/first/usr" --strip >/dev/null
"$here/check_layout.sh" "$layout" "$root/first/usr"
mv "$root/first" "$root/moved"
prefix=$root/moved/usr

if matches=$(grep -rl -- "$build" "$prefix"); then
  echo "FAIL: installed files name the build folder $build: $matches" >&2
  exit 1
fi
"$here/installed_jobs.sh" "$prefix"
