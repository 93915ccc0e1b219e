#!/usr/bin/env bash
# Compares the files of an installation with tests/install/layout.txt.
#   check_layout.sh LAYOUT.txt PREFIX     # an installed tree: every package's files
#   check_layout.sh LAYOUT.txt --deb DEB  # a Debian package (prefix /usr): the
#                                         # files of its [PACKAGE] section
set -euo pipefail
layout=$1
shift
# The lines of the sections named (all of them when none is), without
# comments and section heads.
listed() {
  awk -v want="$1" '
    /^\s*(#|$)/ { next }
    /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
    want == "" || section == want { print }' "$layout" | sort
}
if [[ $1 == --deb ]]; then
  expected=$(listed "$(dpkg-deb -f "$2" Package)")
  actual=$(dpkg-deb --fsys-tarfile "$2" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | sort)
else
  expected=$(listed "")
  actual=$(cd "$1" && find . -type f | sed 's|^\./||' | sort)
fi
if ! diff <(echo "$expected") <(echo "$actual") >/dev/null; then
  echo "The installed files differ from $layout (< missing, > not in the layout):" >&2
  diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' >&2
  exit 1
fi
echo "$(echo "$actual" | wc -l) files, as $layout lists them"
