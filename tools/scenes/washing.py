#!/usr/bin/env python3
"""Writes scenes/handWashingScene.json: the cleaning half (remover, cutter, shiner), the
washing half (soap, shower, dryer) and the in-scene loading screen between them.

The view is 15 x 10 world units (camera half-height 5, aspect 1.5, at the origin), so the
UI canvas units of the shine bars are world units. The hands lie at world (-1, 0.23) with
the nail geometry of assets/sprites/README.md; the foam spots are spread over the hand's
own silhouette, read from the picture itself (rsvg-convert renders it to a PNG).

    python3 tools/scenes/washing.py           # writes the scene file
    python3 tools/scenes/washing.py --check   # writes nothing; exits 1 if the committed file differs
"""
import json
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from cues import pointing_hint, press_cue  # noqa: E402
from generated import write_or_check  # noqa: E402
from washing_layout import *  # noqa: E402,F401,F403  (the scene's geometry)

SCENE = ROOT / "scenes" / "handWashingScene.json"

OFF_RIGHT = 9.6           # tools wait out of view beyond the cupboard on the right edge
CUTTER_FIRST = CUTTER_STATIONS[0]
NEXT_AT_Y = -3.6
FOAM_PICTURE = 0.8        # drawn bigger than its box so that the foam closes into a lather
TRAY_AT = (-6.55, 0.1)    # slots 0.95, 2.5 and 4.05 below the tray's top edge
TRAY_SLOTS = [TRAY_AT[1] + 2.6 - d for d in (0.95, 2.5, 4.05)]

ORDER = {
    "background": -100, "hand": 0, "nail": 1, "polish": 2, "dirt": 3, "foam": 4, "tray": 5, "glow": 6, "button": 7,
    "cutter": 20, "cotton": 21, "soaked": 22, "remover": 23, "shiner": 24, "soap": 25, "shower": 26,
    "dryer": 27, "next": 30, "loading": 500,
    # Under every tool and its glow: a tool (the dryer resting at the right edge, one held
    # there) is never hidden behind it.
    "cupboard": 15,
}


# ---------------------------------------------------------------- building blocks

def obj(id, name=None, pos=(0, 0), components=(), children=(), tag=None, active=True, scale=None,
        rotation=None):
    o = {"id": id, "name": name or id}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    o["position"] = [round(v, 4) for v in pos] + ([0] if len(pos) == 2 else [])
    if rotation:
        o["rotation"] = [0, 0, rotation]
    if scale is not None:
        o["scale"] = [scale, scale, 1]
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def ref(id, component=None):
    r = {"ref": id}
    if component:
        r["component"] = component
    return r


def sprite(name, size, order, alpha=None, enabled=True):
    c = {"type": "SpriteRenderer", "sprite": name, "size": [round(v, 4) for v in size], "order": ORDER[order]}
    if alpha is not None:
        c["color"] = [1, 1, 1, alpha]
    if not enabled:
        c["enabled"] = False
    return c


def box(size, trigger=False, enabled=True):
    c = {"type": "BoxCollider", "size": [round(v, 4) for v in size]}
    if trigger:
        c["isTrigger"] = True
    if not enabled:
        c["enabled"] = False
    return c


def button(operation, argument=None, enabled=True):
    b = {"target": ref("controller"), "component": "washingHandScript", "operation": operation}
    if argument is not None:
        b["argument"] = argument
    c = {"type": "SpriteButton", "onPress": b}
    if not enabled:
        c["enabled"] = False
    return c


def particles(look, color, loop=False, duration=0.4, rate=40, lifetime=0.8, speed=1.5, size=0.3, area=0.3,
              direction=90, spread=360, gravity=0):
    return {"type": "ParticleSystem", "look": look, "loop": loop, "duration": duration, "rate": rate,
            "lifetime": lifetime, "speed": speed, "spread": spread, "direction": direction, "gravity": gravity,
            "size": size, "area": area, "color": list(color)}


