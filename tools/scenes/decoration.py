#!/usr/bin/env python3
"""Writes scenes/decorationScene.json and resources/msk.json.

The nail geometry comes from the hand art (assets/sprites/README.md, "The hand and its
nails"): with the hand picture at the centre of "zoomed_Object", each zoom placement of
the controller brings its nail to the world origin. Everything on the hand is lifted by
HAND_LIFT (in the hand's own units) so that the zoomed nail sits in the middle of the
free view above the panel strip instead.

Run from anywhere:

    python3 tools/scenes/decoration.py          # writes both files
    python3 tools/scenes/decoration.py --check  # writes nothing; exits 1 if a committed one differs
    python3 tools/scenes/decoration.py -v       # also prints the dots per nail and the nail grids
"""
import json
import math
import os
import re
import pathlib
import sys

import ads_scene_parts as ads
from cues import pointing_hint, press_cue
import parents_scene_parts as parents
from generated import write_or_check

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SPRITES = os.path.join(ROOT, "assets", "sprites")
SOUNDS = os.path.join(ROOT, "assets", "sounds")

ZOOM_SCALE = 5.058218
PANEL_STRIP_TOP = -2.19
VIEW_TOP = 5.0
# The zoomed nail's centre lands at (0, this) for the thumb (the others are turned 10 degrees).
ZOOM_TARGET_Y = (VIEW_TOP + PANEL_STRIP_TOP) / 2
HAND_LIFT = ZOOM_TARGET_Y / ZOOM_SCALE

DOT_STEP = 0.075
# Draw orders on a nail: the plate, the paint dots, the whole-nail polish over them; items lie above.
DOT_ORDER = 12
POLISH_ORDER = 13
# The grid covers the nail's box with this much to spare on every side (the nail's outline clips it).
GRID_MARGIN = 0.08
# The colour layer's small scale on the middle nail: items take it, and the zoom buttons work
# between 0.01 and 0.2. The other nails' layers are scaled to their own box, so that a pattern
# drawn for the middle nail fits each of them.
LAYER_SCALE = 0.12
# Where a panel is open and closed (local y) and the parent that maps that onto the strip.
PANEL_OPEN_Y, PANEL_CLOSED_Y = -275, -400
# Large enough that a closed panel's tab is out of view too, not only its strip.
PANEL_ROOT_SCALE = 0.031
PANEL_OPEN_WORLD_Y = -3.3
PANEL_ROOT_Y = PANEL_OPEN_WORLD_Y - PANEL_OPEN_Y * PANEL_ROOT_SCALE

FINGERS = ["thumb", "index", "middle", "ring", "pinky"]
# Nail N: centre and rotation under the hand picture, and the nail sprite's box (README table).
NAILS = [
    ((1.997, 1.483), 0.0, (0.60, 0.50)),
    ((3.157, 0.705), -10.052, (0.56, 0.42)),
    ((3.717, -0.097), -10.052, (0.58, 0.44)),
    ((3.257, -0.658), -10.052, (0.56, 0.42)),
    ((1.351, -1.328), -10.052, (0.48, 0.36)),
]
HANDS = ["hands/hand_light", "hands/hand_medium_light", "hands/hand_medium_dark", "hands/hand_dark"]

