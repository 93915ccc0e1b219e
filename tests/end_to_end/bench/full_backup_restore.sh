#!/bin/sh
# Whole backups and restores through kelvo and a served handheld, each beside
# the agent doing the same job alone (handheld run of Tolvane) and beside the
# plain-SQL limit of the same rows' work in the sqlite3 shell: reading every
# row of the contact store and the SIM card, and writing the same rows anew
# in one transaction. Then every target of docs/performance.md as the figure
# of this one run beside its limit, and the peak memory of kelvo, the agent
# and the server at each size.
#
#   tests/end_to_end/bench/full_backup_restore.sh BUILD_BIN_DIR [RUNS] [SIZES...]
#
# RUNS (default 5) alternating runs of each command; the figures are their
# medians in milliseconds. SIZES default to 1000 10000 100000 contacts, each
# with 250 SIM entries; a 100-contact handheld is always measured against a
# bare `kelvo status`. 100,000 contacts take a few minutes. kelvo's restore
# is measured without its safety copy (a whole backup beforehand, --no-safety-copy),
# which the plain write does not do either, and once more with it, against
# the plain read and the plain write together. Needs sqlite3 and /usr/bin/time.
set -eu
bin=$(cd "${1:?usage: full_backup_restore.sh BUILD_BIN_DIR [RUNS] [SIZES...]}" && pwd)
runs=${2:-5}
[ $# -ge 2 ] && shift 2 || shift 1
sizes=${*:-1000 10000 100000}
# The agent image as kelvo carries it (stripped); AGENT_IMAGE names another.
agent_image=${AGENT_IMAGE:-$bin/../desktop/resources/agent/Tolvane}
[ -f "$agent_image" ] || { echo "no agent image at $agent_image (set AGENT_IMAGE)" >&2; exit 2; }
for tool in sqlite3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/packages.txt)" >&2; exit 2; }
done
work=$(mktemp -d)
# Safety copies and the profile go to folders of the run's own, not the user's.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=
  fi
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

now_ns() { date +%s%N; }
# run FILE command...: runs the command once, appends its wall time in ms to FILE.
run() {
  out=$1; shift
  start=$(now_ns)
  "$@" >/dev/null 2>&1 || echo "warning: failed: $*" >&2
  end=$(now_ns)
  echo "$(((end - start) / 1000000))" >>"$out"
}
# peak command...: the largest resident set of the command or its children, in MB.
peak() {
  /usr/bin/time -f '%M' -o "$work/peak.kb" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.1f", $1 / 1024 }' "$work/peak.kb"
}
median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }
# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

plain_read() {  # every row of both stores, as the backup reads them
  sqlite3 "$1/contacts.db" "SELECT c.*, p.id, p.value FROM contact c LEFT JOIN property p
    ON p.oid = c.oid ORDER BY c.pos, p.id;" >/dev/null
  sqlite3 "$1/sim.db" "SELECT * FROM entry ORDER BY place;" >/dev/null
}
plain_write() {  # the same rows written anew, one transaction per store
  sqlite3 "$1/contacts.db" "ATTACH '$work/rows/contacts.db' AS src; BEGIN;
    DELETE FROM property; DELETE FROM contact;
    INSERT INTO contact SELECT * FROM src.contact; INSERT INTO property SELECT * FROM src.property;
    COMMIT;"
  sqlite3 "$1/sim.db" "ATTACH '$work/rows/sim.db' AS src; BEGIN;
    DELETE FROM entry; INSERT INTO entry SELECT * FROM src.entry; COMMIT;"
}