def burst(id, name, pos, look="sparkle", color=(1, 0.85, 0.95, 1), area=0.5, size=0.35):
    return obj(id, name, pos, [particles(look, color, area=area, size=size, rate=60, duration=0.3)])


def sound(id, name, clip, loop=False, volume=1.0):
    return obj(id, name, (0, 0), [{"type": "AudioSource", "clip": clip, "loop": loop, "volume": volume}])


# ---------------------------------------------------------------- the scene

def hand_with_nails(prefix, name, extra_children=()):
    nails = []
    for k, (finger, x, y, rot, size) in enumerate(NAILS):
        nails.append(obj(f"{prefix}_nail{k + 1}", f"nail_{finger}", (x, y), [sprite(f"hands/nail_{finger}", size, "nail")],
                         rotation=rot))
    return obj(prefix, name, HAND_AT, [sprite(HANDS[0], HAND_SIZE, "hand")], nails + list(extra_children))


def tool_button(id, name, slot, picture, operation, argument, enabled):
    """A step of the tray's row: dimmed until its turn, glowing on it, ticked once done."""
    return press_cue(obj(id, name, (TRAY_AT[0], TRAY_SLOTS[slot]),
                         [sprite(picture, (1.3, 1.3), "button"), box((1.3, 1.3)), button(operation, argument, enabled)]),
                     done=True, glow_order=ORDER["glow"])


def next_button(id, operation):
    return press_cue(obj(id, id, (OFF_RIGHT, NEXT_AT_Y),
                         [sprite("common/btn_next", (1.2, 1.2), "next"), box((1.2, 1.2)), button(operation)]))


def cleaning_half():
    spots = []
    for k, (finger, x, y, rot, size) in enumerate(NAILS):
        spots.append(obj(f"spot{k + 1}", f"spot_{k + 1}", (x, y),
                         [sprite(f"hands/old_polish_{finger}", size, "polish", alpha=1), box(SPOT_COLLIDER)],
                         tag="polishSpots", rotation=rot))
    hand = hand_with_nails("cleaningHand", "cleaningHand", spots)
    sparkles = [obj(f"raiser{k}", "raiserParticles" + (f" ({k})" if k else ""), nail_world(k),
                    [particles("sparkle", (1, 0.97, 0.75, 1), loop=True, rate=18, lifetime=0.6, speed=0.6,
                               size=0.25, area=0.3)]) for k in range(5)]
    cutter_jaws = (-1.0, 1.25)
    return obj("cleaningHandScene", "cleaningHandScene", (0, 0), [], [
        hand,
        *sparkles,
        obj("tray1", "toolTray", TRAY_AT, [sprite("washing/tool_tray", (1.9, 5.2), "tray")]),
        tool_button("nailSpirit", "nailSpirit", 0, "washing/tool_remover", "toolKitFun", 1, True),
        tool_button("nailCutter", "nailCutter", 1, "washing/tool_cutter", "toolKitFun", 4, False),
        tool_button("shinnerTool", "shinner_tool", 2, "washing/tool_shiner", "toolKitFun", 5, False),
        burst("hit0", "Hit_03", (TRAY_AT[0], TRAY_SLOTS[0]), look="star"),
        burst("hit3", "Hit_03 (3)", (TRAY_AT[0], TRAY_SLOTS[1]), look="star"),
        burst("hit4", "Hit_03 (4)", (TRAY_AT[0], TRAY_SLOTS[2]), look="star"),
        obj("cotton", "cotton", (OFF_RIGHT, COTTON_AT[1]), [sprite("washing/cotton", (1.3, 1.3), "cotton")]),
        obj("spiritCotton", "spirit_cotton", COTTON_AT,
            [sprite("washing/cotton_soaked", (1.3, 1.3), "soaked", alpha=0), box(COTTON_COLLIDER, trigger=True),
             {"type": "colliderScript"}]),
        obj("nailRemover", "nailRemover", (OFF_RIGHT + 0.6, REMOVER_AT[1]),
            [sprite("washing/nail_remover", (1.2, 2.2), "remover")]),
        # The tilted bottle's mouth is up-left of its centre; the liquid falls onto the pad.
        obj("spiritParticles", "spiritParticles", (0.45, 3.95),
            [particles("drop", (1, 0.55, 0.75, 1), loop=True, rate=30, lifetime=0.5, speed=1.2, size=0.16,
                       area=0.05, direction=250, spread=25, gravity=4)]),
        press_cue(obj("nailCutterHandle", "nailCutterHandle", (OFF_RIGHT, CUTTER_FIRST[1]),
            [sprite("washing/nail_cutter_closed", (3, 3), "cutter"), box((2.2, 2.2)),
             button("nailCutterBtn")], [
                obj("starParticles", "starParticles", cutter_jaws,
                    [particles("star", (1, 0.9, 0.5, 1), rate=50, duration=0.25, lifetime=0.5, size=0.25)]),
                obj("nailParticels", "nailParticels", cutter_jaws,
                    [particles("sparkle", (1, 1, 1, 1), rate=70, duration=0.2, lifetime=0.4, speed=2, size=0.15,
                               area=0.1)]),
            ]), glow_side=2.4),
        obj("shinner", "shinner", (OFF_RIGHT + 0.4, SHINER_AT[1]),
            [sprite("washing/shiner", (1.8, 0.9), "shiner"), box(SHINER_COLLIDER, trigger=True),
             {"type": "colliderScript"}]),
        burst("afterSpirit", "afterSpirit_P", (HAND_AT[0] + 2.2, HAND_AT[1]), area=2.0, size=0.4),
        next_button("nextBtn", "goToNextScene"),
    ])


