#!/bin/sh
# Full backup and full restore of a 10,000-contact handheld through kelvo,
# beside the agent's own time for the same work (handheld run of Tolvane),
# so the remote overhead (start-up, polling, transfer) shows.
#
#   tests/jobs/bench/full_backup_restore.sh BUILD_BIN_DIR [CONTACTS]
set -eu
bin=${1:?usage: full_backup_restore.sh BUILD_BIN_DIR [CONTACTS]}
contacts=${2:-10000}
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

now_ms() { date +%s%3N; }
timed() {  # label command...: runs it, prints its wall time
  label=$1; shift
  start=$(now_ms)
  "$@" >/dev/null 2>&1
  end=$(now_ms)
  echo "$((end - start))"
}

"$bin/handheld" new "$work/hh" --contacts "$contacts" --sim-entries 100 --sim-places 250 >/dev/null
"$bin/handheld" serve "$work/hh" --socket "$work/s.sock" >/dev/null &
server=$!
for _ in $(seq 100); do [ -S "$work/s.sock" ] && break; sleep 0.05; done
export KELVO_HANDHELD_SOCKET="$work/s.sock"

# The first backup deploys the agent; the measured ones find it there.
"$bin/kelvo" backup --device --sim "$work/warm.cvs" >/dev/null 2>&1

kelvo_backup=$(timed backup "$bin/kelvo" backup --device --sim "$work/full.cvs")
agent_backup=$(timed agent-backup "$bin/handheld" run "$work/hh" '\Windows\Tolvane.exe' BackupAll)
kelvo_restore=$(timed restore "$bin/kelvo" restore --yes "$work/full.cvs")
cp "$work/full.cvs" "$work/hh/fs/Windows/RestoreContacts.cvs"
agent_restore=$(timed agent-restore "$bin/handheld" run "$work/hh" '\Windows\Tolvane.exe' Restore)

size=$(stat -c %s "$work/full.cvs")
printf '%-8s %10s %10s %10s   (%d contacts, backup file %d bytes)\n' job kelvo_ms agent_ms overhead_ms "$contacts" "$size"
printf '%-8s %10d %10d %10d\n' backup "$kelvo_backup" "$agent_backup" "$((kelvo_backup - agent_backup))"
printf '%-8s %10d %10d %10d\n' restore "$kelvo_restore" "$agent_restore" "$((kelvo_restore - agent_restore))"
