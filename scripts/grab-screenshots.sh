#!/usr/bin/env bash
# Takes the README's pictures of the program (docs/images/*.png) from the
# real program against an emulated handheld with the sample contacts,
# offscreen, in a home of its own. Run it after changing how a page looks.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target kelvo_grab_pages
env -u LC_ALL QT_QPA_PLATFORM=offscreen build/default/bin/kelvo_grab_pages docs/images
# The backup page in German, and on a screen at 200 %.
LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen \
    build/default/bin/kelvo_grab_pages docs/images backup-page-de.png
env -u LC_ALL QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen \
    build/default/bin/kelvo_grab_pages docs/images backup-page-scale2.png
