#!/usr/bin/env python3
"""Rewrites our SVG pictures into forms librsvg draws quickly, looking the same.

- A pattern that fills the whole picture becomes one path per shape of its tile, holding
  that shape at every tile: librsvg draws a pattern through a picture of its own per tile
  (ten times slower), and a shape or group per tile costs memory for every copy.
- `opacity` on a shape with a fill and no stroke becomes `fill-opacity`: the same pixels
  without a group picture of its own (not in pictures with clipping, whose edges differ).

    tools/flatten_svg.py FILE.svg...      (rewrites the files in place)
"""
import re
import sys

# Turned patterns are left alone: librsvg's own drawing of them differs from tiles written out.
PATTERN = re.compile(r'<pattern id="([^"]+)" width="([0-9.]+)" height="([0-9.]+)" patternUnits="userSpaceOnUse">(.*?)</pattern>',
                     re.S)
SHAPE = re.compile(r'<(rect|circle|ellipse|path|polygon)\b([^>]*?)(/?)>')
ATTR = re.compile(r'([a-z-]+)="([^"]*)"')
NUMBER = re.compile(r'-?(?:\d+\.?\d*|\.\d+)(?:e-?\d+)?')
# How many numbers each absolute command takes, and which of them are x (0) or y (1).
AXES = {"M": "xy", "L": "xy", "T": "xy", "C": "xyxyxy", "S": "xyxy", "Q": "xyxy", "H": "x", "V": "y",
        "A": "..... xy".replace(" ", ""), "Z": ""}


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def outline(kind, a):
    """The shape's outline as absolute path data, or None for shapes this does not know."""
    f = lambda k, d=0.0: float(a.get(k, d))
    if kind == "circle":
        cx, cy, r = f("cx"), f("cy"), f("r")
        return f"M{fmt(cx - r)} {fmt(cy)} A{fmt(r)} {fmt(r)} 0 1 0 {fmt(cx + r)} {fmt(cy)} A{fmt(r)} {fmt(r)} 0 1 0 {fmt(cx - r)} {fmt(cy)} Z"
    if kind == "rect":
        x, y, w, h = f("x"), f("y"), f("width"), f("height")
        r = min(f("rx", f("ry")), w / 2, h / 2)
        if r <= 0:
            return f"M{fmt(x)} {fmt(y)} H{fmt(x + w)} V{fmt(y + h)} H{fmt(x)} Z"
        arc = f"A{fmt(r)} {fmt(r)} 0 0 1"
        return (f"M{fmt(x + r)} {fmt(y)} H{fmt(x + w - r)} {arc} {fmt(x + w)} {fmt(y + r)} V{fmt(y + h - r)} "
                f"{arc} {fmt(x + w - r)} {fmt(y + h)} H{fmt(x + r)} {arc} {fmt(x)} {fmt(y + h - r)} V{fmt(y + r)} "
                f"{arc} {fmt(x + r)} {fmt(y)} Z")
    if kind == "path":
        d = a.get("d", "")
        if re.search(r"[a-z]", d.replace("e-", "")):
            return None  # relative commands: not needed by our pictures so far
        return d
    return None


def moved(d, dx, dy):
    """Absolute path data moved by (dx, dy)."""
    out = []
    for cmd, args in re.findall(r"([MLTCSQHVAZ])([^MLTCSQHVAZ]*)", d):
        axes = AXES[cmd]
        nums = [float(n) for n in NUMBER.findall(args)]
        if axes:
            nums = [n + (dx if axes[i % len(axes)] == "x" else dy if axes[i % len(axes)] == "y" else 0)
                    for i, n in enumerate(nums)]
        out.append(cmd + " ".join(fmt(n) for n in nums))
    return " ".join(out)


def tiled(tile, tw, th, W, H):
    """The tile's shapes as one path each, repeated over W x H; None if a shape is unknown."""
    paths = []
    for kind, attrs, _ in SHAPE.findall(tile):
        a = dict(ATTR.findall(attrs))
        if "transform" in a or "stroke" in a:
            return None
        d = outline(kind, a)
        if d is None:
            return None
        copies = []
        y = 0.0
        while y < H:
            x = 0.0
            while x < W:
                copies.append(moved(d, x, y))
                x += tw
            y += th
        paint = f' fill="{a.get("fill", "#000")}"'
        alpha = a.get("fill-opacity", a.get("opacity"))
        if alpha is not None:
            paint += f' fill-opacity="{alpha}"'
        paths.append(f'<path d="{" ".join(copies)}"{paint}/>')
    return "".join(paths)


def flatten(text):
    size = re.search(r'viewBox="0 0 ([0-9.]+) ([0-9.]+)"', text)
    if not size:
        return text
    W, H = float(size.group(1)), float(size.group(2))
    for m in list(PATTERN.finditer(text)):
        pid, tw, th, tile = m.group(1), float(m.group(2)), float(m.group(3)), m.group(4)
        whole = re.compile(rf'<rect (?:x="0" y="0" )?width="{size.group(1)}" height="{size.group(2)}" fill="url\(#{pid}\)"/>')
        use = whole.search(text)
        if not use or text.count(f"url(#{pid})") != 1:
            continue  # only a pattern over the whole picture, used once
        body = tiled(tile, tw, th, W, H)
        if body is None:
            continue
        text = text[:use.start()] + body + text[use.end():]
        text = text.replace(m.group(0), "")
    return text


def fill_opacity(text):
    if "clip-path=" in text or "mask=" in text:
        return text  # a clipped group's edges come out a little different

    def swap(m):
        attrs = m.group(2)
        if "stroke=" in attrs or "opacity=" not in attrs or "fill-opacity=" in attrs or 'fill="none"' in attrs:
            return m.group(0)
        return f"<{m.group(1)}{re.sub(r' opacity=', ' fill-opacity=', attrs)}{m.group(3)}>"
    return SHAPE.sub(swap, text)


def main(paths):
    for p in paths:
        with open(p) as f:
            old = f.read()
        new = fill_opacity(flatten(old))
        if new != old:
            with open(p, "w") as f:
                f.write(new)
            print(f"rewrote {p}")


if __name__ == "__main__":
    main(sys.argv[1:])
