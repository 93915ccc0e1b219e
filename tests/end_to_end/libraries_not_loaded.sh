#!/bin/sh
# libraries_not_loaded.sh PROGRAM LIBRARY...: fails when the program loads
# (ldd) any of the shared libraries named, as libcurl for libcurl.so.4.
set -eu
program=$1
shift
found=
for library in "$@"; do
  if ldd "$program" | grep -q "^[[:space:]]*$library\.so"; then found="$found $library"; fi
done
if [ -n "$found" ]; then
  echo "$program loads$found" >&2
  exit 1
fi
