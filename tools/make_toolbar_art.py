#!/usr/bin/env python3
"""Writes the play screen's toolbar art as SVG sources under art/imagenes/toolbar/.

    tools/make_toolbar_art.py && tools/make_images.sh art/imagenes/toolbar/*.svg

Every button is a sheet of three frames in a row (normal, under the mouse,
pressed), one icon drawn on three faces; the small badge names the button's
key. The two panels are the tool panel (whose cover, "bg", hides the tools
while the world runs) and the camera panel. Navy outlines, flat colours and a
soft drop shadow, as the rest of the game's art.
"""
from svg_art import NAVY, YELLOW, GREEN, RED, SKY, WHITE, PINK, BUTTON_FACES, svg_maker, write_sources

# Faces of a button: normal, under the mouse, pressed.
TOOL_FACES = BUTTON_FACES
SELECTED_FACES = ("#ffc93c", "#ffd970", "#e8b020")
PLAY_FACES = ("#2ea44f", "#4cc96a", "#23883f")
STOP_FACES = ("#e5484d", "#f0767a", "#c4343a")

TOOL_SIZE = 52
RUN_SIZE = 80

svg = svg_maker(__file__)


def badge(key, at):
    """The key's letter in a navy dot at (at, at) from the icon's centre."""
    return (f'<circle cx="{at}" cy="{at}" r="7.5" fill="{NAVY}"/>'
            f'<text x="{at}" y="{at + 3.6}" font-family="DejaVu Sans" font-weight="bold" font-size="10.5" '
            f'fill="{WHITE}" text-anchor="middle">{key}</text>')


def sheet(size, cap, ring, icon, key, badge_at, lift, what):
    """Three frames of size x size in a row: cap(face) is the button's shape
    around (0, 0) (drawn also as its shadow), ring the outline under the mouse."""
    shadow = cap(NAVY, 'fill-opacity="0.25"')
    body = ""
    for frame, face in enumerate(cap.faces):
        pressed = frame == 2
        outline = f'stroke="{NAVY}" stroke-width="{cap.stroke}"'
        body += f'  <g transform="translate({frame * size + size / 2},{size / 2 - lift + (2 if pressed else 0)})">\n'
        if not pressed:
            body += f'    <g transform="translate(0,{lift + 1.5})">{shadow}</g>\n'
        body += f"    {cap(face, outline)}\n"
        if frame == 1:
            body += f"    {ring}\n"
        body += f"    {icon}\n"
        if key:
            body += f"    {badge(key, badge_at)}\n"
        body += "  </g>\n"
    return svg(3 * size, size, body, f"{what} Three {size}x{size} frames: normal, under the mouse, pressed.")


class Cap:
    """A button's shape in its three faces."""

    def __init__(self, shape, faces, stroke):
        self.shape = shape
        self.faces = faces
        self.stroke = stroke

    def __call__(self, fill, extra):
        return self.shape.format(fill=fill, extra=extra)


def square_sheet(icon, key, faces=TOOL_FACES, what=""):
    """A rounded 52x52 key cap holding icon (drawn around 0,0, shrunk to fit)."""
    cap = Cap('<rect x="-22" y="-22" width="44" height="44" rx="11" fill="{fill}" {extra}/>', faces, 3.5)
    ring = (f'<rect x="-17.5" y="-17.5" width="35" height="35" rx="7.5" fill="none" stroke="{WHITE}" '
            f'stroke-opacity="0.7" stroke-width="2.5"/>')
    return sheet(TOOL_SIZE, cap, ring, f'<g transform="scale(0.8)">{icon}</g>', key, 15, 1, what)


def round_sheet(icon, key, faces, what):
    """A big round 80x80 button holding icon."""
    cap = Cap('<circle r="33" fill="{fill}" {extra}/>', faces, 4.5)
    ring = f'<circle r="26" fill="none" stroke="{WHITE}" stroke-opacity="0.5" stroke-width="3"/>'
    return sheet(RUN_SIZE, cap, ring, icon, key, 25, 2, what)


def outlined(shapes, fill):
    """Shapes as one figure: a navy outline around their union, then the fill."""
    outline = "".join(s.format(fill=NAVY, extra=f'stroke="{NAVY}" stroke-width="6" stroke-linejoin="round"')
                      for s in shapes)
    inside = "".join(s.format(fill=fill, extra="") for s in shapes)
    return outline + inside


