#!/usr/bin/env bash
# Installs what is missing, builds, and opens KelvoAssistant against an
# emulated handheld with sample contacts. The handheld is made once, in the
# user's data folder, and served only while the window is open.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
bin=build/default/bin

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
device_dir=${KELVO_DEMO_HANDHELD:-$data_home/kelvo/handheld}
if [[ ! -d "$device_dir" ]]; then
  mkdir -p "$(dirname "$device_dir")"
  "$bin/handheld" new "$device_dir" --demo
  echo "Made an emulated handheld with sample contacts in $device_dir"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display here: use the command line instead, for example" \
       "'$bin/handheld serve \"$device_dir\" &' then '$bin/kelvo status' and '$bin/kelvo backup contacts.cvs'."
  exit 1
fi

"$bin/handheld" serve "$device_dir" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
"$bin/KelvoAssistant" "$@"
