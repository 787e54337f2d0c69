"""Geometry of the washing scene, shared by the scene generator (washing.py) and the
scenario generator (washing_scenarios.py): the hand and its nails, the foam spots, the
tools' contact boxes, and a small overlap model of the engine's trigger step used to
plan pointer routes that enter exactly the spots they mean to.

Boxes are (centre x, centre y, width, height, rotation degrees). The engine reports an
entry when two boxes start to overlap (touching is not overlapping). A route is only
accepted when its entries stay the same with the boxes grown or shrunk by MARGIN, so a
frame more or less of pointer travel, or float rounding, cannot add or drop an entry.
"""
import math
import pathlib
import struct
import subprocess
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SPRITES = ROOT / "assets" / "sprites"

FRAME = 1 / 60
MARGIN = 0.04

HAND_AT = (-1.0, 0.23)
HAND_SIZE = (8.4, 4.2)
# Skin tones in the order of the hand selection's buttons 1 to 4.
HANDS = ["hands/hand_light", "hands/hand_medium_light", "hands/hand_medium_dark", "hands/hand_dark"]

# Nails relative to the hand's centre: (finger, x, y, rotation z, sprite box).
NAILS = [
    ("thumb", 1.997, 1.483, 0.0, (0.60, 0.50)),
    ("index", 3.157, 0.705, -10.052, (0.56, 0.42)),
    ("middle", 3.717, -0.097, -10.052, (0.58, 0.44)),
    ("ring", 3.257, -0.658, -10.052, (0.56, 0.42)),
    ("pinky", 1.351, -1.328, -10.052, (0.48, 0.36)),
]
# Where the cutter stands over each nail (the cutter's own stations, world).
CUTTER_STATIONS = [(2.18, 0.48), (3.35, -0.47), (3.89, -1.14), (3.58, -1.72), (1.62, -2.39)]

FOAM_SPOTS = 68          # exactly the soap's and the shower's threshold: every spot counts
FOAM_COLLIDER = 0.55     # about the foam blob's core: the soap has to pass over a spot to foam it
SOAP_COLLIDER = (1.5, 1.0)   # the whole bar
COTTON_COLLIDER = (0.6, 0.6)
SHINER_COLLIDER = (0.6, 0.6)
# A nail's spot (what the cotton and the shiner enter) is a small box at its middle: with a
# tool's box it spans under 0.8, so a child's back-and-forth of a finger's width (+-40 px,
# +-0.5) leaves and enters it again on every stroke, and a stroke 0.3 off still counts.
SPOT_COLLIDER = (0.16, 0.16)

# Where the tools rest once they have slid in (x from the tool sequences; y is ours).
COTTON_AT = (0.15, 3.3)
REMOVER_AT = (1.36, 3.6)
SHINER_AT = (0.18, 3.3)
SOAP_AT = (0.29, 3.3)
SHOWER_AT = (3.62, 3.4)
DRYER_AT = (6.35, -0.8)

# The soap's strokes: left and right turning points, clear of every foam spot.
STROKE_LEFT = -5.0
STROKE_RIGHT = 4.1
STROKE_SECONDS = 0.35


def nail_world(k):
    _, x, y, _, _ = NAILS[k]
    return (HAND_AT[0] + x, HAND_AT[1] + y)


def spot_box(k):
    _, _, _, rot, _ = NAILS[k]
    x, y = nail_world(k)
    return (x, y, SPOT_COLLIDER[0], SPOT_COLLIDER[1], rot)


# ---------------------------------------------------------------- overlap model

def corners(b, grow=0.0):
    x, y, w, h, rot = b
    a = math.radians(rot)
    ux, uy = math.cos(a), math.sin(a)
    vx, vy = -uy, ux
    hw, hh = max(w / 2 + grow, 0.0), max(h / 2 + grow, 0.0)
    return [(x + sx * hw * ux + sy * hh * vx, y + sx * hw * uy + sy * hh * vy)
            for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]


