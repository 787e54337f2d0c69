#!/usr/bin/env python3
"""Draws the decoration scene's own small pictures into assets/sprites/decoration-extra/.

Conventions of assets/sprites/README.md: 100 viewBox units = 1 world unit, the picture
centred in its box, transparent background, soft outlines in a darker shade.
"""
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sprites", "decoration-extra")

# Polish colours: name -> (fill, darker shade).
COLOURS = [
    ("red", "#E8475F", "#B8304A"),
    ("pink", "#FF8FC2", "#D9609B"),
    ("coral", "#FF9A76", "#D86F4F"),
    ("lilac", "#B38CF0", "#8A62C9"),
    ("sky", "#6CC4F5", "#3F97C9"),
    ("mint", "#6FDCB4", "#3FAE88"),
    ("sunny", "#FFD45C", "#D1A52C"),
    ("berry", "#A8327A", "#7D1F59"),
]


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{d}{body}</svg>\n')


def write(name, text):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)


def dot(fill):
    # Flat and round: neighbouring dots melt into one smooth coat of polish.
    return svg(12, 12, f'<circle cx="6" cy="6" r="6" fill="{fill}"/>')


# The nail plate, tip towards +x, in a 60 x 48 box (the same outline family as the natural nails).
NAIL_PATH = "M16 4 L38 4 A20 20 0 0 1 38 44 L16 44 C-1.3 44 -1.3 4 16 4 Z"


def whole_nail(fill, shade):
    defs = (f'<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{fill}"/>'
            f'<stop offset="1" stop-color="{shade}"/></linearGradient>')
    body = (f'<path d="{NAIL_PATH}" fill="url(#g)" stroke="{shade}" stroke-width="2.4"/>'
            '<path d="M18 13 L40 12" stroke="#FFFFFF" stroke-width="3.5" stroke-linecap="round" opacity="0.6"/>')
    return svg(60, 48, body, defs)


def brush():
    # 5 x 3 world units; the bristle tip sits at (+2.29, -1.35) from the centre: (479, 285).
    tip = (479, 285)
    ang = math.atan2(285 - 40, 479 - 30)
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = -uy, ux

    def at(t, w):
        return (30 + ux * t + nx * w, 40 + uy * t + ny * w)

    def poly(points):
        return " ".join(f"{x:.1f},{y:.1f}" for x, y in points)

    length = math.hypot(tip[0] - 30, tip[1] - 40)
    cap = poly([at(0, -34), at(250, -30), at(250, 30), at(0, 34)])
    ferrule = poly([at(250, -22), at(300, -18), at(300, 18), at(250, 22)])
    bristle_path = (f"M{at(300, -17)[0]:.1f} {at(300, -17)[1]:.1f} "
                    f"Q{at(length - 40, -22)[0]:.1f} {at(length - 40, -22)[1]:.1f} {tip[0]} {tip[1]} "
                    f"Q{at(length - 40, 22)[0]:.1f} {at(length - 40, 22)[1]:.1f} "
                    f"{at(300, 17)[0]:.1f} {at(300, 17)[1]:.1f} Z")
    defs = ('<linearGradient id="cap" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#F6D6FF"/>'
            '<stop offset="1" stop-color="#C59BEF"/></linearGradient>'
            '<linearGradient id="br" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#F06478"/>'
            '<stop offset="1" stop-color="#C92E48"/></linearGradient>')
    hx0, hy0 = at(30, -18)
    hx1, hy1 = at(220, -16)
    body = (f'<polygon points="{cap}" fill="url(#cap)" stroke="#9E72C8" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="M{hx0:.1f} {hy0:.1f} L{hx1:.1f} {hy1:.1f}" stroke="#FFFFFF" stroke-width="9" '
            'stroke-linecap="round" opacity="0.55"/>'
            f'<polygon points="{ferrule}" fill="#FFE08A" stroke="#D1A52C" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="{bristle_path}" fill="url(#br)" stroke="#A3243B" stroke-width="4" stroke-linejoin="round"/>')
    return svg(500, 300, body, defs)