ICONS = {
    # A pencil writing a free-hand line.
    "pen": (f'<path d="M-18,15 C-12,7 -6,20 0,13" fill="none" stroke="{NAVY}" stroke-width="3.5" '
            f'stroke-linecap="round"/>'
            f'<g transform="rotate(45 4 -4)">'
            f'<rect x="-1" y="-24" width="10" height="26" fill="{YELLOW}" stroke="{NAVY}" stroke-width="3"/>'
            f'<rect x="-1" y="-30" width="10" height="7" rx="2" fill="{PINK}" stroke="{NAVY}" stroke-width="3"/>'
            f'<path d="M-1,2 L4,12 L9,2 Z" fill="#f3d9a4" stroke="{NAVY}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M2.4,8.8 L4,12 L5.6,8.8 Z" fill="{NAVY}"/></g>'),
    # A piece of accelerating track: arrows along a green band.
    "acc": (f'<rect x="-21" y="-9" width="42" height="18" rx="3" fill="{NAVY}"/>'
            f'<rect x="-18" y="-5.5" width="36" height="11" fill="{GREEN}"/>'
            f'<g fill="none" stroke="{WHITE}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round">'
            f'<path d="M-11,-3.5 L-6,0 L-11,3.5"/><path d="M-1,-3.5 L4,0 L-1,3.5"/>'
            f'<path d="M9,-3.5 L14,0 L9,3.5"/></g>'),
    # A piece of decelerating track: brake marks across a red band.
    "dec": (f'<rect x="-21" y="-9" width="42" height="18" rx="3" fill="{NAVY}"/>'
            f'<rect x="-18" y="-5.5" width="36" height="11" fill="{RED}"/>'
            f'<g fill="{WHITE}"><rect x="-11" y="-3.5" width="3.5" height="7" rx="1.5"/>'
            f'<rect x="-1.75" y="-3.5" width="3.5" height="7" rx="1.5"/>'
            f'<rect x="7.5" y="-3.5" width="3.5" height="7" rx="1.5"/></g>'),
    # An eraser rubbing out a line.
    "eraser": (f'<path d="M-19,17 H17" stroke="{NAVY}" stroke-width="3.5" stroke-linecap="round" '
               f'stroke-dasharray="4 6"/>'
               f'<g transform="rotate(-35)">'
               f'<rect x="-16" y="-9" width="32" height="18" rx="3" fill="{PINK}" stroke="{NAVY}" stroke-width="3"/>'
               f'<rect x="2" y="-9" width="14" height="18" rx="3" fill="{SKY}" stroke="{NAVY}" stroke-width="3"/>'
               f'</g>'),
    # A bin: everything drawn goes.
    "eraseall": (f'<rect x="-5" y="-22" width="10" height="6" rx="2" fill="none" stroke="{NAVY}" stroke-width="3"/>'
                 f'<rect x="-17" y="-17" width="34" height="6" rx="2.5" fill="{WHITE}" stroke="{NAVY}" '
                 f'stroke-width="3"/>'
                 f'<path d="M-13,-10 L-11,20 H11 L13,-10 Z" fill="{WHITE}" stroke="{NAVY}" stroke-width="3" '
                 f'stroke-linejoin="round"/>'
                 f'<path d="M-5.5,-4 V14 M0,-4 V14 M5.5,-4 V14" stroke="{NAVY}" stroke-width="2.5" '
                 f'stroke-linecap="round"/>'),
    # An arrow turning back.
    "undo": (f'<path d="M-10,-6 H6 A11,11 0 0 1 6,16 H-6" fill="none" stroke="{NAVY}" stroke-width="5" '
             f'stroke-linecap="round" stroke-linejoin="round"/>'
             f'<path d="M-18,-6 L-7,-16 V4 Z" fill="{NAVY}" stroke="{NAVY}" stroke-width="2" '
             f'stroke-linejoin="round"/>'),
    # A camera.
    "camera": (f'<path d="M-8,-15 H8 L11,-9 H-11 Z" fill="{NAVY}"/>'
               f'<rect x="-20" y="-11" width="40" height="27" rx="5" fill="{WHITE}" stroke="{NAVY}" '
               f'stroke-width="3.5"/>'
               f'<circle cy="2.5" r="8.5" fill="{SKY}" stroke="{NAVY}" stroke-width="3.5"/>'
               f'<circle cx="-2.5" r="2.5" fill="{WHITE}"/>'
               f'<circle cx="-14" cy="-5.5" r="2" fill="{RED}"/>'),
    # A magnifying glass with a sign.
    "zoomin": (f'<path d="M6,6 L17,17" stroke="{NAVY}" stroke-width="7" stroke-linecap="round"/>'
               f'<circle cx="-4" cy="-4" r="13" fill="{WHITE}" stroke="{NAVY}" stroke-width="3.5"/>'
               f'<path d="M-10,-4 H2 M-4,-10 V2" stroke="{NAVY}" stroke-width="3.5" stroke-linecap="round"/>'),
    "zoomout": (f'<path d="M6,6 L17,17" stroke="{NAVY}" stroke-width="7" stroke-linecap="round"/>'
                f'<circle cx="-4" cy="-4" r="13" fill="{WHITE}" stroke="{NAVY}" stroke-width="3.5"/>'
                f'<path d="M-10,-4 H2" stroke="{NAVY}" stroke-width="3.5" stroke-linecap="round"/>'),
    # An open hand.
    "hand": outlined([
        '<rect x="-12" y="-4" width="24" height="22" rx="8" fill="{fill}" {extra}/>',
        '<rect x="-12" y="-17" width="6" height="20" rx="3" fill="{fill}" {extra}/>',
        '<rect x="-5.5" y="-21" width="6" height="24" rx="3" fill="{fill}" {extra}/>',
        '<rect x="1" y="-19" width="6" height="22" rx="3" fill="{fill}" {extra}/>',
        '<rect x="7.5" y="-14" width="5.5" height="17" rx="2.75" fill="{fill}" {extra}/>',
        '<rect x="-17" y="-4" width="6.5" height="18" rx="3.25" fill="{fill}" transform="rotate(-32 -14 13)" {extra}/>',
    ], WHITE),
    # A house: the camera goes back to the start.
    "house": (f'<path d="M-17,-1 L0,-17 L17,-1 V18 H-17 Z" fill="{WHITE}" stroke="{NAVY}" stroke-width="3.5" '
              f'stroke-linejoin="round"/>'
              f'<path d="M-21,1 L0,-19 L21,1" fill="none" stroke="{RED}" stroke-width="5" '
              f'stroke-linecap="round" stroke-linejoin="round"/>'
              f'<rect x="-5" y="5" width="10" height="13" rx="1.5" fill="{YELLOW}" stroke="{NAVY}" '
              f'stroke-width="3"/>'),
    "play": f'<path d="M-9,-15 L17,0 L-9,15 Z" fill="{WHITE}" stroke="{WHITE}" stroke-width="4" stroke-linejoin="round"/>',
    "stop": f'<rect x="-13" y="-13" width="26" height="26" rx="4" fill="{WHITE}"/>',
}