def _separated(ca, cb):
    for poly in (ca, cb):
        for i in range(2):
            ex, ey = poly[i + 1][0] - poly[i][0], poly[i + 1][1] - poly[i][1]
            nx, ny = -ey, ex
            pa = [nx * px + ny * py for px, py in ca]
            pb = [nx * px + ny * py for px, py in cb]
            if max(pa) <= min(pb) or max(pb) <= min(pa):
                return True
    return False


def overlap(a, b, grow=0.0):
    """Whether two boxes overlap, each grown (or, negative, shrunk) by `grow`."""
    return not _separated(corners(a, grow), corners(b, grow))


def steps(seconds):
    return max(1, math.ceil(seconds / FRAME - 1e-6))


class Route:
    """A pointer route for a tool held at its centre: the tool's box follows the pointer.
    Keeps the moves for the script and counts the entries into each target box, under
    the nominal boxes and under boxes MARGIN smaller and larger: a move is accepted only
    when all three agree on which targets it enters."""

    def __init__(self, tool_size, start, targets, margin=MARGIN):
        self.variants = (-margin, 0.0, margin)
        self.size = tool_size
        self.at = start
        self.targets = targets            # name -> box
        self.inside = {g: {n: overlap(self.box(), b, g) for n, b in targets.items()} for g in self.variants}
        if any(any(v.values()) for v in self.inside.values()):
            raise ValueError("the tool starts on a target")
        self.entries = {n: 0 for n in targets}
        self.events = {g: [] for g in self.variants}   # (frame of the route, target)
        self.moves = []                   # (x, y, seconds)
        self.frames = 0

    def box(self, at=None):
        x, y = at or self.at
        return (x, y, self.size[0], self.size[1], 0.0)

    def copy(self):
        r = Route.__new__(Route)
        r.variants, r.size, r.at, r.targets = self.variants, self.size, self.at, self.targets
        r.inside = {g: dict(v) for g, v in self.inside.items()}
        r.entries, r.events = dict(self.entries), {g: list(v) for g, v in self.events.items()}
        r.moves, r.frames = list(self.moves), self.frames
        return r

    def move(self, to, seconds, expect=()):
        """Moves to `to`; `expect` names the targets this move must enter, once each."""
        n = steps(seconds)
        fx, fy = self.at
        entered = {g: [] for g in self.variants}
        for i in range(1, n + 1):
            k = i / n
            p = (fx + (to[0] - fx) * k, fy + (to[1] - fy) * k)
            for g in self.variants:
                for name, b in self.targets.items():
                    v = overlap(self.box(p), b, g)
                    if v and not self.inside[g][name]:
                        entered[g].append(name)
                        self.events[g].append((self.frames + i, name))
                    self.inside[g][name] = v
        for g in self.variants:
            if sorted(entered[g]) != sorted(expect):
                raise ValueError(f"move to {to} enters {entered[g]} (boxes grown by {g}), meant {list(expect)}")
        for name in expect:
            self.entries[name] += 1
        self.at = to
        self.moves.append((to[0], to[1], seconds))
        self.frames += n
        return expect


# ---------------------------------------------------------------- the hand's silhouette

def read_png_alpha(path):
    """Alpha channel of an 8-bit RGBA PNG, as rows of ints (rsvg-convert writes these)."""
    data = pathlib.Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, "expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride, bpp = width * 4, 4
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([line[x * 4 + 3] for x in range(width)])
        prev = line
    return rows


def hand_mask(pixels_per_unit=20):
    w, h = int(HAND_SIZE[0] * pixels_per_unit), int(HAND_SIZE[1] * pixels_per_unit)
    with tempfile.TemporaryDirectory() as tmp:
        png = pathlib.Path(tmp) / "hand.png"
        subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), str(SPRITES / (HANDS[0] + ".svg")), "-o",
                        str(png)], check=True)
        alpha = read_png_alpha(png)

    def inside(x, y):  # world point
        px = int((x - HAND_AT[0] + HAND_SIZE[0] / 2) * pixels_per_unit)
        py = int((HAND_AT[1] + HAND_SIZE[1] / 2 - y) * pixels_per_unit)
        return 0 <= px < w and 0 <= py < h and alpha[py][px] > 200

    return inside


