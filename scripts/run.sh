#!/usr/bin/env bash
# Installs what is missing, builds the programs, and opens KelvoAssistant
# against an emulated handheld with sample contacts and SIM entries.
#
#   scripts/run.sh            # arguments are passed on to KelvoAssistant
#
# The handheld is made once, in the user's data folder (KELVO_DEMO_HANDHELD
# names another folder), and is served on the default socket only while the
# window is open. Without a display it says so and shows the command line.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

scripts/install-deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default --target kelvo_programs
bin=$root/build/default/bin

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
device_dir=${KELVO_DEMO_HANDHELD:-$data_home/kelvo/handheld}
if [[ ! -d "$device_dir" ]]; then
  # Made beside its place and moved in when complete, so that an interrupted
  # first run does not leave half a handheld behind.
  mkdir -p "$(dirname "$device_dir")"
  partial="$device_dir.partial.$$"
  rm -rf "$partial"
  if ! "$bin/handheld" new "$partial" --demo >/dev/null; then
    rm -rf "$partial"
    echo "run.sh: could not make the emulated handheld in $device_dir" >&2
    exit 1
  fi
  mv "$partial" "$device_dir"
  echo "Made an emulated handheld with sample contacts and SIM entries in $device_dir"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display here, so no window; the command line does the same:" \
    "\"$bin/handheld\" serve \"$device_dir\" &  \"$bin/kelvo\" backup --device --sim ~/contacts.cvs" \
    "(\"$bin/kelvo\" --help shows restore, network and the rest; kill %1 stops the handheld)." \
    "xvfb-run scripts/run.sh opens the window on a virtual display."
  exit 1
fi

# Serve the handheld; wait until it listens (it prints "serving ..." then).
log=$(mktemp -t kelvo-serve.XXXXXX)
server=
stop_server() {
  if [[ -n "$server" ]]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

"$bin/handheld" serve "$device_dir" >"$log" 2>&1 &
server=$!
for _ in $(seq 100); do
  grep -q '^serving ' "$log" && break
  if ! kill -0 "$server" 2>/dev/null; then
    wait "$server" 2>/dev/null || true
    server=
    if grep -q 'another server answers' "$log"; then
      echo "A handheld is already served on the default socket; KelvoAssistant uses that one."
      break
    fi
    echo "run.sh: the emulated handheld did not start: $(cat "$log")" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ -n "$server" ]] && ! grep -q '^serving ' "$log"; then
  echo "run.sh: the emulated handheld did not start within 10 seconds" >&2
  exit 1
fi

"$bin/KelvoAssistant" "$@"