def washing_half():
    hand = hand_with_nails("washingHand", "washingHand")
    # In the order in which the road scenario's soap strokes finish the spots (see
    # washing_layout.soap_plan); any order is a valid scene, this one makes the count exact.
    positions = foam_positions()
    _, order = soap_plan(positions)
    foam = []
    for i, (x, y) in enumerate(positions[j] for j in order):
        foam.append(obj(f"foam{i + 1}", f"foam_{i + 1}", (x, y),
                        [sprite("hands/foam", (FOAM_PICTURE, FOAM_PICTURE), "foam", alpha=0),
                         box((FOAM_COLLIDER, FOAM_COLLIDER), enabled=False)], tag="soapMask"))
    return obj("washingHandScene", "washingHandScene", (0, 0), [], [
        hand,
        obj("dirt", "dirt", HAND_AT, [sprite("hands/dirt", HAND_SIZE, "dirt", alpha=1)]),
        *foam,
        obj("tray2", "toolTray", TRAY_AT, [sprite("washing/tool_tray", (1.9, 5.2), "tray")]),
        tool_button("soapTool", "soap_tool", 0, "washing/tool_soap", "toolKitFun", 2, False),
        tool_button("showerTool", "shower_tool", 1, "washing/tool_shower", "toolKitFun", 3, False),
        tool_button("dryerTool", "dryer_tool", 2, "washing/tool_dryer", "toolKitFun", 6, False),
        burst("hit1", "Hit_03 (1)", (TRAY_AT[0], TRAY_SLOTS[0]), look="bubble", color=(0.75, 0.9, 1, 1)),
        burst("hit2", "Hit_03 (2)", (TRAY_AT[0], TRAY_SLOTS[1]), look="drop", color=(0.6, 0.85, 1, 1)),
        burst("hit5", "Hit_03 (5)", (TRAY_AT[0], TRAY_SLOTS[2]), look="star"),
        obj("soap", "soap", (OFF_RIGHT, SOAP_AT[1]),
            [sprite("washing/soap", (1.5, 1.0), "soap"), box(SOAP_COLLIDER, trigger=True), {"type": "colliderScript"}]),
        obj("soaping", "soaping_P", (HAND_AT[0] + 0.8, HAND_AT[1]),
            [particles("bubble", (0.85, 0.95, 1, 0.9), loop=True, rate=25, lifetime=1.2, speed=0.4, size=0.3,
                       area=2.4)]),
        burst("soapBurst", "soap_P", (HAND_AT[0] + 0.8, HAND_AT[1]), look="bubble", color=(0.8, 0.93, 1, 1),
              area=2.5, size=0.45),
        obj("shower", "shower", (OFF_RIGHT + 1.2, SHOWER_AT[1]),
            [sprite("washing/shower", (2.4, 2.4), "shower"), box((2.0, 2.0))], [
                obj("showerDrops", "shower_particl", (-0.75, -0.55),
                    [particles("drop", (0.55, 0.8, 1, 1), loop=True, rate=45, lifetime=0.7, speed=3, size=0.15,
                               area=0.25, direction=235, spread=30, gravity=3)]),
            ]),
        obj("dryer", "dryer", (OFF_RIGHT + 1.4, DRYER_AT[1]),
            [sprite("washing/dryer", (2.8, 2.2), "dryer"), box((2.4, 1.8)), {"type": "Drag"}], [
                obj("dryerAir", "dryerAir", (-1.35, 0.35),
                    [particles("sparkle", (1, 1, 1, 0.8), loop=True, rate=25, lifetime=0.6, speed=2.5, size=0.2,
                               area=0.2, direction=180, spread=25)]),
            ]),
        burst("afterDryer", "afterDryer_P", (HAND_AT[0] + 0.8, HAND_AT[1]), area=2.8, size=0.45,
              color=(1, 0.8, 0.95, 1)),
        next_button("nextBtnScene", "goToNext"),
    ], active=False)


