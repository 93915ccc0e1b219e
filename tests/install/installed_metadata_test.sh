#!/usr/bin/env bash
# What the desktop and the shell read from an installed tree, checked by
# their own tools: the desktop entry (desktop-file-validate), the AppStream
# metadata (appstreamcli), the MIME type (update-mime-database), the icons
# (their PNG sizes), the systemd user units (systemd-analyze), the manual pages (groff, every warning on), the Debian
# changelog (dpkg-parsechangelog) and the completions (bash, zsh and fish
# themselves, against the programs' --help).
#
#   installed_metadata_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/installed-metadata.XXXXXX")
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
id=com.brumfel.KelvoAssistant
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
grep -qx 'Exec=KelvoAssistant %f' "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry does not open a backup file it is given"
for lang in da de es fr it nl pt sv zh_CN zh_TW; do
  for key in Name Comment; do
    grep -q "^$key\[$lang\]=" "$prefix/share/applications/$id.desktop" || fail "no $key[$lang]"
  done
done
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$root/appstream.txt" 2>&1 ||
  fail "AppStream metadata: $(cat "$root/appstream.txt")"

# The software centre lists the program's own commands, not the emulator's.
provided=$(sed -nE 's|.*<binary>(.*)</binary>.*|\1|p' "$prefix/share/metainfo/$id.metainfo.xml" | sort | tr '\n' ' ')
[[ $provided == "KelvoAssistant kelvo " ]] || fail "AppStream provides the binaries $provided"

# The shared MIME database built from our type alone maps *.cvs to it.
mkdir -p "$root/mime/packages"
cp "$prefix/share/mime/packages/$id.xml" "$root/mime/packages/"
XDG_DATA_DIRS=$root update-mime-database "$root/mime" >"$root/mime.txt" 2>&1 || fail "MIME type: $(cat "$root/mime.txt")"
[[ ! -s $root/mime.txt ]] || fail "update-mime-database warns: $(cat "$root/mime.txt")"
grep -q ':application/x-kelvo-contacts-backup:\*\.cvs' "$root/mime/globs2" ||
  fail "*.cvs is not a contacts backup"
# Without the suffix, by its head: backups as kelvo writes them (a device
# part first, or only a SIM part), as GIO tells a file's type.
card=$'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nN:;Ada;;;\r\nTEL:+44 20 7946 0000\r\nEND:VCARD\r\n'
LC_ALL=C.UTF-8 "$prefix/bin/kelvo" -q import - - <<<"$card" >"$root/device-backup"
LC_ALL=C.UTF-8 "$prefix/bin/kelvo" -q import --sim - - <<<"$card" >"$root/sim-backup"
printf 'four bytes then no marker' >"$root/not-a-backup"
content_type() {
  XDG_DATA_DIRS=$root XDG_DATA_HOME=$root/nowhere gio info -a standard::content-type "$1" |
    sed -n 's/^ *standard::content-type: //p'
}
for file in device-backup sim-backup; do
  [[ $(content_type "$root/$file") == application/x-kelvo-contacts-backup ]] ||
    fail "$file without .cvs is $(content_type "$root/$file")"
done
[[ $(content_type "$root/not-a-backup") != application/x-kelvo-contacts-backup ]] ||
  fail "a text file is taken for a contacts backup"
grep -q 'application/x-kelvo-contacts-backup' "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry does not take the backup file type"

