#!/usr/bin/env python3
"""Writes the play screen's own art as SVG sources under art/imagenes/ingame/.

    tools/make_ingame_art.py && tools/make_images.sh art/imagenes/ingame/*.svg

Dialog panels (one per dialog size), the veils that dim or hide the play
field, the text button and the menu button (three frames in a row: normal,
under the mouse, pressed), the passenger slot with its satisfaction bar and
happy badge, the tick and the cross of the final dialog, and the volume knob
with its groove and fill. Navy outlines, flat colours and a soft drop shadow,
as the rest of the game's art.
"""
from svg_art import NAVY, CREAM, YELLOW, GREEN, RED, WHITE, BUTTON_FACES, svg_maker, write_sources

svg = svg_maker(__file__)


def panel(w, h, what):
    """A rounded sheet with a shadow and a yellow band along its top."""
    body = (f'  <rect x="6" y="10" width="{w - 10}" height="{h - 14}" rx="22" fill="{NAVY}" fill-opacity="0.25"/>\n'
            f'  <rect x="3" y="3" width="{w - 10}" height="{h - 12}" rx="20" fill="{CREAM}" '
            f'stroke="{NAVY}" stroke-width="4"/>\n'
            f'  <path d="M 23 5 H {w - 27} A 18 18 0 0 1 {w - 9} 23 V 58 H 5 V 23 A 18 18 0 0 1 23 5 Z" '
            f'fill="{YELLOW}"/>\n'
            f'  <line x1="5" y1="58" x2="{w - 9}" y2="58" stroke="{NAVY}" stroke-width="3"/>\n'
            f'  <rect x="3" y="3" width="{w - 10}" height="{h - 12}" rx="20" fill="none" '
            f'stroke="{NAVY}" stroke-width="4"/>\n')
    return svg(w, h, body, what)


def veil(colour, opacity, what):
    return svg(16, 16, f'  <rect width="16" height="16" fill="{colour}" fill-opacity="{opacity}"/>\n', what)


def three_frames(w, h, draw, what):
    body = ""
    for frame, face in enumerate(BUTTON_FACES):
        dy = 2 if frame == 2 else 0
        body += f'  <g transform="translate({frame * w},{dy})">\n{draw(face, frame)}  </g>\n'
    return svg(3 * w, h, body, f"{what} Three {w}x{h} frames: normal, under the mouse, pressed.")


def text_button(face, frame):
    shadow = '' if frame == 2 else f'    <rect x="4" y="7" width="216" height="44" rx="14" fill="{NAVY}" fill-opacity="0.25"/>\n'
    ring = f'    <rect x="6" y="6" width="208" height="36" rx="11" fill="none" stroke="{WHITE}" stroke-width="2"/>\n' \
        if frame == 1 else ''
    return (shadow +
            f'    <rect x="2" y="2" width="216" height="44" rx="14" fill="{face}" stroke="{NAVY}" stroke-width="3"/>\n'
            + ring)


def menu_button(face, frame):
    shadow = '' if frame == 2 else f'    <circle cx="32" cy="35" r="27" fill="{NAVY}" fill-opacity="0.25"/>\n'
    bars = "".join(f'    <rect x="19" y="{y}" width="26" height="5" rx="2.5" fill="{NAVY}"/>\n' for y in (20, 28.5, 37))
    ring = f'    <circle cx="32" cy="31" r="22" fill="none" stroke="{WHITE}" stroke-width="2"/>\n' if frame == 1 else ''
    return (shadow + f'    <circle cx="32" cy="31" r="27" fill="{face}" stroke="{NAVY}" stroke-width="3"/>\n'
            + ring + bars)


def knob(face, frame):
    ring = f'    <rect x="7" y="7" width="14" height="30" rx="5" fill="none" stroke="{WHITE}" stroke-width="2"/>\n' \
        if frame == 1 else ''
    return (f'    <rect x="2" y="2" width="24" height="38" rx="8" fill="{face}" stroke="{NAVY}" stroke-width="3"/>\n'
            + ring + f'    <line x1="14" y1="12" x2="14" y2="30" stroke="{NAVY}" stroke-width="3" stroke-linecap="round"/>\n')