# Polish colours in the art's numbering (assets/sprites/README.md, decoration/).
COLOURS = ["red", "pink", "orange", "yellow", "mint", "blue", "purple", "pearl"]
ANIMALS = ["cat", "bunny", "bear", "panda", "unicorn", "fox"]
EXPRESSIONS = ["happy", "wink", "love", "surprised", "tongue", "cool"]
STICKERS = ["rainbow", "cupcake", "butterfly", "strawberry", "icecream", "balloon"]
DIAMONDS = ["round_pink", "heart_purple", "emerald_mint", "pear_blue", "star_yellow", "brilliant_clear"]
PATTERNS = ["stripes", "dots", "hearts", "stars", "zigzag", "flowers"]
TATTOOS = ["heart", "star", "moon", "flower", "anchor", "music"]
BACKGROUNDS = ["bg_dots", "bg_hearts", "bg_stars", "bg_stripes"]
# The nail whose box the patterns are drawn for (twice its box; scale 0.5 covers it).
PATTERN_NAIL = (0.58, 0.44)
# Jewellery sits in its own place on the hand: (sprite, where, size, its button's picture:
# the bracelets lie long and thin, so their buttons show them closed in a loop).
JEWELS = [
    ("jewel_ring", "index", (0.4, 0.8), "jewel_btn_ring"),
    ("jewel_bracelet_charm", "wrist", (0.7, 2.4), "jewel_btn_bracelet"),
    ("jewel_pearl", "wrist", (0.44, 2.3), "jewel_btn_pearl"),
    ("jewel_bow", "back", (1.0, 0.7), "jewel_bow"),
]
JEWEL_ROW = (2.4, 6.2)  # where the jewel buttons lie along the last panel's strip
PATTERN_BUTTON_NAIL = "nail_pink_middle"
# Voice callouts by index; 1 and 3 are never played but the list keeps their places.
CALLOUTS = ["voice/great", "voice/wow", "voice/lovely", "voice/super", "voice/beautiful", "voice/amazing",
            "voice/fantastic", "voice/perfect", "voice/well_done"]


def sprite(name):
    if name.startswith("emoji:") or os.path.exists(os.path.join(SPRITES, name + ".svg")):
        return name
    sys.exit(f"missing sprite {name}")


def art(name):
    return sprite("decoration/" + name)


def clip(name):
    for ext in (".wav", ".ogg"):
        if os.path.exists(os.path.join(SOUNDS, name + ext)):
            return name
    sys.exit(f"missing sound {name}")


def rot(v, degrees):
    a = math.radians(degrees)
    return (v[0] * math.cos(a) - v[1] * math.sin(a), v[0] * math.sin(a) + v[1] * math.cos(a))


def r6(v):
    return round(v, 6)


def obj(id_, name=None, position=(0, 0, 0), rotation=0, scale=(1, 1, 1), components=(), children=(), tag=None,
        active=True):
    o = {"id": id_, "name": name or id_}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if len(position) == 2:
        position = (position[0], position[1], 0)
    o["position"] = [r6(v) for v in position]
    if rotation:
        o["rotation"] = [0, 0, r6(rotation)]
    if len(scale) == 2:
        scale = (scale[0], scale[1], 1)
    if tuple(scale) != (1, 1, 1):
        o["scale"] = [r6(v) for v in scale]
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def ref(id_, component=None):
    r = {"ref": id_}
    if component:
        r["component"] = component
    return r


def renderer(sprite_name, size, order, enabled=True, **more):
    c = {"type": "SpriteRenderer", "sprite": sprite_name, "size": [r6(size[0]), r6(size[1])], "order": order}
    if not enabled:
        c["enabled"] = False
    c.update(more)
    return c


