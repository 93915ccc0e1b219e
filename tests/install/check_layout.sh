#!/usr/bin/env bash
# Compares the files of an installation with tests/install/layout.txt.
#   check_layout.sh LAYOUT.txt PREFIX     # an installed tree
#   check_layout.sh LAYOUT.txt --deb DEB  # a Debian package (prefix /usr)
set -euo pipefail
layout=$1
shift
expected=$(grep -vE '^\s*(#|$)' "$layout" | sort)
if [[ $1 == --deb ]]; then
  actual=$(dpkg-deb --fsys-tarfile "$2" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | sort)
else
  actual=$(cd "$1" && find . -type f | sed 's|^\./||' | sort)
fi
if ! diff <(echo "$expected") <(echo "$actual") >/dev/null; then
  echo "The installed files differ from $layout (< missing, > not in the layout):" >&2
  diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' >&2
  exit 1
fi
echo "$(echo "$actual" | wc -l) files, as $layout lists them"
