#!/bin/sh
# Writes CHANGELOG.md as a Debian changelog, the file a Debian package's
# documentation must hold (its changelog.gz), so the project keeps one change
# log. Each "## VERSION — YYYY-MM-DD" section becomes one entry; its
# paragraphs and "- " items become the entry's "*" items, wrapped to 80
# columns.
#
#   debian-changelog.sh CHANGELOG.md PACKAGE "NAME <ADDRESS>" OUTPUT
set -eu
[ $# -eq 4 ] || {
  echo "usage: $0 CHANGELOG.md PACKAGE MAINTAINER OUTPUT" >&2
  exit 2
}
changelog=$1 package=$2 maintainer=$3 output=$4
trap 'rm -f "$output.partial"' EXIT

# The trailer line of every entry needs its date in RFC 5322 form, which
# awk cannot write portably: date(1) does, once per section.
dates=$(sed -nE 's/^## [^ ]+ [^0-9]*([0-9]{4}-[0-9]{2}-[0-9]{2}).*/\1/p' "$changelog" |
  while read -r day; do LC_ALL=C date -u -R -d "$day"; done)

printf '%s\n' "$dates" | awk -v package="$package" -v maintainer="$maintainer" '
  # The section dates, in order, come first on standard input.
  FILENAME == "-" { date[++ndates] = $0; next }
  function flush_item() {
    if (item == "") return
    line = "  *"
    n = split(item, words, " ")
    for (i = 1; i <= n; i++) {
      if (length(line) + 1 + length(words[i]) > 80 && line != "  *" && line != "   ") {
        print line
        line = "   "
      }
      line = line " " words[i]
    }
    print line
    item = ""
  }
  function close_entry() {
    flush_item()
    if (entries > 0) printf "\n -- %s  %s\n", maintainer, date[entries]
  }
  /^## / {
    close_entry()
    if (entries > 0) print ""
    entries++
    printf "%s (%s) unstable; urgency=medium\n\n", package, $2
    next
  }
  entries == 0 { next }
  /^[ \t]*$/ { flush_item(); next }
  /^- / { flush_item(); sub(/^- /, ""); item = $0; next }
  { sub(/^[ \t]+/, ""); item = (item == "" ? $0 : item " " $0) }
  END {
    close_entry()
    if (entries == 0) { print "no \"## VERSION\" section" > "/dev/stderr"; exit 1 }
    if (entries > ndates) { print "a section without a YYYY-MM-DD date" > "/dev/stderr"; exit 1 }
  }
' - "$changelog" >"$output.partial"
mv "$output.partial" "$output"