def foam_positions():
    """68 spots spread evenly over the skin (not the cuff, not the nails): farthest-point
    sampling over a fine grid of points that lie well inside the silhouette."""
    inside = hand_mask()
    margin = 0.2
    cuff_end = HAND_AT[0] - HAND_SIZE[0] / 2 + 1.35
    candidates = []
    yi = 0
    while HAND_AT[1] - HAND_SIZE[1] / 2 + yi * 0.05 <= HAND_AT[1] + HAND_SIZE[1] / 2:
        y = HAND_AT[1] - HAND_SIZE[1] / 2 + yi * 0.05
        xi = 0
        while cuff_end + xi * 0.05 <= HAND_AT[0] + HAND_SIZE[0] / 2:
            x = cuff_end + xi * 0.05
            probes = [(x, y)] + [(x + dx, y + dy) for dx, dy in
                                 ((margin, 0), (-margin, 0), (0, margin), (0, -margin))]
            on_nail = any(math.dist((x, y), nail_world(k)) < 0.3 for k in range(5))
            if all(inside(px, py) for px, py in probes) and not on_nail:
                candidates.append((round(x, 3), round(y, 3)))
            xi += 1
        yi += 1
    # Start next to the back of the hand's centre, then always take the point farthest
    # from those taken: an even spread, the same on every run.
    start = min(candidates, key=lambda p: math.dist(p, (HAND_AT[0] + 0.3, HAND_AT[1])))
    chosen = [start]
    nearest = [math.dist(p, start) for p in candidates]
    while len(chosen) < FOAM_SPOTS:
        i = max(range(len(candidates)), key=lambda j: nearest[j])
        chosen.append(candidates[i])
        for j, p in enumerate(candidates):
            nearest[j] = min(nearest[j], math.dist(p, candidates[i]))
    return chosen


def foam_box(p):
    return (p[0], p[1], FOAM_COLLIDER, FOAM_COLLIDER, 0.0)


# ---------------------------------------------------------------- the soap's strokes

def soap_plan(positions, entries_needed=5):
    """Horizontal strokes over the hand until every spot has had `entries_needed` entries.
    Returns the route and the spots in the order in which they got their last needed
    entry: in that order of the tag search, the foam count stays 0 until the last spot
    turns foamy and then reads exactly 68."""
    targets = {i: foam_box(p) for i, p in enumerate(positions)}
    # Strokes are level, so only the band edges matter in y: the spots lie on a 0.05 grid
    # and so do the stroke levels, which keeps every spot 0.025 off the soap's edges (two boxes grown by 0.01 each still miss).
    route = Route(SOAP_COLLIDER, SOAP_AT, targets, margin=0.01)
    band = (SOAP_COLLIDER[1] + FOAM_COLLIDER) / 2
    grid = positions[0][1]
    snap = lambda y: round(grid + round((y - grid) / 0.05) * 0.05, 3)
    top = snap(max(p[1] for p in positions) + 0.3)
    bottom = snap(min(p[1] for p in positions) - 0.3)
    route.move((STROKE_LEFT, SOAP_AT[1]), 0.3)   # above the hand
    route.move((STROKE_LEFT, top), 0.2)
    side = STROKE_LEFT
    level, down = top, True
    while min(route.entries.values()) < entries_needed:
        route.move((side, level), 0.1)
        other = STROKE_RIGHT if side == STROKE_LEFT else STROKE_LEFT
        hit = [i for i, p in enumerate(positions) if abs(level - p[1]) < band]
        route.move((other, level), STROKE_SECONDS, expect=hit)
        side = other
        level = snap(level - 0.5 if down else level + 0.5)
        if level < bottom:
            level, down = bottom, False
        elif level > top:
            level, down = top, True
    # The spot order: by the frame of each spot's entries_needed-th entry. The spot put
    # last must be the last to finish however the boxes are rounded.
    def finish_frames(events):
        count, done = {i: 0 for i in targets}, {}
        for frame, i in events:
            count[i] += 1
            if count[i] == entries_needed:
                done[i] = frame
        return done

    done = finish_frames(route.events[0.0])
    order = sorted(targets, key=lambda i: (done[i], i))
    for g in route.variants:
        d = finish_frames(route.events[g])
        if any(d[i] > d[order[-1]] for i in targets):
            raise ValueError("the last spot to foam is not certain")
    return route, order