# The scalable icon renders (librsvg, as desktops draw it) at the largest size.
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
rsvg-convert -w 256 -h 256 "$svg" -o "$root/icon.png" || fail "$svg does not render"
file -b "$root/icon.png" | grep -q '^PNG image data, 256 x 256,' || fail "$svg rendered as $(file -b "$root/icon.png")"
for icon in "$prefix"/share/icons/hicolor/*/apps/$id.png; do
  size=${icon#"$prefix/share/icons/hicolor/"}
  size=${size%%/*}
  file -b "$icon" | grep -q "^PNG image data, ${size/x/ x }," || fail "$icon is not a $size PNG"
done

for page in "$prefix"/share/man/man1/*.1.gz; do
  zcat "$page" >"$root/page.1"
  warnings=$(groff -man -ww -z -t "$root/page.1" 2>&1) || fail "groff cannot render $page"
  [[ -z $warnings ]] || fail "groff warns on $page: $warnings"
  # The page is the program's command line: its sections, every verb and
  # every option of each verb's --help.
  program=$(basename "$page" .1.gz)
  help() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" "$@"; }
  text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIR]//g' "$root/page.1")
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
    grep -qx "\.SH $section" <<<"$text" || fail "$page has no $section"
  done
  for verb in $(help --help | sed -nE "s/^  $program ([a-z][a-z0-9-]*).*/\1/p"); do
    grep -q "^\.SS $program $verb" <<<"$text" || fail "$page lacks the verb $verb"
    for flag in $(help "$verb" --help | sed -n '/^options:/,/^$/p' | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
      grep -qF -- "$flag" <<<"$text" || fail "$page lacks $program $verb $flag"
    done
  done
done

# The Debian changelog, written from CHANGELOG.md, as dpkg reads it.
zcat "$prefix/share/doc/kelvo/changelog.gz" >"$root/changelog"
version=$(dpkg-parsechangelog -l "$root/changelog" -S Version 2>"$root/changelog.txt") ||
  fail "dpkg-parsechangelog cannot read the changelog: $(cat "$root/changelog.txt")"
[[ ! -s $root/changelog.txt ]] || fail "dpkg-parsechangelog warns: $(cat "$root/changelog.txt")"
[[ "kelvo $version" == "$(LC_ALL=C.UTF-8 "$prefix/bin/kelvo" --version)" ]] ||
  fail "the changelog's latest version $version is not kelvo's"
if long=$(grep -nE '^.{81,}' "$root/changelog"); then fail "changelog lines over 80 columns: $long"; fi

# Completion, as bash does it at a prompt.
complete_line() {
  (
    cd "$root"
    PATH="$prefix/bin:$PATH"
    # shellcheck disable=SC1090
    source "$prefix/share/bash-completion/completions/$1"
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _kelvo_complete
    printf '%s\n' "${COMPREPLY[@]}" | sort
  )
}
expect_completion() {
  local expected=$1
  shift
  local got
  got=$(complete_line "$@" | tr '\n' ' ')
  [[ $got == "$expected " ]] || fail "completing '$*' gave '$got', not '$expected'"
}
mkdir -p "$root/phone"
touch "$root/contacts.cvs"
for program in kelvo kelvo-handheld; do
  verbs=$(LC_ALL=C.UTF-8 "$prefix/bin/$program" --help |
    sed -nE "s/^  $program ([a-z][a-z0-9-]*).*/\1/p" | sort | tr '\n' ' ')
  [[ -n $verbs ]] || fail "$program --help lists no verbs"
  expect_completion "${verbs% }" "$program" ""
done
expect_completion "--socket" kelvo --so
expect_completion "--device" kelvo backup --dev
expect_completion "contacts.cvs" kelvo restore cont
expect_completion "contacts.cvs" kelvo import cont
expect_completion "--vcard3" kelvo export --vc
expect_completion "phone" kelvo-handheld new ph
expect_completion "--demo" kelvo-handheld new phone --de
expect_completion "absent add clear list locked ready state" kelvo-handheld sim phone ""

# The automatic backup's user units, as systemd reads them: any word from
# systemd-analyze is a fault, and the service starts the installed kelvo.
units=$prefix/share/systemd/user
grep -qx "ExecStart=$prefix/bin/kelvo backup --auto --until-removed" "$units/kelvo-backup.service" ||
  fail "the service does not start $prefix/bin/kelvo: $(grep ExecStart "$units/kelvo-backup.service")"
mkdir -p "$root/run" && chmod 700 "$root/run"
if ! said=$(XDG_RUNTIME_DIR=$root/run systemd-analyze --user verify --man=no \
  "$units/kelvo-backup.path" "$units/kelvo-backup.service" 2>&1) || [[ -n $said ]]; then
  fail "systemd-analyze verify: $said"
fi

# A backup file's operand completes to backup files and folders alone.
mkdir -p "$root/c/folder"
touch "$root/c/mine.CVS" "$root/c/notes.txt"
expect_completion "c/folder c/mine.CVS" kelvo counts --json c/
expect_completion "c/folder c/mine.CVS" kelvo export c/
expect_completion "c/folder c/mine.CVS c/notes.txt" kelvo export contacts.cvs c/

# zsh and fish, as each shell completes: fish itself, zsh's completion
# function with its builtins standing in.
fish_completion() {
  (cd "$root" && PATH="$prefix/bin:$PATH" fish --no-config -c \
    "source $prefix/share/fish/vendor_completions.d/$1.fish; complete -C '$2'" | sort | tr '\n' ' ')
}
[[ $(fish_completion kelvo 'kelvo restore c/') == "c/folder/ c/mine.CVS " ]] ||
  fail "fish completes kelvo restore c/ to '$(fish_completion kelvo 'kelvo restore c/')'"
[[ $(fish_completion kelvo 'kelvo counts --js') == "--json " ]] ||
  fail "fish completes kelvo counts --js to '$(fish_completion kelvo 'kelvo counts --js')'"
[[ $(fish_completion kelvo-handheld 'kelvo-handheld sim phone s') == "state " ]] ||
  fail "fish completes kelvo-handheld sim phone s to '$(fish_completion kelvo-handheld 'kelvo-handheld sim phone s')'"
zsh_completion() {
  (cd "$root" && PATH="$prefix/bin:$PATH" zsh -fc '
    compadd() { [[ $1 == -- ]] && shift; print -r -- "words $*"; }
    _files() { print -r -- "files $*"; }
    words=("${@:2}"); CURRENT=${#words}; PREFIX=${words[CURRENT]}
    source "$1"' zsh "$prefix/share/zsh/vendor-completions/_kelvo" "$@")
}
[[ $(zsh_completion kelvo restore "") == "files -g *.(#i)cvs(-.)" ]] ||
  fail "zsh completes kelvo restore with '$(zsh_completion kelvo restore "")'"
[[ $(zsh_completion kelvo "") == "words "*"backup"*"restore"* ]] ||
  fail "zsh completes kelvo with '$(zsh_completion kelvo "")'"
[[ $(zsh_completion kelvo-handheld new "") == "files -/" ]] ||
  fail "zsh completes kelvo-handheld new with '$(zsh_completion kelvo-handheld new "")'"

((failures == 0)) || exit 1
echo "desktop entry, metadata, MIME type, icons, manual pages, changelog and completion pass"
