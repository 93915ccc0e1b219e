#!/usr/bin/env bash
# Takes the README's pictures of the program (docs/images/*.png) from the
# real program against an emulated handheld with the sample contacts,
# offscreen, in a home of its own. Run it after changing how a window looks.
#
#   scripts/grab-screenshots.sh           # retakes docs/images/*.png
#   scripts/grab-screenshots.sh FOLDER    # the same pictures into FOLDER (made if
#                                         # needed), leaving docs/images as it is
set -euo pipefail
if [[ $# -gt 1 ]]; then
    echo "usage: scripts/grab-screenshots.sh [FOLDER]" >&2
    exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/docs/images
# A relative FOLDER is taken from where the script was started.
if [[ $# -eq 1 ]]; then out=$(realpath -m -- "$1"); fi
cd "$root"
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target kelvo_grab_pages
grab=build/default/bin/kelvo_grab_pages
env -u LC_ALL QT_QPA_PLATFORM=offscreen "$grab" "$out"
# The backup page in German, and the backup and network pages on a screen at 200 %.
LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen "$grab" "$out" backup backup-page-de.png
env -u LC_ALL QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen \
    "$grab" "$out" backup backup-page-scale2.png
env -u LC_ALL QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen \
    "$grab" "$out" network network-page-scale2.png
