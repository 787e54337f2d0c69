#!/usr/bin/env python3
"""Writes the game flow's scene files: LoadingScene, mainScene, selectionScene, lastScene.

The view is 15 x 10 world units (camera half-height 5, aspect 1.5), y up; sprite sizes
are the natural sizes from assets/sprites/README.md. Run from anywhere:

    python3 tools/scenes/flow.py          # writes scenes/*.json
    python3 tools/scenes/flow.py --check  # writes nothing; exits 1 if a committed file differs
"""
import json
import pathlib
import sys

import ads_scene_parts as ads
import parents_scene_parts as parents
from generated import write_or_check

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "scenes"


# ---------------------------------------------------------------- building blocks

def obj(id, name=None, pos=(0, 0, 0), components=(), children=(), tag=None, active=True,
        scale=None, rotation=None):
    o = {"id": id, "name": name or id}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    o["position"] = list(pos) if len(pos) == 3 else [pos[0], pos[1], 0]
    if rotation:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = [scale, scale, 1] if isinstance(scale, (int, float)) else list(scale)
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def ref(id, component=None):
    r = {"ref": id}
    if component:
        r["component"] = component
    return r


def sprite(name, size, order=0, color=None):
    c = {"type": "SpriteRenderer", "sprite": name, "size": list(size), "order": order}
    if color:
        c["color"] = list(color)
    return c


def collider(size):
    return {"type": "BoxCollider", "size": list(size)}


