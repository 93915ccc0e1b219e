#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that this machine lacks,
# for one purpose (see the top of packages.txt):
#   scripts/install-deps.sh build   # compile the programs and the .deb
#   scripts/install-deps.sh run     # build and run them (scripts/run.sh)
#   scripts/install-deps.sh [test]  # everything: tests and CI's checks as well
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
purpose=${1:-test}
case "$purpose" in
  build) sections=(build) ;;
  run) sections=(build run) ;;
  test) sections=(build run test) ;;
  *)
    echo "usage: $0 [build|run|test]" >&2
    exit 2
    ;;
esac
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "$purpose" != build ]]; then
  sections+=(headless)
fi

# The packages of the chosen sections: "[name]" starts a section, "#" a
# comment; a package above the first section counts as a test package.
mapfile -t wanted < <(awk -v chosen=" ${sections[*]} " '
  BEGIN { section = "test" }
  { sub(/#.*/, ""); gsub(/^[ \t]+|[ \t]+$/, "") }
  /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
  $0 != "" && index(chosen, " " section " ") { print }
' "$here/packages.txt")

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
