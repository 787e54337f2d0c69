#!/usr/bin/env python3
"""Rewrites our SVG pictures into forms librsvg draws quickly, looking the same.

- A pattern that fills the whole picture becomes its tiles written out: librsvg draws a
  pattern through an intermediate picture per tile, ten to twenty times slower.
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


def fill_opacity(text):
    if "clip-path=" in text or "mask=" in text:
        return text  # a clipped group's edges come out a little different
    def swap(m):
        attrs = m.group(2)
        if "stroke=" in attrs or "opacity=" not in attrs or "fill-opacity=" in attrs or 'fill="none"' in attrs:
            return m.group(0)
        return f"<{m.group(1)}{re.sub(r' opacity=', ' fill-opacity=', attrs)}{m.group(3)}>"
    return SHAPE.sub(swap, text)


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
        tiles = []
        y = 0.0
        while y < H:
            x = 0.0
            while x < W:
                tiles.append(f'<g transform="translate({x:g} {y:g})">{tile}</g>')
                x += tw
            y += th
        body = "".join(tiles)
        text = text[:use.start()] + body + text[use.end():]
        text = text.replace(m.group(0), "")
    return text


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