# ---------------------------------------------------------------- rubbing the nails

def nail_targets():
    return {k: spot_box(k) for k in range(5)}


OFF_DIRECTIONS = [(0.95, 0.0), (0.9, 0.35), (0.9, -0.35), (0.0, 0.8), (0.0, -0.8), (-0.9, 0.0)]
# Where on a nail to aim, so that the tool touches no neighbouring nail as well.
AIMS = [(0.0, 0.0), (0.0, -0.12), (0.0, 0.12), (0.1, 0.0), (-0.1, 0.0), (0.1, -0.12), (0.1, 0.12),
        (-0.1, -0.12), (-0.1, 0.12), (0.0, -0.2), (0.0, 0.2)]


def rub_plan(tool_size, start, order, rubs=10, seconds=0.1, lane_x=4.7):
    """Rubs each nail of `order` `rubs` times: onto the nail's centre and off it again.
    Between nails the tool travels through a lane right of the fingertips. Returns the
    route and, per nail, the moves that belong to it: (nail, [move indexes of entries])."""
    route = Route(tool_size, start, nail_targets())
    per_nail = []
    for k in order:
        nx, ny = nail_world(k)
        for ax, ay in AIMS:
            cx, cy = nx + ax, ny + ay
            box = (cx, cy, tool_size[0], tool_size[1], 0.0)
            if overlap(box, spot_box(k), -MARGIN) and not any(
                    overlap(box, spot_box(j), MARGIN) for j in range(5) if j != k):
                break
        else:
            raise ValueError(f"no aim on nail {k + 1} that misses the others")
        for dx, dy in OFF_DIRECTIONS:
            off = (cx + dx, cy + dy)
            if _clear_of_others(tool_size, off, k):
                break
        else:
            raise ValueError(f"no way off nail {k + 1}")
        _travel(route, off, lane_x)
        entries = []
        for _ in range(rubs):
            route.move((cx, cy), seconds, expect=[k])
            entries.append(len(route.moves) - 1)
            route.move(off, seconds)
        per_nail.append((k, entries))
    return route, per_nail


FINGER_STROKE = 0.5    # half a child's back-and-forth: +-40 px at 80 px a world unit
FINGER_PASS_SECONDS = 0.2
BACK_OF_HAND_X = -1.0  # a lane over the back of the hand, left of every nail


def finger_rubs(tool_size, start, order, passes=10, seconds=FINGER_PASS_SECONDS):
    """Rubs each nail of `order` the way a child does: `passes` strokes straight across its
    middle, FINGER_STROKE either side, each one entering the nail's spot once. Between
    nails the tool goes back over the back of the hand and comes in level with the next
    nail. Returns the route and (nail, [entry moves])."""
    route = Route(tool_size, start, nail_targets())
    per_nail = []
    for k in order:
        nx, ny = nail_world(k)
        ends = [(nx - FINGER_STROKE, ny), (nx + FINGER_STROKE, ny)]
        for p in [(BACK_OF_HAND_X, route.at[1]), (BACK_OF_HAND_X, ny), ends[0]]:
            route.move(p, 0.2)
        entries = []
        for i in range(passes):
            route.move(ends[(i + 1) % 2], seconds, expect=[k])
            entries.append(len(route.moves) - 1)
        per_nail.append((k, entries))
    return route, per_nail


def _clear_of_others(size, at, k):
    box = (at[0], at[1], size[0], size[1], 0.0)
    return not any(overlap(box, spot_box(j), MARGIN) for j in range(5))


def _travel(route, to, lane_x):
    """From where the tool is to `to` without touching a nail: straight if that is clear,
    otherwise out to the lane right of the fingertips, along it, and in."""
    for path in ([to], [(lane_x, route.at[1]), (lane_x, to[1]), to],
                 [(route.at[0], 3.0), (lane_x, 3.0), (lane_x, to[1]), to]):
        trial = route.copy()
        try:
            for p in path:
                trial.move(p, 0.2)
        except ValueError:
            continue
        for p in path:
            route.move(p, 0.2)
        return
    raise ValueError(f"no clear way from {route.at} to {to}")
