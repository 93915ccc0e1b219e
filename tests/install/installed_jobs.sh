#!/usr/bin/env bash
# Runs a backup, a restore and a network job against an emulated handheld
# with the programs of one installed tree alone (an installation moved from
# where it was installed, or the two .debs unpacked into one tree), with nothing of a build tree
# on PATH and a home, runtime folder and socket of its own.
#
#   installed_jobs.sh PREFIX
set -euo pipefail
prefix=$(cd "$1" && pwd)

root=$(mktemp -d "${TMPDIR:-/tmp}/installed-jobs.XXXXXX")
server=
cleanup() {
  if [[ -n $server ]]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

export PATH="$prefix/bin:/usr/bin:/bin"
unset KELVO_HANDHELD_PROGRAMS LANGUAGE
export LC_ALL=C.UTF-8 HOME=$root/home XDG_RUNTIME_DIR=$root/run
export KELVO_HANDHELD_SOCKET=$root/run/handheld.sock
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
[[ $(command -v kelvo) == "$prefix/bin/kelvo" ]] || fail "kelvo is not $prefix's"
version=$(kelvo --version)
[[ $version =~ ^kelvo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "kelvo --version says $version"
for program in KelvoAssistant kelvo kelvo-handheld; do
  [[ $(QT_QPA_PLATFORM=offscreen "$program" --version) == "$program ${version#kelvo }" ]] ||
    fail "$program --version says $(QT_QPA_PLATFORM=offscreen "$program" --version)"
done

phone=$root/phone
kelvo-handheld new "$phone" --contacts 5 --sim-entries 3 >/dev/null
# The contacts as the store lists them, without the item numbers a restore
# gives anew.
contacts() { kelvo-handheld contacts "$phone" list --json | sed -E 's/"item": [0-9]+, //'; }
before=$(contacts)

kelvo-handheld serve "$phone" >"$root/serve.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  grep -q '^serving ' "$root/serve.log" && break
  kill -0 "$server" 2>/dev/null || fail "handheld serve ended: $(cat "$root/serve.log")"
  sleep 0.1
done
grep -q '^serving ' "$root/serve.log" || fail "handheld serve did not start"

kelvo backup --device --sim "$root/contacts.cvs" >/dev/null || fail "backup"
[[ $(kelvo counts "$root/contacts.cvs") == $'device: 5\nsim: 3' ]] ||
  fail "the backup holds $(kelvo counts "$root/contacts.cvs")"

kelvo-handheld contacts "$phone" clear >/dev/null
[[ $(contacts) != "$before" ]] || fail "the contacts were not cleared"
kelvo restore --yes "$root/contacts.cvs" >/dev/null || fail "restore"
[[ $(contacts) == "$before" ]] ||
  fail "the restore did not bring the contacts back"

# The network job has the handheld start its provisioning process, a helper
# program found from the installed handheld's own folder.
kelvo network 0 0 >/dev/null || fail "network job"
kelvo-handheld net "$phone" | grep -q '^connection BeeLine Internet$' ||
  fail "the operator's connections are not on the handheld: $(kelvo-handheld net "$phone")"

# The language modules are data of the installed tree too.
LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 kelvo --socket "$root/run/nobody.sock" status >"$root/status.txt" 2>&1 || true
grep -q 'Kein Gerät verbunden\|nicht verbunden' "$root/status.txt" ||
  fail "kelvo spoke no German from the installed language modules: $(cat "$root/status.txt")"
# The address-book verbs run in the installed helper, in the same language
# (nothing listens on the discard port).
LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 kelvo books http://127.0.0.1:9/ >"$root/books.txt" 2>&1 || true
grep -q '^kelvo books: http://127.0.0.1:9/: der Server ist nicht erreichbar' "$root/books.txt" ||
  fail "kelvo books did not reach the installed helper: $(cat "$root/books.txt")"
echo "backup, restore, network job and address-book verb ran from $prefix"