def shine_bars():
    """UI fill bars, one right above each nail's tip, outside both halves so that the
    shiner's test finds them in every frame (it runs until the soap is picked)."""
    bars = []
    for k in range(5):
        x, y = nail_world(k)
        bars.append(obj(f"bar{k}", "Image" + (f" ({k})" if k else ""), (x + 0.85, y + 0.24),
                        [{"type": "Image", "enabled": False, "sprite": "washing/shine_bar_fill", "size": [0.9, 0.14],
                          "fillMethod": "horizontal", "fillAmount": 1, "raycastTarget": False}]))
    return obj("shineBars", "shineBars", (0, 0), [{"type": "Canvas", "order": 0}], bars)


def loading_screen():
    wobble = {"name": "wobble", "loop": True, "keys": [
        {"time": 0, "rotation": 0, "scale": [1, 1, 1]},
        {"time": 0.25, "rotation": 12, "scale": [1.06, 1.06, 1]},
        {"time": 0.5, "rotation": 0, "scale": [1, 1, 1]},
        {"time": 0.75, "rotation": -12, "scale": [1.06, 1.06, 1]},
        {"time": 1.0, "rotation": 0, "scale": [1, 1, 1]},
    ]}
    # The bar fills over the screen's 3.8 s, its left edge fixed.
    fill = {"name": "fill", "loop": False, "keys": [
        {"time": 0, "position": [-3.8, -2.6, 0], "scale": [0, 1, 1]},
        {"time": 3.8, "position": [0, -2.6, 0], "scale": [1, 1, 1]},
    ]}
    return obj("virtualLoadingScene", "virtualLoadingScene", (0, 0),
               [sprite("washing/loading_cover", (15, 10), "loading"), box((15, 10))], [
                   obj("loadingAnimation", "loadingAnimation", (0, 0.5),
                       [{**sprite("washing/loading_clock", (3, 3), "loading"), "order": ORDER["loading"] + 2},
                        {"type": "Animator", "enabled": False, "states": [wobble], "initialState": "wobble"}]),
                   obj("loadingBarBack", "loadingBarBack", (0, -2.6),
                       [{**sprite("common/progress_bg", (8, 0.8), "loading"), "order": ORDER["loading"] + 1}]),
                   obj("loadingBarFill", "loadingBarFill", (-3.8, -2.6),
                       [{**sprite("common/progress_fill", (7.6, 0.46), "loading"), "order": ORDER["loading"] + 2},
                        {"type": "Animator", "states": [fill], "initialState": "fill"}], scale=None),
               ], active=False)