# serve N: a fresh handheld of N contacts, served, the agent deployed.
serve() {
  stop_server
  rm -rf "$work/hh" "$work/rows" "$work/s.sock" "$work"/*.ms
  "$bin/handheld" new "$work/hh" --contacts "$1" --sim-entries 250 --sim-places 250 >/dev/null
  # The image kelvo carries, deployed beforehand: kelvo finds it there and
  # leaves it for the agent's own runs.
  "$bin/handheld" fs "$work/hh" put "$agent_image" '\Windows\Tolvane.exe'
  mkdir "$work/rows"
  sqlite3 "$work/hh/contacts.db" "VACUUM INTO '$work/rows/contacts.db'"
  sqlite3 "$work/hh/sim.db" "VACUUM INTO '$work/rows/sim.db'"
  "$bin/handheld" serve "$work/hh" --socket "$work/s.sock" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 200); do [ -S "$work/s.sock" ] && break; sleep 0.05; done
  export KELVO_HANDHELD_SOCKET="$work/s.sock"
  "$bin/kelvo" backup --device --sim "$work/full.cvs" >/dev/null 2>&1
  cp "$work/full.cvs" "$work/restore.cvs"
}
server_peak() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$server/status"; }

agent() { "$bin/handheld" run "$work/hh" '\Windows\Tolvane.exe' "$1"; }
agent_restore() {
  cp "$work/restore.cvs" "$work/hh/fs/Windows/RestoreContacts.cvs"
  agent Restore
}

cores=$(nproc)
echo "$(date -u '+%Y-%m-%d %H:%M') UTC, $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg);" \
  "medians of $runs alternating runs, ms; peak memory MB"
printf '%-9s %8s %8s %8s %8s %8s %8s %8s\n' job contacts kelvo agent plain kelvo/pl agent/pl \
  'peak k/a'

results=$work/results
memory=$work/memory
: >"$results"
: >"$memory"
for n in $sizes; do
  serve "$n"
  i=0
  while [ "$i" -lt "$runs" ]; do
    run "$work/kb.ms" "$bin/kelvo" backup --device --sim "$work/full.cvs"
    run "$work/ab.ms" agent BackupAll
    run "$work/pr.ms" plain_read "$work/hh"
    run "$work/kr.ms" "$bin/kelvo" restore --yes --no-safety-copy "$work/restore.cvs"
    run "$work/ar.ms" agent_restore
    run "$work/pw.ms" plain_write "$work/hh"
    run "$work/kc.ms" "$bin/kelvo" restore --yes "$work/restore.cvs"
    i=$((i + 1))
  done
  kb=$(median "$work/kb.ms"); ab=$(median "$work/ab.ms"); pr=$(median "$work/pr.ms")
  kr=$(median "$work/kr.ms"); ar=$(median "$work/ar.ms"); pw=$(median "$work/pw.ms")
  kc=$(median "$work/kc.ms")
  mkb=$(peak "$bin/kelvo" backup --device --sim "$work/full.cvs")
  mab=$(peak "$bin/handheld" run "$work/hh" '\Windows\Tolvane.exe' BackupAll)
  mkr=$(peak "$bin/kelvo" restore --yes --no-safety-copy "$work/restore.cvs")
  cp "$work/restore.cvs" "$work/hh/fs/Windows/RestoreContacts.cvs"
  mar=$(peak "$bin/handheld" run "$work/hh" '\Windows\Tolvane.exe' Restore)
  ms=$(server_peak)
  printf '%-9s %8d %8d %8d %8d %8s %8s %8s\n' backup "$n" "$kb" "$ab" "$pr" "$(ratio "$kb" "$pr")" \
    "$(ratio "$ab" "$pr")" "$mkb/$mab"
  printf '%-9s %8d %8d %8d %8d %8s %8s %8s\n' restore "$n" "$kr" "$ar" "$pw" "$(ratio "$kr" "$pw")" \
    "$(ratio "$ar" "$pw")" "$mkr/$mar"
  printf '%-9s %8d %8d %8s %8d %8s %8s %8s\n' +copy "$n" "$kc" - "$((pr + pw))" \
    "$(ratio "$kc" "$((pr + pw))")" - "serve $ms"
  echo "$n $kb $ab $pr $kr $ar $pw $kc" >>"$results"
  echo "$n $mkb $mab $mkr $mar $ms" >>"$memory"
done

serve 100
i=0
while [ "$i" -lt "$runs" ]; do
  run "$work/kb.ms" "$bin/kelvo" backup --device --sim "$work/full.cvs"
  run "$work/ab.ms" agent BackupAll
  run "$work/st.ms" "$bin/kelvo" status
  run "$work/kr.ms" "$bin/kelvo" restore --yes --no-safety-copy "$work/restore.cvs"
  run "$work/ar.ms" agent_restore
  i=$((i + 1))
done
kb100=$(median "$work/kb.ms"); ab100=$(median "$work/ab.ms"); st=$(median "$work/st.ms")
kr100=$(median "$work/kr.ms"); ar100=$(median "$work/ar.ms")
printf '%-9s %8d %8d %8d\n' backup 100 "$kb100" "$ab100"
printf '%-9s %8d %8d %8d\n' restore 100 "$kr100" "$ar100"
printf '%-9s %8s %8d\n' status - "$st"

field() { awk -v n="$1" -v f="$2" '$1 == n { print $f }' "$results"; }
# target TEXT FIGURE LIMIT: one line, the figure beside its limit.
target() {
  verdict=$(awk -v f="$2" -v l="$3" 'BEGIN { if (f == "-") print "-"; else if (f + 0 <= l + 0) print "met"; else print "over" }')
  printf '  %-58s %6s  (at most %s)  %s\n' "$1" "$2" "$3" "$verdict"
}
# kelvo's whole job over the plain work, for one size and its limit.
size_targets() {
  n=$1; limit=$2
  [ -n "$(field "$n" 1)" ] || return 0
  target "backup $n + 250 SIM, kelvo / plain read" "$(ratio "$(field "$n" 2)" "$(field "$n" 4)")" "$limit"
  target "restore $n (no safety copy), kelvo / plain replace" \
    "$(ratio "$(field "$n" 5)" "$(field "$n" 7)")" "$limit"
  target "restore $n with its safety copy / plain read + replace" \
    "$(ratio "$(field "$n" 8)" "$(($(field "$n" 4) + $(field "$n" 7)))")" "$limit"
}
echo
echo "kelvo over the agent alone (ms): backup 100 $((kb100 - ab100)), restore 100 $((kr100 - ar100))$(
  if [ -n "$(field 10000 1)" ]; then
    echo ", backup 10000 $(($(field 10000 2) - $(field 10000 3))), restore 10000 $(($(field 10000 5) - $(field 10000 6)))"
  fi)"
echo "targets (figures of this run):"
size_targets 10000 2
size_targets 100000 2
size_targets 1000 3
for n in $sizes; do
  case " 1000 10000 100000 " in *" $n "*) ;; *) size_targets "$n" 2 ;; esac
done
target "backup 100, kelvo / bare kelvo status" "$(ratio "$kb100" "$st")" 2.5
first=$(head -n 1 "$memory")
last=$(tail -n 1 "$memory")
if [ "$first" != "$last" ]; then
  echo "  peak memory, MB at $(echo "$first" | cut -d' ' -f1) and $(echo "$last" | cut -d' ' -f1) contacts (stays flat):"
  echo "$first $last" | awk '{ n = 5; split("kelvo-backup agent-backup kelvo-restore agent-restore serve", what, " ");
    for (k = 1; k <= n; ++k) printf "    %-14s %6s %6s  %s\n", what[k], $(k + 1), $(k + 7),
      ($(k + 7) <= $(k + 1) * 1.25 + 1) ? "flat" : "grows" }'
fi