def panel(width, height, stripes, what):
    """A rounded white panel; with stripes, a slatted blind that covers the tools."""
    body = (f'  <rect x="6" y="9" width="{width - 10}" height="{height - 12}" rx="18" fill="{NAVY}" '
            f'fill-opacity="0.16"/>\n'
            f'  <rect x="3" y="3" width="{width - 10}" height="{height - 12}" rx="18" fill="#f4f9ff" '
            f'stroke="{NAVY}" stroke-width="5"/>\n')
    if stripes:
        body += (f'  <clipPath id="inside"><rect x="6" y="6" width="{width - 16}" height="{height - 18}" '
                 f'rx="15"/></clipPath>\n'
                 f'  <g clip-path="url(#inside)" stroke="#d5ebff" stroke-width="9">\n')
        for x in range(-height, width + height, 22):
            body += f'    <path d="M{x},{height} L{x + height},0"/>\n'
        body += "  </g>\n"
        body += (f'  <rect x="3" y="3" width="{width - 10}" height="{height - 12}" rx="18" fill="none" '
                 f'stroke="{NAVY}" stroke-width="5"/>\n')
    return svg(width, height, body, what)


def main():
    files = {
        "lapiz.svg": square_sheet(ICONS["pen"], "1", what="Pen."),
        "acelerador.svg": square_sheet(ICONS["acc"], "2", what="Accelerating track."),
        "freno.svg": square_sheet(ICONS["dec"], "3", what="Decelerating track."),
        "goma.svg": square_sheet(ICONS["eraser"], "4", what="Eraser."),
        "papelera.svg": square_sheet(ICONS["eraseall"], "5", what="Erase all."),
        "deshacer.svg": square_sheet(ICONS["undo"], "6", what="Undo."),
        "camara.svg": square_sheet(ICONS["camera"], "W", what="Follow camera, off."),
        "camara_sel.svg": square_sheet(ICONS["camera"], "W", SELECTED_FACES, what="Follow camera, on."),
        "zoom_mas.svg": square_sheet(ICONS["zoomin"], "E", what="Zoom in."),
        "zoom_menos.svg": square_sheet(ICONS["zoomout"], "R", what="Zoom out."),
        "mano.svg": square_sheet(ICONS["hand"], "T", what="Hand: pans the view."),
        "casa.svg": square_sheet(ICONS["house"], "Y", what="Camera home, to the start."),
        "play.svg": round_sheet(ICONS["play"], "Q", PLAY_FACES, "Starts the run."),
        "stop.svg": round_sheet(ICONS["stop"], "Q", STOP_FACES, "Stops the run."),
        "panel_herramientas.svg": panel(
            352, 80, True,
            "The tool panel's cover: behind the six tools, half transparent, while editing; in front of "
            "them, opaque, while the world runs."),
        "panel_camara.svg": panel(296, 80, False, "The camera panel behind its five buttons."),
    }
    write_sources("art/imagenes/toolbar", dict(sorted(files.items())))


if __name__ == "__main__":
    main()
