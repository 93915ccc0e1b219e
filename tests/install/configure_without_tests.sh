#!/usr/bin/env bash
# Configures the source tree as a packager does, -DBUILD_TESTING=OFF, with
# GoogleTest and Google Benchmark out of reach, in a folder of its own.
#
#   configure_without_tests.sh SOURCE_DIR GENERATOR
set -euo pipefail
source=$1
generator=$2
build=$(mktemp -d "${TMPDIR:-/tmp}/configure-without-tests.XXXXXX")
trap 'rm -rf "$build"' EXIT
if ! cmake -S "$source" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$build/configure.log" 2>&1; then
  echo "FAIL: the programs alone do not configure:" >&2
  cat "$build/configure.log" >&2
  exit 1
fi
# Nothing links GoogleTest or Google Benchmark.
if grep -lE 'libgtest|libgmock|libbenchmark' "$build"/build.ninja "$build"/Makefile 2>/dev/null; then
  echo "FAIL: a build without tests still links GoogleTest or Google Benchmark" >&2
  exit 1
fi
echo "the programs configure without tests"
