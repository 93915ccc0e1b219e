#!/bin/sh
# kelvo push and pull of 1,000 and 10,000 contacts against a local Radicale
# (HTTP, with a password), beside a plain client sending the same cards:
# Python's http.client, one PUT after another on one kept-open connection
# (put_loop.py). Each size is measured RUNS times on fresh address books;
# the figures are medians in milliseconds, then push / plain as a ratio.
#
#   tests/carddav/bench/push_pull.sh BUILD_BIN_DIR [RUNS] [SIZES...]
#
# RUNS defaults to 3, SIZES to 1000 10000. 10,000 contacts take a few
# minutes: Radicale writes every card to its own file.
set -eu
bin=$(cd "${1:?usage: push_pull.sh BUILD_BIN_DIR [RUNS] [SIZES...]}" && pwd)
runs=${2:-3}
[ $# -ge 2 ] && shift 2 || shift 1
sizes=${*:-1000 10000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
# The profile and every other file of the run in its own folders, whatever the caller's environment says.
export XDG_STATE_HOME="$work/state" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'ada:secret\n' > "$work/users"
printf 'secret\n' > "$work/password"
cat > "$work/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $work/users
htpasswd_encryption = plain
[storage]
filesystem_folder = $work/store
[logging]
level = warning
CONF
/usr/bin/radicale --config "$work/radicale.conf" 2>"$work/radicale.log" &
server=$!
for _ in $(seq 100); do
  /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break
  sleep 0.1
done

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
book=0
new_book() {
  book=$((book + 1))
  mkdir -p "$work/store/collection-root/ada/b$book"
  printf '{"tag": "VADDRESSBOOK"}' > "$work/store/collection-root/ada/b$book/.Radicale.props"
  url="http://127.0.0.1:$port/ada/b$book/"
}
access="--user ada --password-file $work/password"

echo "nproc: $(nproc)"
printf '%8s %12s %12s %12s %12s\n' contacts push_ms plain_ms push/plain pull_ms
for size in $sizes; do
  # Contacts as a phone's: names, two numbers, an e-mail address, an address.
  /usr/bin/python3 - "$size" > "$work/in.vcf" <<'PY'
import sys
for i in range(1, int(sys.argv[1]) + 1):
    sys.stdout.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name%d;Given%d;;;\r\nFN:Given%d Name%d\r\n"
                     "TEL;TYPE=cell:+44 7700 %06d\r\nTEL;TYPE=work:+44 20 7946 %04d\r\n"
                     "EMAIL:person%d@example.org\r\nADR;TYPE=home:;;%d High Street;London;;N1 %dAA;UK\r\n"
                     "X-KELVO-ITEM:%d\r\nEND:VCARD\r\n" % (i, i, i, i, i, i % 10000, i, i, i % 10, i))
PY
  "$bin/kelvo" -q import "$work/in.vcf" "$work/in.cvs"
  "$bin/kelvo" -q export --vcard3 "$work/in.cvs" "$work/cards.vcf"
  : > "$work/push"; : > "$work/plain"; : > "$work/pull"
  for _ in $(seq "$runs"); do
    new_book
    start=$(now_ms); "$bin/kelvo" -q push $access "$work/in.cvs" "$url" >/dev/null; end=$(now_ms)
    echo $((end - start)) >> "$work/push"
    start=$(now_ms); "$bin/kelvo" -q pull $access "$url" "$work/out.cvs" >/dev/null; end=$(now_ms)
    echo $((end - start)) >> "$work/pull"
    new_book
    seconds=$(/usr/bin/python3 "$here/put_loop.py" "$url" ada secret "$work/cards.vcf")
    echo "$seconds" | awk '{ printf "%d\n", $1 * 1000 }' >> "$work/plain"
  done
  push=$(median < "$work/push"); plain=$(median < "$work/plain"); pull=$(median < "$work/pull")
  printf '%8s %12s %12s %12.2f %12s\n' "$size" "$push" "$plain" "$(echo "$push $plain" | awk '{ print $1 / $2 }')" "$pull"
done