def collider(size, enabled=True, center=(0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": [r6(size[0]), r6(size[1])]}
    if center != (0, 0):
        c["center"] = [r6(center[0]), r6(center[1])]
    if trigger:
        c["isTrigger"] = True
    if not enabled:
        c["enabled"] = False
    return c


def binding(operation, argument=None):
    b = {"target": ref("controller"), "component": "decorationSceneScript", "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def audio(id_, clip_name, volume=1.0):
    return obj(id_, components=[{"type": "AudioSource", "clip": clip(clip_name), "volume": volume}])


def nail_local(n):
    (x, y), _, _ = NAILS[n]
    return (x, y + HAND_LIFT)


def along_finger(n, distance):
    """A point `distance` behind nail n's centre, towards the knuckle."""
    (x, y) = nail_local(n)
    d = rot((1, 0), NAILS[n][1])
    return (x - d[0] * distance, y - d[1] * distance)


def grid_box(n):
    """The nail's box turned with the finger, as an upright box with a margin: (min, max)."""
    (cx, cy) = nail_local(n)
    _, angle, (w, h) = NAILS[n]
    corners = [rot((sx * w / 2, sy * h / 2), angle) for sx in (-1, 1) for sy in (-1, 1)]
    xs = [cx + c[0] for c in corners]
    ys = [cy + c[1] for c in corners]
    return (min(xs) - GRID_MARGIN, min(ys) - GRID_MARGIN), (max(xs) + GRID_MARGIN, max(ys) + GRID_MARGIN)


# The nail's box in the items' own units (they take the colour layer's scale): the pattern
# covers all of it.
NAIL_BOX = (PATTERN_NAIL[0] / LAYER_SCALE, PATTERN_NAIL[1] / LAYER_SCALE)
# Where the other kinds sit on the nail, (centre, size) in those units, so that an item of
# each kind and a jewel read together and the newest is never hidden: the animal and the
# sticker above, the tattoo and the face below (the tip is at +x), the diamond in the
# middle over them all. Their pictures are drawn into the nail's box at that place
# (decoration/on_nail/), since an item takes the nail's position when it is put on.
ON_NAIL = {
    "animal": ((-1.15, 0.8), 1.95),
    "sticker": ((1.2, 0.8), 1.95),
    "tattoo": ((-1.15, -0.85), 1.7),
    "face": ((1.2, -0.85), 1.7),
}
DIAMOND_SIZE = 2.0  # at the diamonds' own scene scale, in the middle of the nail
ON_NAIL_PIXELS = 120  # per item unit in the placed pictures
SVG_ROOT = re.compile(r'^\s*<svg\b([^>]*)>(.*)</svg>\s*$', re.S)


def on_nail_picture(kind, name):
    """The sprite name and SVG text of `name`'s picture placed where `kind` sits in the nail's box."""
    (cx, cy), size = ON_NAIL[kind]
    source = pathlib.Path(SPRITES, "decoration", name + ".svg").read_text(encoding="utf-8")
    root = SVG_ROOT.match(source)
    view = re.search(r'viewBox="([^"]+)"', root.group(1)) if root else None
    if not view:
        sys.exit(f"decoration/{name}.svg: no <svg viewBox> to place")
    k = ON_NAIL_PIXELS
    w, h = round(NAIL_BOX[0] * k, 3), round(NAIL_BOX[1] * k, 3)
    x, y, side = round(w / 2 + (cx - size / 2) * k, 3), round(h / 2 - (cy + size / 2) * k, 3), round(size * k, 3)
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w:g}" height="{h:g}" viewBox="0 0 {w:g} {h:g}">'
            f'<svg x="{x:g}" y="{y:g}" width="{side:g}" height="{side:g}" viewBox="{view.group(1)}">'
            f'{root.group(2)}</svg></svg>\n')
    return f"decoration/on_nail/{name}", text


def placed_items(prefix, kind, names, order):
    """Items of one panel whose pictures sit at their kind's place on the nail; also the
    pictures, as {path: text}."""
    pictures, sprites = {}, []
    for name in names:
        sprite_name, text = on_nail_picture(kind, name)
        pictures[pathlib.Path(SPRITES, sprite_name + ".svg")] = text
        sprites.append(sprite_name)
    (cx, cy), size = ON_NAIL[kind]
    return item_objects(prefix, sprites, NAIL_BOX, order, hit=((size, size), (cx, cy))), pictures


def item_objects(prefix, sprites, tag_size, order, scale=LAYER_SCALE, drag=True, hit=None):
    """Items of one panel, hidden, on the hand; they take the nail's placement when put on.
    `hit` is the collider's (size, centre) when it is not the whole picture."""
    out = []
    size, centre = hit or (tag_size, (0, 0))
    for k, s in enumerate(sprites, 1):
        comps = [renderer(s, tag_size, order, enabled=False), collider(size, enabled=False, center=centre)]
        if drag:
            comps.append({"type": "Drag_Texture"})
        # Parked over the wrist until put on.
        out.append(obj(f"{prefix}_{k}", position=(-2.2, HAND_LIFT), scale=(scale, scale), components=comps))
    return out


def panel_units(size):
    return [r6(size[0] / PANEL_ROOT_SCALE), r6(size[1] / PANEL_ROOT_SCALE)]


def ui_button(id_, sprite_name, x, size, operation, argument, backing=None):
    """A panel button; with `backing`, the button is that plate and the picture lies on it."""
    picture = {"type": "Image", "sprite": sprite_name, "size": panel_units(size)}
    press = {"type": "Button", "onClick": [binding(operation, argument)]}
    if not backing:
        return obj(id_, position=(x / PANEL_ROOT_SCALE, 0), components=[picture, press])
    picture["raycastTarget"] = False
    plate = {"type": "Image", "sprite": backing, "size": panel_units(size)}
    return obj(id_, position=(x / PANEL_ROOT_SCALE, 0), components=[plate, press],
               children=[obj(id_ + "_picture", components=[picture])])


PANEL_SIZE = (14.0, 1.9)
# A label is a tab that stands on the strip's top edge, over the buttons it names, so that it
# cannot be taken for one of them; it takes no presses.
TAB_SIZE = (1.9, 1.0)
TAB_ICON = 0.7


def tab(id_, sprite_name, x):
    lift = PANEL_SIZE[1] / 2 + TAB_SIZE[1] / 2 - 0.06  # its foot just over the strip's edge
    icon = obj(id_ + "_icon", position=(0, 0.06 / PANEL_ROOT_SCALE), components=[
        {"type": "Image", "sprite": sprite_name, "size": panel_units((TAB_ICON, TAB_ICON)), "raycastTarget": False}])
    return obj(id_, position=(x / PANEL_ROOT_SCALE, lift / PANEL_ROOT_SCALE), components=[
        {"type": "Image", "sprite": art("panel_tab"), "size": panel_units(TAB_SIZE), "raycastTarget": False}],
        children=[icon])


ROW_LEFT, ROW_RIGHT = -6.2, 6.2


def panel(id_, tab_sprite, buttons, tab_x=ROW_LEFT + TAB_SIZE[0] / 2):
    strip = {"type": "Image", "sprite": art("panel_strip"), "size": panel_units(PANEL_SIZE)}
    return obj(id_, position=(0, PANEL_CLOSED_Y), components=[strip],
               children=[tab(id_ + "_tab", tab_sprite, tab_x)] + buttons)


def panel_row(prefix, sprites, operation, size=(0.95, 0.95), left=ROW_LEFT, right=ROW_RIGHT, spacing=1.6,
              backing=None):
    """Buttons numbered from 1, centred between `left` and `right` (world units along the strip)."""
    n = len(sprites)
    spacing = min(spacing, (right - left) / max(n - 1, 1))
    x0 = (left + right) / 2 - (n - 1) * spacing / 2
    return [ui_button(f"{prefix}_{k}", s, x0 + (k - 1) * spacing, size, operation, k, backing)
            for k, s in enumerate(sprites, 1)]


def world_button(id_, sprite_name, position, scale, size=1.2, enabled=True, on_click=None, on_press=None,
                 on_release=None):
    button = {"type": "SpriteButton"}
    if not enabled:
        button["enabled"] = False
    if on_click:
        button["onClick"] = binding(on_click)
    if on_press:
        button["onPress"] = binding(on_press)
    if on_release:
        button["onRelease"] = binding(on_release)
    return obj(id_, position=position, scale=(scale, scale),
               components=[renderer(sprite_name, (size, size), 100), collider((size, size)), button])


def cue_buttons(buttons):
    """Each round button shows whether a press on it answers; the polish and next buttons,
    the way on, glow while they do."""
    for b in buttons:
        press_cue(b, glow=b["id"] in ("thickBtnBtn", "nextBtn"))


STAGES = 1 + 6          # the colour, then each kind of item
STAGE_MARKS_AT = (6.65, 1.6)   # a column above the next button, under the zoom buttons
STAGE_MARK_STEP = 0.36


def stage_marks():
    """One mark per stage of the nail at work, filled as each is left behind (StageMarks)."""
    x, top = STAGE_MARKS_AT
    marks = [obj(f"stageMark_{k + 1}", position=(x, top - k * STAGE_MARK_STEP), active=False,
                 components=[renderer(sprite("common/stage_mark"), (0.3, 0.3), 100)]) for k in range(STAGES)]
    return obj("stageMarks", components=[{
        "type": "StageMarks", "marks": [ref(m["id"]) for m in marks],
        "toCome": sprite("common/stage_mark"), "done": sprite("common/stage_mark_done")}], children=marks)


def particles(id_, position, look, **settings):
    c = {"type": "ParticleSystem", "look": look}
    c.update(settings)
    return obj(id_, position=position, components=[c])


# Over every button and item (the buttons are drawn at 100).
POPUP_ORDER = 120


def lock_background_button(buttons):
    """The backgrounds wait for a rewarded video: the button is the scene's locked sprite item."""
    button = next(b for b in buttons if b["id"] == ads.LOCKED_SPRITE_ITEM)
    ads.lock_sprite_item(button, (0.48, 0.48), 0.55, 101)


def build():
    """The scene, and the placed item pictures it names ({path: SVG text})."""
    hand_children = [obj("hand", position=(0, HAND_LIFT),
                         components=[renderer(sprite(HANDS[0]), (8.4, 4.2), 10)])]
    # The back of the hand takes presses that hit no nail; the panel steps switch it off.
    hand_children.append(obj("handRest", tag="lip", position=(-1.2, HAND_LIFT), components=[collider((4.2, 3.2))]))
    nail_buttons, indicators, indicator_fx, layers, starts, ends = [], [], [], [], [], []
    for n in range(5):
        (x, y) = nail_local(n)
        _, angle, (w, h) = NAILS[n]
        finger = FINGERS[n]
        hand_children.append(obj(f"nailPlate_{n + 1}", position=(x, y), rotation=angle,
                                 components=[renderer(sprite(f"hands/nail_{finger}"), (w, h), 11)]))
        # The colour layer: its mask keeps the dots inside the nail's outline, and its picture,
        # empty until a return makes a colour final, covers the whole nail in that colour.
        layer_scale = (LAYER_SCALE * w / PATTERN_NAIL[0], LAYER_SCALE * h / PATTERN_NAIL[1])
        layer_size = (w / layer_scale[0], h / layer_scale[1])
        layers.append(obj(f"coloredNail_{n + 1}", position=(x, y), rotation=angle, scale=layer_scale,
                          components=[{"type": "SpriteMask", "sprite": sprite(f"hands/nail_{finger}"),
                                       "size": [r6(layer_size[0]), r6(layer_size[1])]},
                                      renderer(None, layer_size, POLISH_ORDER)]))
        (x0, y0), (x1, y1) = grid_box(n)
        starts.append(obj(f"gridStart_{n + 1}", position=(x0, y1)))
        ends.append(obj(f"gridEnd_{n + 1}", position=(x1, y0)))
        nail_buttons.append(obj(f"nail_{n + 1}", position=(x, y), rotation=angle, components=[
            collider((w + 0.1, h + 0.1)),
            {"type": "SpriteButton", "onClick": binding("nailSelectedFun", n + 1)},
        ]))
        pulse = {"name": "pulse", "loop": True, "keys": [
            {"time": 0, "scale": [1, 1, 1]}, {"time": 0.6, "scale": [1.15, 1.15, 1]}, {"time": 1.2, "scale": [1, 1, 1]}]}
        indicators.append(obj(f"indicator_{n + 1}", position=(x, y), rotation=angle, components=[
            renderer(art("indicator_ring"), (w + 0.32, h + 0.32), 35),
            {"type": "Animator", "states": [pulse], "initialState": "pulse"},
        ]))
        indicator_fx.append(particles(f"indicatorFx_{n + 1}", (x, y), "sparkle", playOnCreate=True, loop=True,
                                      rate=6, lifetime=0.8, speed=0.3, size=0.12, area=0.3,
                                      color=[1, 0.95, 0.6, 1]))
    hand_children += layers + starts + ends

    # Items, layered: the pattern lies flat over the whole nail, each other kind in its own
    # place (ON_NAIL), the diamond over them in the middle.
    patterns = item_objects("pattern", [art(f"pattern_{p}") for p in PATTERNS], NAIL_BOX, 20)
    tattoos, pictures = placed_items("tattoo", "tattoo", [f"tattoo_{t}" for t in TATTOOS], 22)
    animals, more = placed_items("animal", "animal", [f"animal_{a}" for a in ANIMALS], 24)
    pictures.update(more)
    stickers, more = placed_items("sticker", "sticker", [f"sticker_{k}" for k in STICKERS], 26)
    pictures.update(more)
    expressions, more = placed_items("expression", "face", [f"face_{f}" for f in EXPRESSIONS], 28)
    pictures.update(more)
    # Diamonds keep this smaller scene scale until one is copied.
    diamonds = item_objects("diamond", [art(f"diamond_{d}") for d in DIAMONDS], (DIAMOND_SIZE, DIAMOND_SIZE), 30,
                            scale=0.07)
    jewels = []
    for k, (s, place, size, _) in enumerate(JEWELS, 1):
        if place in FINGERS:
            n = FINGERS.index(place)
            pos, angle = along_finger(n, 0.95), NAILS[n][1]
        elif place == "wrist":
            pos, angle = (-1.67, 0.30 + HAND_LIFT), -10.052
        else:  # the back of the hand
            pos, angle = (0.0, 0.35 + HAND_LIFT), 0
        jewels.append(obj(f"jewel_{k}", position=pos, rotation=angle,
                          components=[renderer(art(s), size, 32, enabled=False)]))
    hand_children += patterns + tattoos + animals + stickers + expressions + diamonds + jewels
    hand_children += nail_buttons + indicators + indicator_fx

    zoomed = obj("zoomed_Object", position=(-1, 0.23), children=hand_children)

    # The brush: its tip (the paint areas) sits where the pointer presses.
    tip = (2.29, -1.35)
    areas = []
    for n in range(5):
        areas.append(obj(f"paintArea_{n + 1}", position=tip, components=[
            collider((0.36, 0.36), enabled=False, trigger=True),
            # Each nail's dots carry a tag of their own, so that a stroke paints only the nail at work.
            {"type": "Mask_Script", "enabled": False, "start_point": ref(f"gridStart_{n + 1}"),
             "end_point": ref(f"gridEnd_{n + 1}"), "Tag_String": f"maskDot_{n + 1}",
             "zoom_obj": ref(f"coloredNail_{n + 1}")},
        ]))
    brush = obj("brush_red", position=(4.32, 0.62), components=[
        renderer(art("brush_red"), (4.8, 2.9), 60, enabled=False),
        collider((1.3, 1.0), enabled=False, center=(1.85, -1.05)),
        {"type": "Drag"},
    ], children=areas)

    callouts = [audio(f"callout_{i}", c) for i, c in enumerate(CALLOUTS)]
    sounds = [audio("clickSound", "click", 0.8), audio("awesomeSound", "voice/awesome"),
              audio("shutterSound", "shutter")] + callouts

    controller = {
        "type": "decorationSceneScript",
        "screenShotSound": ref("shutterSound", "AudioSource"),
        "decorationSceneCallouts": [ref(f"callout_{i}", "AudioSource") for i in range(len(CALLOUTS))],
        "zoomedObject": ref("zoomed_Object"),
        "hands": [sprite(h) for h in HANDS],
        "handSelected": ref("hand"),
        "awesomeSound": ref("awesomeSound", "AudioSource"),
        "clickingSound": ref("clickSound", "AudioSource"),
        "nailsDotCollection": [art(f"dot_{c}") for c in COLOURS],
        # One whole-nail picture per colour; each nail's mask stretches it to its own box.
        "nailsCollection": [art(f"nail_{c}_middle") for c in COLOURS],
        "brushes": [art(f"brush_{c}") for c in COLOURS],
        "nails_WITH_Mask": [ref(f"nailPlate_{n + 1}") for n in range(5)],
        "animalMasks": [ref(o["id"]) for o in animals],
        "patternMasks": [ref(o["id"]) for o in patterns],
        "expressionMasks": [ref(o["id"]) for o in expressions],
        "stickersMasks": [ref(o["id"]) for o in stickers],
        "diamondsMasks": [ref(o["id"]) for o in diamonds],
        "tatoosMasks": [ref(o["id"]) for o in tattoos],
        "jewelery": [ref(o["id"]) for o in jewels],
        "backGrounds": [art(b) for b in BACKGROUNDS],
        "IndicatorLists": [ref(f"indicator_{n + 1}") for n in range(5)],
        "IndicatorParticles": [ref(f"indicatorFx_{n + 1}", "ParticleSystem") for n in range(5)],
        "nailButtons": [ref(f"nail_{n + 1}") for n in range(5)],
        "clones": [],
        "coloredNails": [ref(f"coloredNail_{n + 1}") for n in range(5)],
        "glPlFltDeltaLimit": 25.0,
        "glPlFltDeltaReduce": 2.5,
        "glPlIntLapsBeforeStopping": 3,
        "glPlSpinSound": clip("whoosh"),
        "maskColliders": [ref(f"paintArea_{n + 1}") for n in range(5)],
    }

    buttons = [
        world_button("bgBtn", sprite("common/btn_background"), (-6.65, 4.2), 0, on_click="bgChangeFun"),
        world_button("thickBtnBtn", sprite("common/btn_polish"), (-6.65, 2.85), 0, enabled=False,
                     on_click="applyColorFun"),
        world_button("handBtn", sprite("common/btn_hand"), (-6.65, 1.5), 0, enabled=False,
                     on_click="resetPositionFun"),
        world_button("zoomInBtn", sprite("common/btn_zoom_in"), (6.65, 4.2), 1, enabled=False,
                     on_press="zoomInFun", on_release="stopZoomingFun"),
        world_button("zoomDownBtn", sprite("common/btn_zoom_out"), (6.65, 2.85), 1, enabled=False,
                     on_press="zoomDownFun", on_release="stopZoomingFun"),
        world_button("nextBtn", sprite("common/btn_next"), (6.65, -1.35), 0, on_click="showNextGrid"),
        world_button("homeBtn", sprite("common/btn_home"), (-6.65, 0.15), 0, on_click="goToNext_Scene"),
        world_button("anotherHandBtn", sprite("common/btn_another_hand"), (-6.65, -1.2), 0, on_click="goToNext"),
        world_button("cameraBtn", sprite("common/btn_camera"), (6.65, 1.35), 0, size=2.0,
                     on_click="screenShotBtnFun"),
    ]

    cue_buttons(buttons)

    pattern_button = (1.16 * 0.85, 0.88 * 0.85)
    panels = [
        panel("colorsPanel", art("tab_colours"),
              panel_row("color", [art(f"color_btn_{c}") for c in COLOURS], "nailPoslishSelected")),
        panel("Animal_Masks_Panel", art("tab_animals"),
              panel_row("animalBtn", [art(f"animal_{a}") for a in ANIMALS], "applyAnimalMask")),
        # On a painted nail, as they will be: the white stripes and dots read on it.
        panel("Pattern_Masks_Panel", art("tab_patterns"),
              panel_row("patternBtn", [art(f"pattern_{p}") for p in PATTERNS], "applyPatters", size=pattern_button,
                        backing=art(PATTERN_BUTTON_NAIL))),
        panel("Expressions_Masks_Panel", art("tab_faces"),
              panel_row("expressionBtn", [art(f"face_{f}") for f in EXPRESSIONS], "applyExpressions")),
        panel("Stickers_Masks_Panel", art("tab_stickers"),
              panel_row("stickerBtn", [art(f"sticker_{k}") for k in STICKERS], "applyStickers")),
        panel("Diamonds_Masks_Panel", art("tab_diamonds"),
              panel_row("diamondBtn", [art(f"diamond_{d}") for d in DIAMONDS], "applyDiamonds")),
        # The last panel also holds the jewellery, under its own tab.
        panel("tatoos_Masks_Panel", art("tab_tattoos"),
              panel_row("tattooBtn", [art(f"tattoo_{t}") for t in TATTOOS], "applyTatoos", size=(0.85, 0.85),
                        right=JEWEL_ROW[0] - 1.0)
              + [tab("jewelleryTab", art("tab_jewellery"), JEWEL_ROW[0] + TAB_SIZE[0] / 2 - 0.4)]
              + panel_row("jewelBtn", [art(j[3]) for j in JEWELS], "applyJewelery", size=(0.9, 0.9),
                          left=JEWEL_ROW[0], right=JEWEL_ROW[1])),
    ]
    ads.lock_panel_buttons(panels, 1 / PANEL_ROOT_SCALE)  # three items wait for a rewarded video
    lock_background_button(buttons)
    canvas = obj("Canvas", components=[{"type": "Canvas", "order": 10}], children=[
        obj("panelRoot", position=(0, PANEL_ROOT_Y), scale=(PANEL_ROOT_SCALE, PANEL_ROOT_SCALE), children=panels)])

    objects = [
        obj("Main Camera", tag="MainCamera", position=(0, 0, -10),
            components=[{"type": "Camera", "halfHeight": 5, "aspect": 1.5}]),
        obj("controller", name="decorationController", components=[controller]),
        obj("bg", components=[renderer(art(BACKGROUNDS[0]), (15, 10), -100)]),
        zoomed,
        brush,
        *buttons,
        particles("afterShower_P", (0, 1.4), "star", loop=False, duration=0.6, rate=60, lifetime=1.2, speed=2.5,
                  size=0.25, area=0.6, gravity=1.5, color=[1, 0.85, 0.4, 1]),
        particles("afterSpirit_P (5)", (0, 1.4), "sparkle", loop=False, duration=0.5, rate=50, lifetime=1.0,
                  speed=1.8, size=0.22, area=1.2, color=[1, 0.7, 0.9, 1]),
        obj("frame", components=[renderer(art("photo_frame"), (15, 10), 90, enabled=False)]),
        ads.rewarded_popup((0, 1.4), POPUP_ORDER),
        parents.photo_kept_sign((6.65, 1.35), 95),  # where the camera button was, over the frame
        *sounds,
        canvas,
        obj("EventSystem", components=[{"type": "EventSystem"}]),
        stage_marks(),
        pointing_hint("controller", 20),
    ]
    return {"objects": objects}, pictures


def template():
    dot = obj("msk", tag="maskDot", components=[
        # Seen only through a nail's outline: the paint area gives each copy its nail's mask.
        {"type": "SpriteRenderer", "sprite": None, "size": [0.12, 0.12], "order": DOT_ORDER,
         "maskInteraction": "insideMask"},
        {"type": "SpriteMask", "sprite": None, "size": [0.12, 0.12]},
        collider((DOT_STEP, DOT_STEP)),
    ])
    return {"objects": [dot]}


def dot_counts():
    """Dots per nail for a grid taken in the hand view (scale 1, not yet turned)."""
    counts = []
    for n in range(5):
        (x0, y0), (x1, y1) = grid_box(n)
        cols = math.ceil((x1 - x0) / DOT_STEP)
        rows = math.ceil((y1 - y0) / DOT_STEP)
        counts.append(cols * rows)
    return counts


def main():
    scene, pictures = build()
    files = {
        pathlib.Path(ROOT, "scenes", "decorationScene.json"): json.dumps(scene, indent=1, ensure_ascii=False) + "\n",
        pathlib.Path(ROOT, "resources", "msk.json"): json.dumps(template(), indent=1) + "\n",
        **pictures,
    }
    pathlib.Path(SPRITES, "decoration", "on_nail").mkdir(exist_ok=True)
    status = write_or_check(files, "decoration.py")
    if "-v" in sys.argv:
        print("dots per nail (hand view):", dot_counts(), "total", sum(dot_counts()))
        for n in range(5):
            print(f"nail {n + 1} local", tuple(round(v, 4) for v in nail_local(n)), "grid", grid_box(n))
    return status


if __name__ == "__main__":
    sys.exit(main())