def binding(target, component, operation, argument=None):
    b = {"target": ref(target), "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def sprite_button(target, component, operation, argument=None, enabled=True):
    c = {"type": "SpriteButton", "onClick": binding(target, component, operation, argument)}
    if not enabled:
        c["enabled"] = False
    return c


def sound(clip, loop=False, volume=1, play_on_create=False):
    c = {"type": "AudioSource", "clip": clip, "loop": loop, "volume": volume}
    if play_on_create:
        c["playOnCreate"] = True
    return c


def camera(background=(0.98, 0.9, 0.95, 1)):
    # The controllers set the aspect to 1.5 when their scene starts.
    return obj("cam", "Main Camera", (0, 0, -10), tag="MainCamera",
               components=[{"type": "Camera", "halfHeight": 5, "aspect": 1.5, "background": list(background)}])


def button_object(id, pos, sprite_name, size, target, component, operation, argument=None,
                  order=10, scale=None, enabled=True, color=None, name=None):
    return obj(id, name, pos, scale=scale, components=[
        sprite(sprite_name, size, order, color),
        collider(size),
        sprite_button(target, component, operation, argument, enabled),
    ])


# ---------------------------------------------------------------- LoadingScene

# Test identifiers of our own studio; the iOS ones are configuration only.
AD_IDS = {
    "AndroidAppID": "pinkpaw-android-app-0001",
    "AndroidBannerID": "pinkpaw-android-banner-0001",
    "AndroidInterstatialID": "pinkpaw-android-interstitial-0001",
    "AndroidRewardedID": "pinkpaw-android-rewarded-0001",
    "IOSAppID": "pinkpaw-ios-app-0001",
    "IOSBannerID": "pinkpaw-ios-banner-0001",
    "IOSInterstatialID": "pinkpaw-ios-interstitial-0001",
    "IOSRewardedID": "pinkpaw-ios-rewarded-0001",
    "MarvoAndroidBannerID": "pinkpaw-marvo-android-banner",
    "MarvoAndroidInterstatialID": "pinkpaw-marvo-android-interstitial",
    "MarvoAndroidRewardedID": "pinkpaw-marvo-android-rewarded",
    "Marvo_IOSBannerID": "pinkpaw-marvo-ios-banner",
    "Marvo_IOSInterstatialID": "pinkpaw-marvo-ios-interstitial",
    "Marvo_IOSRewardedID": "pinkpaw-marvo-ios-rewarded",
    "TessuAndroidID": "4400101",
    "TessuIOS_ID": "4400102",
}


# Each part of the game has a tune of its own (tools/music/compose.py writes them); the
# loading screen between two keeps the one that plays.
TUNES = {"mainScene": "music/title", "selectionScene": "music/title",
         "handWashingScene": "music/washing", "decorationScene": "music/decoration"}


def music_object():
    return obj("music", "BgMusic", components=[
        # First, so a duplicate goes before its sound starts.
        {"type": "BgSoundScript", "tuneScenes": list(TUNES), "tunes": list(TUNES.values())},
        sound(TUNES["mainScene"], loop=True, volume=0.5, play_on_create=True),
    ])


def loading_scene():
    bar_y = -3.0  # the background leaves room for the bar here
    return [
        camera(),
        # The ad object and the music live from the first scene of a run to its end;
        # every later copy (this scene comes back on every pass) removes itself.
        obj("ads", "AdObject", components=[dict({"type": "DravikAds"}, **AD_IDS), {"type": "AdsManager"}]),
        music_object(),
        obj("bg", "background", components=[sprite("loading/background", (15, 10), 0)]),
        obj("sparkles", "sparkles", (0, 1.4), components=[
            {"type": "ParticleSystem", "look": "sparkle", "playOnCreate": True, "loop": True, "rate": 6,
             "lifetime": 1.4, "speed": 0.5, "size": 0.35, "area": 1.8, "color": [1, 0.85, 0.35, 1]}]),
        obj("canvas", "Canvas", components=[{"type": "Canvas"}], children=[
            obj("barBg", "LoadingBarFrame", (0, bar_y), components=[
                {"type": "Image", "sprite": "loading/bar_bg", "size": [8.4, 0.7], "raycastTarget": False}]),
            obj("bar", "LoadingBar", (0, bar_y), components=[
                {"type": "Image", "sprite": "loading/bar_fill", "size": [8, 0.36],
                 "fillMethod": "horizontal", "fillAmount": 0, "raycastTarget": False}]),
            obj("label", "percentageText", (0, bar_y - 0.75), components=[
                {"type": "Text", "text": "0", "fontSize": 0.5, "size": [3, 0.7],
                 "color": [0.55, 0.25, 0.5, 1]}]),
        ]),
        obj("ctrl", "LoadingScene", components=[{
            "type": "LoadingScene",
            "LoadingBar": ref("bar", "Image"),
            "percentageText": ref("label", "Text"),
        }]),
    ]


# ---------------------------------------------------------------- mainScene

def main_scene():
    ctrl = "ctrl"
    c = "mainSceneScript"
    return [
        camera(),
        obj("bg", "background", components=[sprite("title/background", (15, 10), 0)]),
        obj("title", "title", (0, 2.55), rotation=(0, 0, -5), components=[sprite("title/logo", (7.6, 3.3), 5)]),
        obj("sparkles", "titleSparkles", (0, 2.55), components=[
            {"type": "ParticleSystem", "look": "sparkle", "playOnCreate": True, "loop": True, "rate": 5,
             "lifetime": 1.5, "speed": 0.3, "size": 0.4, "area": 3.2, "color": [1, 0.95, 0.6, 1]}]),
        obj("hand", "hand", (-5.3, -2.2), components=[sprite("title/hand", (3.4, 5), 4)]),
        button_object("play", (0, -1.35), "common/btn_play", (1.6, 1.6), ctrl, c, "playBtnFun", name="playBtn"),
        # Both scale in from nothing during the intro.
        button_object("rate", (3.6, -3.6), "common/btn_rate", (1.6, 1.6), ctrl, c, "rateUs", scale=0,
                      name="rateUs"),
        button_object("more", (5.6, -3.6), "common/btn_more_games", (1.6, 1.6), ctrl, c, "moreFun", scale=0,
                      name="moreFun"),
        button_object("privacy", (6.7, 4.2), "common/btn_privacy", (1.0, 1.0), ctrl, c, "PrivacyPolicy",
                      name="privacyBtn"),
        obj("playSound", "playBtnSound", components=[sound("click")]),
        obj(ctrl, "mainSceneScript", components=[{"type": c}]),
        *ads.main_objects(),
        *parents.title_objects(),
    ]


# ---------------------------------------------------------------- selectionScene

# Hand number -> button picture; the washing and decoration scenes list their hand
# pictures in the same order.
HANDS = [
    "selection/hand_thumb_light",
    "selection/hand_thumb_medium_light",
    "selection/hand_thumb_medium_dark",
    "selection/hand_thumb_dark",
]
PANEL_Y = -0.6
# Low enough that the top-left test banner (about a unit tall) leaves the heading free.
HEADING_Y = 3.2
PANEL_X = (-0.36, 8.32)  # the first panel in view, the second waiting on the right


def selection_scene():
    ctrl = "ctrl"
    c = "selectionSceneScript"
    panels = []
    for p in range(2):
        hands = []
        for slot in range(2):
            n = p * 2 + slot + 1
            hands.append(button_object(f"hand{n}", (-1.55 + 3.1 * slot, 0), HANDS[n - 1], (2.6, 3.4), ctrl, c,
                                       "selectionBtnsFun", n, order=3, scale=0.92, name=f"hand_{n}"))
        panels.append(obj(f"panel{p + 1}", f"panel_{p + 1}", (PANEL_X[p], PANEL_Y), children=hands,
                          components=[sprite(f"selection/panel_card_{p + 1}", (7, 5.6), 2)]))
    return [
        camera(),
        obj("bg", "background", components=[sprite("selection/background", (15, 10), 0)]),
        obj("heading", "SELECTION", (0, HEADING_Y), scale=0.4, components=[sprite("selection/heading", (7.6, 1.7), 5)]),
        *panels,
        # The arrows fly in from the sides; the scene opens with the first panel in view,
        # so "back" starts dimmed and disabled.
        button_object("next", (9.2, PANEL_Y), "common/btn_arrow_right", (1.3, 1.3), ctrl, c, "nextBtnFun",
                      name="next"),
        button_object("back", (-9.2, PANEL_Y), "common/btn_arrow_left", (1.3, 1.3), ctrl, c, "backBtnFun",
                      name="back", enabled=False, color=(1, 1, 1, 0.5)),
        obj("slideSparkles", "afterDryer_P", (0, PANEL_Y), components=[
            {"type": "ParticleSystem", "look": "sparkle", "loop": False, "duration": 0.4, "rate": 40,
             "lifetime": 0.8, "speed": 1.5, "size": 0.4, "area": 2.5, "color": [1, 0.8, 0.95, 1]}]),
        obj("scroll", "scrollingSound", components=[sound("whoosh")]),
        obj("click", "clickSound", components=[sound("click")]),
        obj(ctrl, "selectionSceneScript", components=[{
            "type": c,
            "myButtons": [ref("panel1"), ref("panel2")],
            "scrollingSound": ref("scroll", "AudioSource"),
            "clickSound": ref("click", "AudioSource"),
        }]),
        *ads.selection_objects(),
    ]


# ---------------------------------------------------------------- lastScene

def last_scene():
    return [
        camera(),
        obj("bg", "background", components=[sprite("selection/background", (15, 10), 0)]),
        obj("flare", "flare", (0, -0.9), scale=1.5, components=[
            sprite("last/flare", (6, 6), 1), {"type": "RotateFlareHolder"}]),
        # The cake covers the rectangle where a press leaves a bite, and a little more,
        # so that presses on the rectangle's edges reach it too.
        obj("cake", "cake", (0, -0.9), components=[
            sprite("flow-extra/cake", (5.4, 2.4), 2), collider((5.4, 2.4)), {"type": "EatScript"}]),
        # The first bite waits off screen; every bite is a copy of it.
        obj("bite", "DepthMask", (0, -20), components=[sprite("last/eating_mark", (0.9, 0.9), 3)]),
        obj("eat", "eatingsound", components=[sound("pop")]),
    ]


SCENE_FILES = {
    "LoadingScene": loading_scene,
    "mainScene": main_scene,
    "selectionScene": selection_scene,
    "lastScene": last_scene,
}


def render(objects):
    # One object per line block: readable diffs, still plain JSON.
    lines = ",\n".join("  " + json.dumps(o, ensure_ascii=False) for o in objects)
    return '{"objects": [\n' + lines + "\n]}\n"


def main():
    return write_or_check({SCENES / f"{name}.json": render(build()) for name, build in SCENE_FILES.items()}, "flow.py")


if __name__ == "__main__":
    sys.exit(main())
