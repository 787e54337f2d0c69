#!/usr/bin/env python3
"""Writes autoplay/visit.txt: the visit that `nail-salon --autoplay` plays by itself.

A child's visit from the title to the title again: a look at both panels of the hand
selection, hand 1, the whole washing scene, five nails painted and decorated, a new
background, the photo and home. Paced like a child playing: a pause before every tap,
strokes a finger can follow. It checks only where it is (the scene, each step of the
washing done), so that a visit that goes wrong stops and says where.

The washing routes come from the scene's own geometry (tools/scenes/washing_layout.py),
so that every rub lands on the nail it means.

    python3 autoplay/make_visit.py           # writes autoplay/visit.txt
    python3 autoplay/make_visit.py --check   # exits 1 if the committed one differs
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools" / "scenes"))
import washing_layout as L  # noqa: E402

OUT = ROOT / "autoplay" / "visit.txt"

TAP_PAUSE = 0.8      # a child looks before tapping
RUB_SECONDS = 0.15   # one rub onto a nail or off it
SOAP_SLOWER = 1.3    # the soap's strokes, a little slower than the washing test plays them


def num(v):
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Visit:
    def __init__(self):
        self.lines = []
        self.seconds = 0.0  # game time the visit plays, roughly

    def say(self, *comment):
        self.lines.append("")
        self.lines += [f"# {c}" for c in comment]

    def raw(self, text):
        self.lines.append(text)

    def wait(self, seconds):
        self.raw(f"wait {num(seconds)}")
        self.seconds += seconds

    def tap(self, name, pause=TAP_PAUSE):
        if pause:
            self.wait(pause)
        self.raw(f"press {name}")
        self.seconds += 2 / 60

    def down(self, what):
        self.raw(f"down {what}")

    def move(self, x, y, seconds):
        self.raw(f"move {num(x)} {num(y)} {num(seconds)}")
        self.seconds += seconds

    def up(self):
        self.raw("up")

    def expect(self, what):
        self.raw(f"expect {what}")

    def text(self):
        return "\n".join(self.lines).lstrip("\n") + "\n"


def title_and_selection(v):
    v.say("A whole visit, played by itself at a child's pace (nail-salon --autoplay).",
          "Written by autoplay/make_visit.py; the washing routes follow the scene's geometry.",
          "",
          "The opening loading pass, then the title.")
    v.expect("scene LoadingScene")
    v.wait(5.1)
    v.expect("scene mainScene")
    v.wait(2.2)
    v.tap("playBtn", pause=0)
    v.wait(0.4)
    v.say("The hand selection: a look at the second panel and back, then hand 1.")
    v.wait(5.1)
    v.expect("scene selectionScene")
    v.wait(1.2)
    v.tap("next")
    v.wait(1.0)
    v.tap("back")
    v.wait(0.6)
    v.tap("hand_1")
    v.expect("GameManager.handSelection 1")
    v.wait(0.1)
    v.expect("scene LoadingScene")


def rub(v, tool, tool_size, start, nails):
    route, _ = L.rub_plan(tool_size, start, nails, seconds=RUB_SECONDS)
    v.down(tool)
    for x, y, sec in route.moves:
        v.move(x, y, sec)
    v.up()


def washing(v):
    v.say("The washing scene, after the interstitial of the loading pass.")
    v.wait(5.1)
    v.expect("scene handWashingScene")
    v.wait(1.5)

    v.say("The remover soaks the cotton; the soaked pad rubs the old polish off every nail.")
    v.tap("nailSpirit", pause=0.5)
    v.wait(4.2)
    rub(v, "spirit_cotton", L.COTTON_COLLIDER, L.COTTON_AT, [4, 3, 2, 1, 0])
    v.expect("GameManager.selectedTool 0")
    v.expect("nailCutter.button true")

    v.say("The cutter, one nail at a time.")
    v.tap("nailCutter")
    v.wait(0.6)
    for n in range(5):
        v.tap("nailCutterHandle", pause=0.3 if n == 0 else 2.3)
    v.wait(2.2)
    v.expect("washingHandScript.cuttedNailCount 5")

    v.say("The shiner polishes the five nails until their bars are empty.")
    v.tap("shinner_tool")
    v.wait(0.8)
    rub(v, "shinner", L.SHINER_COLLIDER, L.SHINER_AT, [0, 1, 2, 3, 4])
    v.wait(1.2)

    v.say("On to the washing half, behind the loading screen.")
    v.tap("nextBtn")
    v.wait(4.0)
    v.expect("washingHandScene.active true")

    v.say("The soap foams the whole hand.")
    v.tap("soap_tool")
    v.wait(0.8)
    route, _ = L.soap_plan(L.foam_positions())
    v.down("soap")
    for x, y, sec in route.moves:
        v.move(x, y, sec * SOAP_SLOWER)
    v.up()
    v.expect("shower_tool.button true")

    v.say("The shower rinses the foam away, wandering over the hand.")
    v.tap("shower_tool")
    v.wait(0.8)
    v.down("shower")
    sx, sy = L.SHOWER_AT
    for dx, dy in [(-1.5, -1.2), (-3.0, -2.0), (-1.0, -2.6), (-2.5, -1.4), (-0.5, -0.6)]:
        v.move(sx + dx, sy + dy, 0.6)
    v.up()
    v.expect("dryer_tool.button true")

    v.say("The dryer, held over the hand for more than three seconds.")
    v.tap("dryer_tool")
    v.wait(0.6)
    v.down("dryer")
    dx, dy = L.DRYER_AT
    for mx, my in [(-2.0, 0.6), (-3.0, 1.2), (-2.2, 1.8), (-3.2, 1.0), (-2.0, 0.6), (-2.8, 1.4)]:
        v.move(dx + mx, dy + my, 0.6)
    v.up()
    v.wait(1.2)
    v.tap("nextBtnScene")
    v.wait(0.4)
    v.expect("scene LoadingScene")


# Per nail: the colour, and the item taken from each panel (animal, pattern, expression,
# sticker, diamond, tattoo), then the jewel. 0: nothing from that panel.
NAILS = [
    (1, [2, 1, 4, 6, 2, 0], 2),
    (5, [5, 3, 0, 1, 0, 2], 0),
    (3, [0, 6, 1, 0, 4, 0], 3),
    (8, [3, 0, 2, 5, 0, 5], 0),
    (6, [1, 2, 0, 3, 6, 0], 4),
]
PANELS = ["animalBtn", "patternBtn", "expressionBtn", "stickerBtn", "diamondBtn", "tattooBtn"]
# Items that wait for a rewarded video: the tap plays it (the test viewer closes it after a
# second), and a tap while it is on screen would land on the video.
LOCKED = {"animalBtn_6", "stickerBtn_6", "diamondBtn_6"}
VIDEO_WAIT = 1.5


def paint(v):
    """Strokes over the zoomed nail (it sits at about 0, 1.4), top to bottom."""
    y = 2.0
    v.down(f"-0.75 {num(y)}")
    left = True
    while y > 0.6:
        v.move(0.75 if left else -0.75, y, 0.45)
        left = not left
        y -= 0.22
        v.move(0.75 if not left else -0.75, y, 0.08)
    v.up()


def decoration(v):
    v.say("The decoration scene: five nails, each painted and decorated panel by panel.")
    v.wait(5.1)
    v.expect("scene decorationScene")
    v.wait(2.4)
    for k, (colour, items, jewel) in enumerate(NAILS, start=1):
        v.say(f"Nail {k}.")
        v.tap(f"nail_{k}")
        v.wait(1.2)
        v.tap("thickBtnBtn")
        v.wait(1.2)
        v.tap(f"color_{colour}")
        v.wait(0.4)
        paint(v)
        for panel, item in zip(PANELS, items):
            v.tap("nextBtn", pause=0.6)
            v.wait(2.0)
            if item:
                v.tap(f"{panel}_{item}")
                if f"{panel}_{item}" in LOCKED:
                    v.wait(VIDEO_WAIT)
        if jewel:
            v.tap(f"jewelBtn_{jewel}")
        v.wait(0.4)
        v.tap("nextBtn")
        v.wait(2.0)
        v.expect(f"decorationSceneScript.count {k}")

    v.say("A new background, the photo, and home to the title.")
    v.wait(1.2)
    v.tap("bgBtn")  # the backgrounds wait for a rewarded video: this press plays it
    v.wait(VIDEO_WAIT)
    v.tap("bgBtn")
    v.tap("bgBtn")
    v.wait(0.5)
    v.tap("cameraBtn")
    v.wait(2.0)
    v.tap("homeBtn", pause=1.0)
    v.wait(0.5)
    v.expect("scene LoadingScene")
    v.wait(5.1)
    v.expect("scene mainScene")
    v.wait(3.0)


def visit():
    v = Visit()
    title_and_selection(v)
    washing(v)
    decoration(v)
    return v


def main():
    text = visit().text()
    if "--check" in sys.argv[1:]:
        if OUT.read_text() != text:
            print(f"{OUT.relative_to(ROOT)} differs from what make_visit.py writes", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
