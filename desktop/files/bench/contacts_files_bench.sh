#!/bin/sh
# kelvo export and import of whole files: their time beside the plain work
# (the input read whole, the same bytes written crash-safely, in one
# process) and the peak memory of the kelvo process, each beside its limit.
#
#   desktop/files/bench/contacts_files_bench.sh BUILD_BIN_DIR [RUNS] [SIZES...]
#
# RUNS (default 5) alternating runs for the time ratios, at 100,000 mixed
# cards (a dozen texts, a birthday on every seventh, a 4 KB picture on every
# tenth). Peak memory (maximum resident set of /usr/bin/time) for each of
# SIZES small cards (default 100000 1000000) and for 100,000 mixed ones.
# A million cards need about 1.5 GB of disk under $TMPDIR.
set -eu
bin=$(cd "${1:?usage: contacts_files_bench.sh BUILD_BIN_DIR [RUNS] [SIZES...]}" && pwd)
runs=${2:-5}
[ $# -ge 2 ] && shift 2 || shift 1
sizes=${*:-100000 1000000}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# kelvo's profile and data folder of the run's own, not the user's.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
limit_mb=64

"$bin/kelvo_contacts_files_bench" ratios 100000 mixed "$runs"

# peak NAME kelvo-args...: one run, its maximum resident set beside the limit.
peak() {
  name=$1; shift
  /usr/bin/time -f %M -o "$work/rss" "$bin/kelvo" "$@" >/dev/null 2>"$work/err" ||
    { echo "$name: kelvo failed: $(cat "$work/err")" >&2; return 0; }
  kb=$(tail -n 1 "$work/rss")
  awk -v n="$name" -v kb="$kb" -v l="$limit_mb" 'BEGIN {
    printf "%-30s %8.1f MB  (limit %d MB)%s\n", n, kb / 1024, l, (kb / 1024 > l) ? "  over" : "" }'
}

for sample in $(for s in $sizes; do echo "$s:small"; done) 100000:mixed; do
  count=${sample%:*}; kind=${sample#*:}
  "$bin/kelvo_contacts_files_bench" make "$count" "$kind" "$work/in.cvs"
  peak "export vCard4 $count $kind" export "$work/in.cvs" "$work/out.vcf"
  peak "export CSV $count $kind" export "$work/in.cvs" "$work/out.csv"
  peak "import vCard $count $kind" import "$work/out.vcf" "$work/back.cvs"
  peak "import CSV $count $kind" import "$work/out.csv" "$work/back2.cvs"
  rm -f "$work"/*.cvs "$work"/*.vcf "$work"/*.csv
done
