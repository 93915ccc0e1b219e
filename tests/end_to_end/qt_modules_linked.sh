#!/bin/sh
# qt_modules_linked.sh PROGRAM [MODULE...]: fails unless the Qt modules the
# program loads (ldd) are exactly MODULE... ("Core"); none when none given.
set -eu
program=$1
shift
expected=$(for module in "$@"; do echo "libQt6$module"; done | sort -u)
found=$(ldd "$program" | grep -o 'libQt6[A-Za-z]*' | sort -u || true)
if [ "$found" != "$expected" ]; then
  echo "$program loads Qt modules: $(echo $found); expected: $(echo $expected)" >&2
  exit 1
fi