def indicator_ring():
    body = ('<ellipse cx="45" cy="36" rx="40" ry="31" fill="none" stroke="#FFFFFF" stroke-width="7" opacity="0.9"/>'
            '<ellipse cx="45" cy="36" rx="40" ry="31" fill="none" stroke="#FF8FC2" stroke-width="4" '
            'stroke-dasharray="10 7"/>')
    return svg(90, 72, body)


def background(top, bottom, accent, pattern):
    defs = (f'<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
    body = '<rect width="1500" height="1000" fill="url(#g)"/>'
    if pattern == "dots":
        for row in range(9):
            for col in range(14):
                x = 60 + col * 110 + (55 if row % 2 else 0)
                y = 50 + row * 115
                body += f'<circle cx="{x}" cy="{y}" r="16" fill="{accent}" opacity="0.35"/>'
    elif pattern == "stripes":
        for i in range(-10, 30):
            x = i * 90
            body += (f'<path d="M{x} 0 L{x + 500} 1000" stroke="{accent}" stroke-width="28" opacity="0.22"/>')
    elif pattern == "hearts":
        for row in range(6):
            for col in range(9):
                x = 90 + col * 170 + (85 if row % 2 else 0)
                y = 90 + row * 170
                body += (f'<path d="M{x} {y + 22} C{x - 40} {y - 8} {x - 18} {y - 40} {x} {y - 18} '
                         f'C{x + 18} {y - 40} {x + 40} {y - 8} {x} {y + 22} Z" fill="{accent}" opacity="0.3"/>')
    # A soft table edge at the bottom, under the panels.
    body += '<rect y="760" width="1500" height="240" fill="#FFFFFF" opacity="0.35"/>'
    return svg(1500, 1000, body, defs)


def photo_frame():
    outer = "M0 0 H1500 V1000 H0 Z"
    inner = "M90 80 H1410 V920 H90 Z"
    defs = ('<linearGradient id="f" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FFD6EC"/>'
            '<stop offset="0.5" stop-color="#E4CCFF"/><stop offset="1" stop-color="#C8F1E4"/></linearGradient>')
    body = (f'<path d="{outer} {inner}" fill="url(#f)" fill-rule="evenodd"/>'
            '<rect x="90" y="80" width="1320" height="840" rx="30" fill="none" stroke="#B98BE0" stroke-width="10"/>'
            '<rect x="18" y="16" width="1464" height="968" rx="40" fill="none" stroke="#FFFFFF" stroke-width="8" '
            'opacity="0.8"/>')
    for x, y in [(45, 40), (1455, 40), (45, 960), (1455, 960), (750, 40), (750, 960), (45, 500), (1455, 500)]:
        body += (f'<path d="M{x} {y - 26} L{x + 8} {y - 8} L{x + 26} {y} L{x + 8} {y + 8} L{x} {y + 26} '
                 f'L{x - 8} {y + 8} L{x - 26} {y} L{x - 8} {y - 8} Z" fill="#FFF3A6" stroke="#E0B83C" stroke-width="3"/>')
    return svg(1500, 1000, body, defs)


def panel_strip():
    defs = ('<linearGradient id="p" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFF4FB"/>'
            '<stop offset="1" stop-color="#F5DDF0"/></linearGradient>')
    body = ('<rect x="4" y="4" width="1452" height="152" rx="60" fill="url(#p)" stroke="#D9A6CF" stroke-width="6"/>'
            '<rect x="30" y="18" width="1400" height="22" rx="11" fill="#FFFFFF" opacity="0.6"/>')
    return svg(1460, 160, body, defs)


def decal(body, defs=""):
    return svg(60, 60, body, defs)


def patterns():
    out = {}
    clip = '<clipPath id="c"><circle cx="30" cy="30" r="27"/></clipPath>'
    ring = '<circle cx="30" cy="30" r="27" fill="none" stroke="{s}" stroke-width="3"/>'
    stripes = "".join(f'<rect x="{x}" y="0" width="6" height="60" fill="#FF8FC2"/>' for x in range(3, 60, 12))
    out["stripes"] = decal(f'<g clip-path="url(#c)"><circle cx="30" cy="30" r="27" fill="#FFFFFF"/>{stripes}</g>'
                           + ring.format(s="#D9609B"), clip)
    dots = "".join(f'<circle cx="{x}" cy="{y}" r="4.5" fill="#6CC4F5"/>'
                   for y in range(8, 60, 13) for x in range(8 + (y // 13 % 2) * 6, 60, 13))
    out["polka"] = decal(f'<g clip-path="url(#c)"><circle cx="30" cy="30" r="27" fill="#FFF6D6"/>{dots}</g>'
                         + ring.format(s="#3F97C9"), clip)
    zig = "M0 22 " + " ".join(f"L{x} {14 if i % 2 else 22}" for i, x in enumerate(range(6, 66, 6)))
    zig2 = "M0 40 " + " ".join(f"L{x} {32 if i % 2 else 40}" for i, x in enumerate(range(6, 66, 6)))
    out["zigzag"] = decal(f'<g clip-path="url(#c)"><circle cx="30" cy="30" r="27" fill="#E9FFF6"/>'
                          f'<path d="{zig}" fill="none" stroke="#3FAE88" stroke-width="4"/>'
                          f'<path d="{zig2}" fill="none" stroke="#B38CF0" stroke-width="4"/></g>'
                          + ring.format(s="#3FAE88"), clip)
    checks = "".join(f'<rect x="{x}" y="{y}" width="10" height="10" fill="#B38CF0"/>'
                     for y in range(0, 60, 10) for x in range(0, 60, 10) if (x + y) // 10 % 2 == 0)
    out["checks"] = decal(f'<g clip-path="url(#c)"><circle cx="30" cy="30" r="27" fill="#FFFFFF"/>{checks}</g>'
                          + ring.format(s="#8A62C9"), clip)
    hearts = "".join(
        f'<path d="M{x} {y + 6} C{x - 10} {y - 2} {x - 5} {y - 10} {x} {y - 5} C{x + 5} {y - 10} {x + 10} {y - 2} '
        f'{x} {y + 6} Z" fill="#E8475F"/>' for x, y in [(18, 20), (42, 20), (30, 40), (14, 44), (46, 44)])
    out["hearts"] = decal(f'<g clip-path="url(#c)"><circle cx="30" cy="30" r="27" fill="#FFE3EE"/>{hearts}</g>'
                          + ring.format(s="#B8304A"), clip)
    swirl = ('<path d="M30 30 m0 -4 a4 4 0 1 1 -4 4 a8 8 0 1 1 8 8 a12 12 0 1 1 -12 -12 a16 16 0 1 1 16 16" '
             'fill="none" stroke="#FF9A76" stroke-width="3.5" stroke-linecap="round"/>')
    out["swirl"] = decal(f'<g clip-path="url(#c)"><circle cx="30" cy="30" r="27" fill="#FFF9EE"/>{swirl}</g>'
                         + ring.format(s="#D86F4F"), clip)
    flowers = ""
    for x, y, c in [(20, 20, "#FFD45C"), (40, 24, "#FF8FC2"), (28, 42, "#6CC4F5")]:
        for k in range(5):
            a = k * 2 * math.pi / 5
            flowers += f'<circle cx="{x + 6 * math.cos(a):.1f}" cy="{y + 6 * math.sin(a):.1f}" r="4" fill="{c}"/>'
        flowers += f'<circle cx="{x}" cy="{y}" r="3" fill="#FFFFFF"/>'
    out["flowers"] = decal(f'<g clip-path="url(#c)"><circle cx="30" cy="30" r="27" fill="#F2FFF0"/>{flowers}</g>'
                           + ring.format(s="#3FAE88"), clip)
    return out


def tattoos():
    line = 'fill="none" stroke="{c}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"'
    out = {}
    out["heart"] = decal(f'<path d="M30 48 C8 34 10 14 22 14 C27 14 30 18 30 22 C30 18 33 14 38 14 '
                         f'C50 14 52 34 30 48 Z" {line.format(c="#B8304A")}/>')
    out["butterfly"] = decal(f'<path d="M30 18 L30 46" {line.format(c="#8A62C9")}/>'
                             f'<path d="M30 28 C22 10 6 14 12 28 C6 38 22 44 30 34" {line.format(c="#8A62C9")}/>'
                             f'<path d="M30 28 C38 10 54 14 48 28 C54 38 38 44 30 34" {line.format(c="#8A62C9")}/>')
    out["moon"] = decal(f'<path d="M36 10 A20 20 0 1 0 50 40 A16 16 0 1 1 36 10 Z" {line.format(c="#3F97C9")}/>'
                        f'<path d="M44 16 l2 4 l4 2 l-4 2 l-2 4 l-2 -4 l-4 -2 l4 -2 Z" fill="#3F97C9"/>')
    out["rose"] = decal(f'<path d="M30 24 a6 6 0 1 1 6 6 a10 10 0 1 1 -10 -10 a14 14 0 1 1 14 14" '
                        f'{line.format(c="#D9609B")}/><path d="M30 44 L30 56 M30 50 C24 46 20 48 18 50" '
                        f'{line.format(c="#3FAE88")}/>')
    out["star"] = decal(f'<path d="M30 8 L36 24 L53 24 L39 34 L44 51 L30 41 L16 51 L21 34 L7 24 L24 24 Z" '
                        f'{line.format(c="#D1A52C")}/>')
    out["wave"] = decal(f'<path d="M6 36 C14 24 22 24 30 36 C38 48 46 48 54 36" {line.format(c="#3F97C9")}/>'
                        f'<path d="M6 24 C14 12 22 12 30 24 C38 36 46 36 54 24" {line.format(c="#6CC4F5")}/>')
    return out


def jewels():
    out = {}
    gold = ('<linearGradient id="au" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FFF0A8"/>'
            '<stop offset="1" stop-color="#E0B83C"/></linearGradient>')
    silver = ('<linearGradient id="ag" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FFFFFF"/>'
              '<stop offset="1" stop-color="#B9C3D6"/></linearGradient>')

    def ring(metal, defs, gem, gem_shade):
        # A band across the finger (drawn upright: the finger runs left to right).
        body = (f'<rect x="22" y="4" width="16" height="52" rx="8" fill="url(#{metal})" stroke="#B8912A" '
                'stroke-width="2.5"/>'
                f'<circle cx="30" cy="30" r="10" fill="{gem}" stroke="{gem_shade}" stroke-width="2.5"/>'
                '<circle cx="27" cy="27" r="3" fill="#FFFFFF" opacity="0.8"/>')
        return svg(60, 60, body, defs)

    out["ring_ruby"] = ring("au", gold, "#E8475F", "#B8304A")
    out["ring_sapphire"] = ring("ag", silver, "#6CC4F5", "#3F97C9")
    out["ring_emerald"] = ring("au", gold, "#6FDCB4", "#3FAE88")
    beads = "".join(
        f'<circle cx="{22 + 0}" cy="{y}" r="9" fill="{c}" stroke="#FFFFFF" stroke-width="2"/>'
        for y, c in zip(range(10, 190, 18), ["#FF8FC2", "#FFD45C", "#6CC4F5", "#B38CF0", "#6FDCB4"] * 2))
    out["bracelet_beads"] = svg(44, 200, beads)
    pearls = "".join(f'<circle cx="22" cy="{y}" r="8" fill="url(#pe)" stroke="#E4D7C9" stroke-width="1.5"/>'
                     for y in range(12, 190, 16))
    out["bracelet_pearls"] = svg(44, 200, pearls, '<radialGradient id="pe" cx="0.35" cy="0.35" r="0.7">'
                                 '<stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#F1E6DA"/>'
                                 '</radialGradient>')
    return out


def main():
    for name, fill, shade in COLOURS:
        write(f"dot_{name}", dot(fill))
        write(f"nail_{name}", whole_nail(fill, shade))
    write("brush_red", brush())
    write("indicator_ring", indicator_ring())
    write("bg_dots", background("#FFE4F1", "#FBD0E6", "#FFFFFF", "dots"))
    write("bg_stripes", background("#E3F6FF", "#CDEBFA", "#FFFFFF", "stripes"))
    write("bg_hearts", background("#F0E6FF", "#E0D0FB", "#FF8FC2", "hearts"))
    write("bg_mint", background("#E6FFF5", "#CFF5E6", "#6FDCB4", "dots"))
    write("photo_frame", photo_frame())
    write("panel_strip", panel_strip())
    for name, text in patterns().items():
        write(f"pattern_{name}", text)
    for name, text in tattoos().items():
        write(f"tattoo_{name}", text)
    for name, text in jewels().items():
        write(f"jewel_{name}", text)


if __name__ == "__main__":
    main()