def controller():
    callouts = ["voice/amazing", "voice/awesome", "voice/wow", "voice/beautiful", "voice/fantastic", "voice/well_done"]
    sounds = [
        sound("clickSound", "clickSound", "click"),
        sound("sparkleSound", "particleSound", "sparkle"),
        sound("snipSound", "nailCutterSound", "snip"),
        sound("dryerSound", "dryingSound", "dryer", loop=True),
        sound("pourSound", "spiritSound", "water"),
        sound("foamSound", "soapSound", "foam", loop=True),
        sound("waterSound", "waterShower", "water", loop=True),
    ] + [sound(f"callout{i}", f"callout_{i}", clip) for i, clip in enumerate(callouts)]
    fields = {
        "type": "washingHandScript",
        "washingHand": ref("washingHand"),
        "cleaningHand": ref("cleaningHand"),
        "handsSelection_Washing": HANDS,
        "handsSelection_Cleaning": HANDS,
        "washingTools": [ref(i) for i in ("spiritCotton", "nailCutterHandle", "shinner", "soap", "shower", "dryer")],
        "virtualLoadingScene": ref("virtualLoadingScene"),
        "loadingAnimation": ref("loadingAnimation"),
        "cleaningHandScene": ref("cleaningHandScene"),
        "washingHandScene": ref("washingHandScene"),
        "clickButton": ref("clickSound", "AudioSource"),
        "particleSound": ref("sparkleSound", "AudioSource"),
        "nailCutterSound": ref("snipSound", "AudioSource"),
        "dryingSound": ref("dryerSound", "AudioSource"),
        "spiritSound": ref("pourSound", "AudioSource"),
        "washingSceneCallouts": [ref(f"callout{i}", "AudioSource") for i in range(len(callouts))],
        "spiritCotton": "washing/cotton_soaked",
        "shiningLevelBars": [ref(f"bar{k}", "Image") for k in range(5)],
    }
    return obj("controller", "washingHandScript", (0, 0), [fields], sounds)


def scene():
    return {"objects": [
        obj("cam", "Main Camera", (0, 0, -10),
            [{"type": "Camera", "halfHeight": 5, "aspect": 1.5, "background": [0.93, 0.97, 1, 1]}], tag="MainCamera"),
        obj("background", "background", (0, 0), [sprite("washing/background", (15, 10), "background")]),
        controller(),
        cleaning_half(),
        washing_half(),
        shine_bars(),
        # The shiner's and the shower's finishing sparkle, one object for both halves.
        burst("afterShower", "afterShower_P", (HAND_AT[0] + 1.5, HAND_AT[1]), area=2.6, size=0.45,
              color=(1, 0.95, 0.7, 1)),
        # Tools come in over the cupboard on the right edge and go back out over it.
        obj("cupboard", "cupboard", (7.05, 0), [sprite("washing-extra/cupboard", (0.9, 10), "cupboard")]),
        loading_screen(),
        # Over everything, the loading screen too (nothing is to be done while it is up).
        pointing_hint("controller", 50),
    ]}


def render(doc):
    """One object per line at the top level, so that diffs stay readable."""
    lines = [json.dumps(o, separators=(", ", ": ")) for o in doc["objects"]]
    return '{"objects": [\n  ' + ",\n  ".join(lines) + "\n]}\n"


def main():
    return write_or_check({SCENE: render(scene())}, "washing.py")


if __name__ == "__main__":
    sys.exit(main())
