#!/usr/bin/python3
"""The README's pictures can still be taken, and the tree holds them.

grab_pages_test.py GRAB_PROGRAM SOURCE_ROOT

Runs kelvo_grab_pages into a folder of its own (docs/images is left as it
is) and checks that every picture it took is in docs/images at the size it
has now (a window that changed size was not taken again), that every
picture README.md and docs/*.md show is in docs/images, and that the
AppStream metadata (dist/*.metainfo.xml.in) names pictures of docs/images
at their sizes.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path}: not a PNG picture")
    return struct.unpack(">II", head[16:24])


def shown_pictures(root):
    """docs/images/NAME.png of each picture the README and docs/*.md show."""
    shown = {}
    for page in [root / "README.md", *sorted((root / "docs").glob("*.md"))]:
        base = page.parent
        for target in re.findall(r"!\[[^\]]*\]\(([^)\s]+\.png)\)", page.read_text("utf-8")):
            shown.setdefault((base / target).resolve(), []).append(page.name)
    return shown


def main():
    grab, root = sys.argv[1], Path(sys.argv[2])
    images = root / "docs" / "images"
    faults = []
    with tempfile.TemporaryDirectory(prefix="kelvo-pictures-") as scratch:
        environment = dict(os.environ, TMPDIR=scratch, QT_QPA_PLATFORM="offscreen")
        environment.pop("LC_ALL", None)
        taken_folder = Path(scratch) / "taken"
        run = subprocess.run([grab, str(taken_folder)], env=environment, capture_output=True,
                             text=True, timeout=240, check=False)
        if run.returncode != 0:
            sys.exit(f"{grab} ended with {run.returncode}:\n{run.stderr}")
        taken = {path.name: png_size(path) for path in taken_folder.glob("*.png")}
    if len(taken) < 5:
        faults.append(f"only {sorted(taken)} taken")
    for name, size in sorted(taken.items()):
        kept = images / name
        if not kept.is_file():
            faults.append(f"{name} was taken but is not in docs/images")
        elif png_size(kept) != size:
            faults.append(f"docs/images/{name} is {png_size(kept)}, the window now {size}: "
                          "run scripts/grab-screenshots.sh")

    for picture, pages in sorted(shown_pictures(root).items()):
        if picture.parent != images.resolve() or not picture.is_file():
            faults.append(f"{', '.join(pages)} shows {picture}, which is not in docs/images")

    named = 0
    metainfo = next((root / "dist").glob("*.metainfo.xml.in"))
    for image in ElementTree.parse(metainfo).getroot().iter("image"):
        named += 1
        name = image.text.rsplit("/", 1)[-1]
        kept = images / name
        if not kept.is_file():
            faults.append(f"the metadata names {name}, which is not in docs/images")
            continue
        said = (int(image.get("width", "0")), int(image.get("height", "0")))
        if said != png_size(kept):
            faults.append(f"the metadata says {name} is {said}, it is {png_size(kept)}")
    if named == 0:
        faults.append(f"{metainfo} names no screenshot")

    if faults:
        sys.exit("\n".join(faults))
    print(f"{len(taken)} pictures taken, as docs/images holds them")


if __name__ == "__main__":
    main()