def slot():
    body = (f'  <rect x="5" y="7" width="96" height="82" rx="16" fill="{NAVY}" fill-opacity="0.25"/>\n'
            f'  <rect x="2" y="2" width="96" height="82" rx="16" fill="{CREAM}" stroke="{NAVY}" stroke-width="3"/>\n'
            f'  <rect x="14" y="70" width="72" height="10" rx="5" fill="{WHITE}" stroke="{NAVY}" stroke-width="2"/>\n')
    return svg(104, 92, body, "A passenger's slot: the face above, the satisfaction bar's groove below.")


def bar_fill(w, h, colour, what):
    return svg(w, h, f'  <rect width="{w}" height="{h}" rx="{h / 2}" fill="{colour}"/>\n'
               f'  <rect x="2" y="1" width="{w - 4}" height="{h / 3}" rx="{h / 6}" fill="{WHITE}" fill-opacity="0.45"/>\n',
               what)


def happy():
    body = (f'  <circle cx="16" cy="16" r="13" fill="{YELLOW}" stroke="{NAVY}" stroke-width="3"/>\n'
            f'  <circle cx="11.5" cy="13" r="2" fill="{NAVY}"/><circle cx="20.5" cy="13" r="2" fill="{NAVY}"/>\n'
            f'  <path d="M 9.5 18 Q 16 25 22.5 18" fill="none" stroke="{NAVY}" stroke-width="2.5" '
            f'stroke-linecap="round"/>\n')
    return svg(32, 32, body, "A satisfied passenger's badge.")


def mark(ok):
    colour = GREEN if ok else RED
    sign = ('<path d="M 9 17 L 14 22 L 24 10" fill="none" stroke="#ffffff" stroke-width="4" '
            'stroke-linecap="round" stroke-linejoin="round"/>' if ok else
            '<path d="M 10 10 L 22 22 M 22 10 L 10 22" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>')
    body = f'  <circle cx="16" cy="16" r="13" fill="{colour}" stroke="{NAVY}" stroke-width="3"/>\n  {sign}\n'
    return svg(32, 32, body, "A tick: the passenger was satisfied." if ok else "A cross: the passenger was not.")


def groove(w, h, what):
    return svg(w, h, f'  <rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="{(h - 4) // 2}" fill="{WHITE}" '
               f'stroke="{NAVY}" stroke-width="3"/>\n', what)


def level_panel():
    body = (f'  <rect x="5" y="7" width="510" height="106" rx="18" fill="{NAVY}" fill-opacity="0.25"/>\n'
            f'  <rect x="2" y="2" width="510" height="106" rx="18" fill="{CREAM}" fill-opacity="0.92" '
            f'stroke="{NAVY}" stroke-width="3"/>\n'
            f'  <rect x="12" y="12" width="104" height="86" rx="12" fill="{YELLOW}" stroke="{NAVY}" stroke-width="2"/>\n')
    return svg(520, 116, body, "The level's number (in the yellow box) and its hint.")


def main():
    files = {
        "dialogo_inicio.svg": panel(600, 420, "The start dialog."),
        "dialogo_salir.svg": panel(700, 500, "The exit dialog."),
        "dialogo_final.svg": panel(760, 600, "The win and fail dialog."),
        "dialogo_borrar.svg": panel(480, 240, "The erase-all question."),
        "velo.svg": veil(NAVY, 0.55, "The dim veil under a dialog; tiled."),
        "negro.svg": veil("#10182a", 1, "The dark curtain of the level's start; tiled."),
        "blanco.svg": veil(WHITE, 1, "The white flash of the level's start; tiled."),
        "boton.svg": three_frames(224, 56, text_button, "A text button."),
        "menu.svg": three_frames(64, 64, menu_button, "The menu button."),
        "mando.svg": three_frames(28, 44, knob, "A volume knob."),
        "surco.svg": groove(564, 22, "A volume knob's groove."),
        "relleno.svg": bar_fill(540, 12, GREEN, "A volume bar's fill."),
        "emocion.svg": bar_fill(68, 6, GREEN, "A passenger's satisfaction bar."),
        "progreso.svg": bar_fill(160, 14, GREEN, "A passenger's satisfaction in the final dialog."),
        "surco_progreso.svg": groove(164, 20, "The groove under a passenger's satisfaction in the final dialog."),
        "hueco.svg": slot(),
        "feliz.svg": happy(),
        "bien.svg": mark(True),
        "mal.svg": mark(False),
        "panel_nivel.svg": level_panel(),
    }
    write_sources("art/imagenes/ingame", files)


if __name__ == "__main__":
    main()
