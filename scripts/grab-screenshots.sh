#!/usr/bin/env bash
# Takes the README's pictures of the program (docs/images/*.png) from the
# real program against an emulated handheld with the sample contacts,
# offscreen, in a home of its own. Run it after changing how a page looks.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target kelvo_grab_pages
QT_QPA_PLATFORM=offscreen build/default/bin/kelvo_grab_pages docs/images
