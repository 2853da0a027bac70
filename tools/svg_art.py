"""What the SVG art scripts share: the palette, the document around a
drawing, and writing a set of sources under art/."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

NAVY = "#22304a"
CREAM = "#fff8e6"
YELLOW = "#ffc93c"
GREEN = "#2ea44f"
RED = "#e5484d"
SKY = "#bfe3ff"
WHITE = "#ffffff"
PINK = "#ff9bb0"

# A plain button's faces: normal, under the mouse, pressed.
BUTTON_FACES = ("#bfe3ff", "#dff1ff", "#9fcff5")


def svg_maker(script):
    """svg(width, height, body, what) for the script at path script: an SVG
    document of that size around body, its comment naming the script and
    saying what it shows."""
    header = (f'<?xml version="1.0" encoding="UTF-8"?>\n'
              f'<!-- Written by tools/{os.path.basename(script)}. {{what}} -->\n')

    def svg(width, height, body, what):
        return (header.format(what=what) +
                f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                f'viewBox="0 0 {width} {height}">\n{body}</svg>\n')

    return svg


def write_sources(folder, files):
    """Writes each name: text of files into folder (a path below the
    repository's root), in the order given, and prints each path."""
    os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
    for name, text in files.items():
        path = os.path.join(ROOT, folder, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        print(os.path.relpath(path, ROOT))
