#!/usr/bin/env python3
"""Writes the washing scene's scenario scripts, tests/scenarios/washing_*.txt.

The road script plays the whole scene with pointer actions only: it presses the buttons
and drags the tools over the spots along routes planned on the scene's own geometry
(washing_layout), so that each rub enters exactly the spot it means to and the checks can
name exact values. Frame counts are kept here so that the timing checks land on the
frame where a step happens (1/60 s frames).

    python3 tools/scenes/washing_scenarios.py           # writes the scripts
    python3 tools/scenes/washing_scenarios.py --check   # writes nothing; exits 1 if a committed one differs
    python3 tools/scenes/washing_scenarios.py --shots DIR  # screenshot scripts for the window:
        # the road up to a point, then `screenshot DIR/NAME.png` (cleaning, loading, foam)
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import washing_layout as L  # noqa: E402
from generated import write_or_check  # noqa: E402

OUT = L.ROOT / "tests" / "scenarios"


def num(v):
    s = f"{v:.4f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def q(name):
    return f'"{name}"' if " " in name else name


class Script:
    def __init__(self, header):
        self.lines = [f"# {h}" if h else "#" for h in header]
        self.frame = 0      # frames run since the start of the script
        self.marks = {}
        self.shots = []

    def say(self, *comment):
        self.lines.append("")
        self.lines += [f"# {c}" for c in comment]

    def raw(self, text):
        self.lines.append(text)

    def expect(self, what, value):
        self.lines.append(f"expect {what} {value}")

    def shot(self, name):
        """A place where a screenshot script (--shots) stops and takes a picture."""
        self.shots.append((name, len(self.lines)))

    def mark(self, name):
        self.marks[name] = self.frame

    def at(self, mark, frames):
        """Runs frames until `frames` frames have passed since `mark`."""
        n = self.marks[mark] + frames - self.frame
        assert n >= 0, f"already {-n} frames past {mark}+{frames}"
        if n:
            self.raw(f"wait frames {n}")
            self.frame += n

    def wait(self, frames):
        self.raw(f"wait frames {frames}")
        self.frame += frames

    def press(self, name, mark=None):
        """`mark` names the frame in which the pointer goes down (the press's frame 0)."""
        if mark:
            self.marks[mark] = self.frame + 1
        self.raw(f"press {q(name)}")
        self.frame += 2

    def down(self, name, mark=None):
        if mark:
            self.marks[mark] = self.frame + 1
        self.raw(f"down {q(name)}")
        self.frame += 1

    def up(self):
        self.raw("up")
        self.frame += 1

    def move(self, x, y, seconds):
        self.raw(f"move {num(x)} {num(y)} {num(seconds)}")
        self.frame += L.steps(seconds)

    def move_to(self, name, seconds):
        self.raw(f"move {q(name)} {num(seconds)}")
        self.frame += L.steps(seconds)

    def text(self):
        return "\n".join(self.lines) + "\n"


BARS = ["Image", "Image (1)", "Image (2)", "Image (3)", "Image (4)"]
SPARKLES = ["raiserParticles", "raiserParticles (1)", "raiserParticles (2)", "raiserParticles (3)",
            "raiserParticles (4)"]


def arrive(s, hand):
    s.raw("start LoadingScene")
    s.raw("set LoadingScene.SceneNumber 2")
    s.raw(f"set GameManager.handSelection {hand}")
    s.say("What an earlier visit may have left behind.")
    s.raw("set GameManager.polishSpotCounter 9")
    s.raw("set GameManager.selectedTool 3")
    s.raw("set GameManager.dryerFlag true")
    s.say("The loading pass (number 2) fills its bar for five seconds, then loads the washing scene.")
    s.raw('wait 5.02')
    s.frame += 301
    s.raw("wait frames 1")
    s.frame += 1
    s.expect("scene", "handWashingScene")
    s.raw('expect log ".....................Loading The Desired Scene....................."')


def road():
    s = Script([
        "The whole washing scene, played with the pointer: the cotton soaked in remover rubs the",
        "old polish off the five nails, the cutter cuts them, the shiner empties the five shine",
        "bars; behind the in-scene loading screen the soap foams the hand, the shower rinses it",
        "and the dryer dries it; the next button asks for the decoration scene.",
        "Written by tools/scenes/washing_scenarios.py from the scene's geometry: every rub enters",
        "the spot it aims at exactly once, so the alphas and bars can be checked exactly.",
    ])
    arrive(s, 2)
    s.say("Arrival: the counters are cleared and both halves show hand 2.")
    s.expect("GameManager.polishSpotCounter", 0)
    s.expect("GameManager.selectedTool", 0)
    s.expect("GameManager.dryerFlag", "false")
    s.expect("cleaningHand.sprite", L.HANDS[1])
    s.expect("washingHand.sprite", L.HANDS[1])
    s.expect("Camera.aspect", 1.5)
    s.expect("cleaningHandScene.active", "true")
    s.expect("washingHandScene.active", "false")
    s.expect("virtualLoadingScene.active", "false")
    for name, on in [("nailSpirit", "true"), ("nailCutter", "false"), ("shinner_tool", "false"),
                     ("soap_tool", "false"), ("shower_tool", "false"), ("dryer_tool", "false")]:
        s.expect(f"{name}.button", on)
    for k in range(5):
        s.expect(f"spot_{k + 1}.alpha", 1)
        s.expect(f"{q(BARS[k])}.renderer", "false")
    s.raw('expect nolog ~"handWashingScene:"')
    s.say("Only the remover's button works yet.")
    s.press("nailCutter")
    s.expect("GameManager.selectedTool", 0)
    s.wait(40)
    s.expect("nailCutterHandle.x", 9.6)

    # ------------------------------------------------------------ remover
    s.say("Step 1, the remover (frame 0 is the press). The pad slides in, the bottle tilts at",
          "0.7 s, pours from 1.7 s: the soaked pad's alpha rises by 0.05 every 0.05 s.")
    s.press("nailSpirit", mark="spirit")
    s.expect("GameManager.selectedTool", 1)
    s.expect("nailSpirit.button", "false")
    s.expect("nailSpirit.renderer", "false")
    s.expect("Hit_03.playing", "true")
    s.expect("clickSound.playing", "true")
    s.at("spirit", 31)
    s.expect("cotton.x", num(0.15))
    s.expect("nailRemover.x", num(1.36))
    s.at("spirit", 101)
    s.expect("spiritParticles.playing", "false")
    s.at("spirit", 102)
    s.expect("spiritParticles.playing", "true")
    s.expect("spiritSound.playing", "true")
    s.expect("nailRemover.rz", num(68.87))
    s.at("spirit", 132)
    s.expect("spirit_cotton.alpha", 0.5)
    s.at("spirit", 159)
    s.expect("spirit_cotton.alpha", 0.95)
    s.say("Twenty steps: the twenty-first sum passes 1, so the pad stays at 0.95.")
    s.at("spirit", 170)
    s.expect("spirit_cotton.alpha", 0.95)
    s.expect("cotton.renderer", "false")
    s.expect("spiritParticles.playing", "false")
    s.say("Before 3.7 s the soaked pad cannot be dragged.")
    s.at("spirit", 200)
    s.down("spirit_cotton")
    s.move(L.COTTON_AT[0] + 1, L.COTTON_AT[1] - 1, 0.1)
    s.expect("spirit_cotton.x", num(L.COTTON_AT[0]))
    s.expect("spirit_cotton.y", num(L.COTTON_AT[1]))
    s.up()
    s.at("spirit", 221)
    s.expect("nailRemover.x", num(1.36))
    s.at("spirit", 223)
    s.expect("nailSpirit.renderer", "false")

    # ------------------------------------------------------------ cotton on the nails
    def after_cotton(k, cleared):
        s.expect(f"spot_{k + 1}.alpha", 0)
        if cleared < 5:
            s.expect("GameManager.polishSpotCounter", cleared)
            s.expect("GameManager.selectedTool", 1)

    s.at("spirit", 258)
    s.expect("nailRemover.x", num(7.36))
    s.expect("nailSpirit.renderer", "true")
    s.expect("nailSpirit.button", "false")
    s.expect("particleSound.playing", "true")
    s.say("From 3.7 s the pad follows the pointer. Ten entries clear a nail (0.1 each); the",
          "nails go pinky first, so the spot count grows 1, 2, 3, 4 and the thumb completes it.")
    s.down("spirit_cotton")
    route, per_nail = L.rub_plan(L.COTTON_COLLIDER, L.COTTON_AT, [4])
    entries = per_nail[0][1]
    for i, (x, y, sec) in enumerate(route.moves):
        s.move(x, y, sec)
        if i == entries[8] + 1:
            s.expect("spot_5.alpha", 0.1)
            s.expect("GameManager.polishSpotCounter", 0)
    after_cotton(4, 1)
    s.say("Letting go puts the pad back where it was taken; take it again.")
    s.up()
    s.expect("spirit_cotton.x", num(L.COTTON_AT[0]))
    s.expect("spirit_cotton.y", num(L.COTTON_AT[1]))
    s.expect("GameManager.is_old_position", f"[{num(L.COTTON_AT[0])}, {num(L.COTTON_AT[1])}, 0]")
    s.down("spirit_cotton")
    route, per_nail = L.rub_plan(L.COTTON_COLLIDER, L.COTTON_AT, [3, 2, 1, 0])
    ends = {entries[-1] + 1: k for k, entries in per_nail}
    for i, (x, y, sec) in enumerate(route.moves):
        s.move(x, y, sec)
        if i in ends:
            after_cotton(ends[i], 5 - ends[i])
            if ends[i] == 3:
                s.shot("washing_cleaning")
    s.say("The thumb made five: the remover's step is complete.")
    s.expect("GameManager.selectedTool", 0)
    s.expect("GameManager.polishSpotCounter", 0)
    s.expect("nailCutter.button", "true")
    s.expect("afterSpirit_P.playing", "true")
    for k in range(5):
        s.expect(f"spot_{k + 1}.collider", "false")
    s.up()
    s.wait(31)
    s.expect("spirit_cotton.x", num(7.36))
    s.say("The remover's button is only a picture now.")
    s.press("nailSpirit")
    s.expect("GameManager.selectedTool", 0)

    # ------------------------------------------------------------ cutter
    s.say("Step 2, the cutter: it moves onto the thumb over 0.5 s.")
    s.press("nailCutter", mark="cutter")
    s.expect("GameManager.selectedTool", 4)
    s.expect("nailCutter.button", "false")
    s.expect("nailCutter.renderer", "false")
    s.expect(f"{q('Hit_03 (3)')}.playing", "true")
    s.at("cutter", 31)
    s.expect("nailCutterHandle.x", num(L.CUTTER_STATIONS[0][0]))
    s.expect("nailCutterHandle.y", num(L.CUTTER_STATIONS[0][1]))
    s.say("Step 3, five presses. Each one: the cutter blinks out, cuts at 0.5 s, moves on from",
          "1.0 s to 2.0 s, and takes presses again from 2.1 s; a press while it moves does nothing.")
    for n in range(5):
        mark = f"cut{n}"
        s.press("nailCutterHandle", mark=mark)
        s.expect("nailCutterHandle.renderer", "false")
        s.expect("nailCutterHandle.button", "false")
        s.expect("starParticles.playing", "true")
        s.at(mark, 30)
        s.expect("nailCutterHandle.renderer", "true")
        s.expect("nailCutterSound.playing", "true")
        s.expect("nailParticels.playing", "true")
        s.expect("washingHandScript.cuttedNailCount", n)
        if n < 4:
            s.at(mark, 90)
            s.expect("washingHandScript.cuttedNailCount", n + 1)
            s.press("nailCutterHandle")
            s.expect("nailCutterHandle.renderer", "true")
            s.at(mark, 121)
            s.expect("nailCutterHandle.x", num(L.CUTTER_STATIONS[n + 1][0]))
            s.expect("nailCutterHandle.y", num(L.CUTTER_STATIONS[n + 1][1]))
            s.expect("washingHandScript.cuttedNailCount", n + 1)
            s.expect("nailCutterHandle.button", "false")
            s.at(mark, 126)
            s.expect("nailCutterHandle.button", "true")
        else:
            s.say("The fifth cut sends the cutter away, unlocks the shiner and gives the nails",
                  "their colliders back for it.")
            s.expect("shinner_tool.button", "false")
            s.at(mark, 60)
            s.expect("shinner_tool.button", "true")
            s.expect("callout_5.playing", "true")
            s.expect("particleSound.playing", "true")
            for k in range(5):
                s.expect(f"spot_{k + 1}.collider", "true")
            s.expect("washingHandScript.cuttedNailCount", 4)
            s.at(mark, 96)
            s.expect("nailCutterHandle.x", num(8.7))
            s.expect("nailCutter.renderer", "true")
            s.expect("nailCutter.button", "false")
            s.expect("washingHandScript.cuttedNailCount", 5)

    # ------------------------------------------------------------ shiner
    s.say("Step 4, the shiner: draggable at once while it slides in; the bars show at 0.6 s.")
    s.press("shinner_tool", mark="shiner")
    s.expect("GameManager.selectedTool", 5)
    s.at("shiner", 35)
    s.expect("Image.renderer", "false")
    s.at("shiner", 36)
    for k in range(5):
        s.expect(f"{q(BARS[k])}.renderer", "true")
        s.expect(f"{q(BARS[k])}.fill", 1)
    s.expect("shinner.x", num(L.SHINER_AT[0]))
    route, per_nail = L.rub_plan(L.SHINER_COLLIDER, L.SHINER_AT, [0, 1, 2, 3, 4])
    s.say("Ten entries empty a bar; each entry sparkles on its nail, each leave stops the sparkle.")
    s.down("shinner")
    checks = {}
    for k, entries in per_nail:
        checks.setdefault(entries[0], []).append(
            [(f"{q(SPARKLES[k])}.playing", "true"), (f"{q(BARS[k])}.fill", 0.9)])
        checks.setdefault(entries[0] + 1, []).append([(f"{q(sp)}.playing", "false") for sp in SPARKLES])
        checks.setdefault(entries[8], []).append([(f"{q(BARS[k])}.fill", 0.1)])
        if k < 4:
            checks.setdefault(entries[9], []).append([(f"{q(BARS[k])}.fill", 0), ("GameManager.selectedTool", 5)])
    for i, (x, y, sec) in enumerate(route.moves):
        s.move(x, y, sec)
        for group in checks.get(i, []):
            for what, value in group:
                s.expect(what, value)
    s.say("All five bars empty: the last one is switched off and refilled, the others stay at 0.")
    s.expect(f"{q(BARS[4])}.renderer", "false")
    s.expect(f"{q(BARS[4])}.fill", 1)
    for k in range(4):
        s.expect(f"{q(BARS[k])}.renderer", "true")
        s.expect(f"{q(BARS[k])}.fill", 0)
    s.expect("GameManager.selectedTool", 5)
    s.expect("afterShower_P.playing", "true")
    s.expect("shinner_tool.renderer", "true")
    s.expect("shinner_tool.button", "false")
    s.up()
    s.wait(61)
    s.expect("shinner.x", num(10.18))
    s.expect("nextBtn.x", num(3.77))

    # ------------------------------------------------------------ loading screen
    s.say("Step 5, the next button: the loading screen covers the switch for 3.8 s.")
    s.press("nextBtn", mark="switch")
    s.expect("nextBtn.active", "false")
    s.expect("virtualLoadingScene.active", "true")
    s.expect("Animator.enabled", "true")
    s.at("switch", 90)
    s.shot("washing_loading")
    s.at("switch", 227)
    s.expect("cleaningHandScene.active", "true")
    s.expect("washingHandScene.active", "false")
    s.expect("soap_tool.button", "false")
    s.at("switch", 228)
    s.expect("virtualLoadingScene.active", "false")
    s.expect("Animator.enabled", "false")
    s.expect("cleaningHandScene.active", "false")
    s.expect("washingHandScene.active", "true")
    s.expect("soap_tool.button", "true")
    s.expect("dirt.alpha", 1)

    # ------------------------------------------------------------ soap
    positions = L.foam_positions()
    route, order = L.soap_plan(positions)
    s.say("Step 6, the soap: its count is logged every frame from the press; it can be",
          "dragged from 0.7 s. Each entry adds 0.1 of foam; five make a spot foamy.")
    s.press("soap_tool", mark="soap")
    s.expect("GameManager.selectedTool", 2)
    s.raw('expect log "Value: 0"')
    s.at("soap", 35)
    s.down("soap")
    s.move(L.SOAP_AT[0] - 1, L.SOAP_AT[1], 0.1)
    s.expect("soap.x", num(L.SOAP_AT[0]))
    s.up()
    s.at("soap", 43)
    s.down("soap")
    s.expect("soapSound.playing", "true")
    s.expect("soaping_P.playing", "true")
    s.expect("foam_1.collider", "true")
    s.say(f"{len(route.moves) - 2} strokes across the hand. The spots are tagged in the order in which",
          "these strokes finish them, so the count reads 0 until the last one foams and then 68.")
    for i, (x, y, sec) in enumerate(route.moves):
        if i == len(route.moves) * 2 // 3:
            s.shot("washing_foam")
        if i == len(route.moves) - 1:
            s.raw('expect log "Value: 0"')
            s.expect("GameManager.selectedTool", 2)
        s.move(x, y, sec)
    s.raw('expect log "Value: 68"')
    s.expect("GameManager.selectedTool", 0)
    s.expect("GameManager.polishSpotCounter", 0)
    s.expect("soapSound.playing", "false")
    s.expect("soap_P.playing", "true")
    s.expect("soaping_P.playing", "false")
    s.expect("shower_tool.button", "true")
    s.expect("soap_tool.renderer", "true")
    s.expect("soap_tool.button", "false")
    s.expect("callout_2.playing", "true")
    s.up()
    s.wait(31)
    s.expect("soap.x", num(7.36))

    # ------------------------------------------------------------ shower
    s.say("Step 7, the shower: every drag frame takes 0.01 from each foam spot and 0.1 from the",
          "dirt for each of the 68 spots, wherever the shower is.")
    s.press("shower_tool", mark="shower")
    s.expect("GameManager.selectedTool", 3)
    s.at("shower", 43)
    s.down("shower")
    s.expect("waterShower.playing", "true")
    s.expect("shower_particl.playing", "true")
    s.move(L.SHOWER_AT[0] - 0.1, L.SHOWER_AT[1], 0.01)
    s.expect("dirt.alpha", num(1 - 6.8))
    s.move(L.SHOWER_AT[0] - 2, L.SHOWER_AT[1] - 2, 1.0)
    s.expect("GameManager.selectedTool", 3)
    s.move(L.SHOWER_AT[0] - 0.5, L.SHOWER_AT[1] - 1, 1.2)
    s.say("Every spot is clear: the rinse count made 68.")
    s.raw('expect log ~"Value: "')
    s.expect("GameManager.selectedTool", 0)
    s.expect("GameManager.polishSpotCounter", 0)
    s.expect("foam_1.collider", "false")
    s.expect("waterShower.playing", "false")
    s.expect("shower_particl.playing", "false")
    s.expect("afterShower_P.playing", "true")
    s.expect("shower_tool.renderer", "true")
    s.expect("shower_tool.button", "false")
    s.expect("dryer_tool.button", "true")
    s.up()
    s.wait(31)
    s.expect("shower.x", num(13.18))

    # ------------------------------------------------------------ dryer
    s.say("Step 8, the dryer: a release before 3 s only stops it; the next release after 3 s",
          "completes the drying, however short the press.")
    s.press("dryer_tool")
    s.expect("GameManager.selectedTool", 6)
    s.wait(31)
    s.expect("dryer.x", num(L.DRYER_AT[0]))
    s.down("dryer", mark="dry")
    s.expect("dryingSound.playing", "true")
    s.expect("dryerAir.playing", "true")
    s.move(L.DRYER_AT[0] - 2, L.DRYER_AT[1] + 0.5, 0.5)
    s.expect("dryer.x", num(L.DRYER_AT[0] - 2))
    s.at("dry", 60)
    s.up()
    s.expect("dryer.x", num(L.DRYER_AT[0]))
    s.expect("dryer.y", num(L.DRYER_AT[1]))
    s.expect("dryingSound.playing", "false")
    s.expect("dryerAir.playing", "false")
    s.expect("GameManager.dryerFlag", "false")
    s.at("dry", 179)
    s.expect("GameManager.dryerFlag", "false")
    s.at("dry", 180)
    s.expect("GameManager.dryerFlag", "true")
    s.expect("afterDryer_P.playing", "false")
    s.down("dryer")
    s.up()
    s.expect("GameManager.dryerFlag", "false")
    s.expect("afterDryer_P.playing", "true")
    s.wait(60)
    s.expect("dryer.x", num(-14.34))
    s.expect("nextBtnScene.x", num(3.77))

    # ------------------------------------------------------------ leaving
    s.say("Step 9, the next button: the click at once, the request 0.3 s later with number 3.")
    s.press("nextBtnScene", mark="leave")
    s.expect("clickSound.playing", "true")
    s.at("leave", 17)
    s.expect("LoadingScene.SceneNumber", 2)
    s.at("leave", 18)
    s.expect("LoadingScene.SceneNumber", 3)
    s.expect("scene", "handWashingScene")
    s.wait(1)
    s.expect("scene", "LoadingScene")
    s.raw('expect nolog ~"handWashingScene:"')
    s.raw('expect nolog ~"washingHandScript"')
    s.say("The loading pass (number 3) shows the interstitial on its way to the decoration scene.")
    s.raw("wait 5.1")
    s.raw('expect log ".....................Kelno Interstitial Showed....................."')
    s.raw('expect log ".....................Loading The Desired Scene....................."')
    s.expect("scene", "decorationScene")
    return s


def arrival():
    s = Script([
        "Arriving with no valid hand stored: the hand pictures fall back to hand 1 with an",
        "error line for each list, and nothing indexes outside the lists.",
    ])
    arrive(s, 0)
    s.raw('expect log "washingHandScript.handsSelection_Washing: handSelection 0 is not a hand (1 to 4); using hand 1"')
    s.raw('expect log "washingHandScript.handsSelection_Cleaning: handSelection 0 is not a hand (1 to 4); using hand 1"')
    s.expect("cleaningHand.sprite", L.HANDS[0])
    s.expect("washingHand.sprite", L.HANDS[0])
    s.expect("GameManager.polishSpotCounter", 0)
    s.expect("GameManager.selectedTool", 0)
    s.expect("GameManager.dryerFlag", "false")
    s.say("The scene goes on as usual.")
    s.press("nailSpirit")
    s.expect("GameManager.selectedTool", 1)
    return s


def reach():
    s = Script([
        "Tools a child takes before they are at rest: a finger already down on the soaked pad",
        "when the pad becomes draggable, and the shiner taken over the cupboard while it",
        "slides in. Whatever happens, a tool let go ends where the child can see and reach it.",
        "Written by tools/scenes/washing_scenarios.py.",
    ])
    arrive(s, 1)

    s.say("The remover soaks the pad; a finger goes down on it at 3.3 s, before it can be",
          "dragged, and stays down while the pad becomes draggable at about 3.7 s.")
    s.press("nailSpirit", mark="spirit")
    s.at("spirit", 200)
    s.down("spirit_cotton")
    s.at("spirit", 240)
    s.say("That gesture is not the pad's: it does not follow, and the release leaves it be.")
    s.move(L.COTTON_AT[0] + 1, L.COTTON_AT[1] - 1, 0.2)
    s.expect("spirit_cotton.x", num(L.COTTON_AT[0]))
    s.expect("spirit_cotton.y", num(L.COTTON_AT[1]))
    s.up()
    s.expect("spirit_cotton.x", num(L.COTTON_AT[0]))
    s.expect("spirit_cotton.y", num(L.COTTON_AT[1]))
    s.say("Pressed again, it follows the finger and goes back when let go.")
    s.down("spirit_cotton")
    s.move(L.COTTON_AT[0] + 1, L.COTTON_AT[1] - 1, 0.1)
    s.expect("spirit_cotton.x", num(L.COTTON_AT[0] + 1))
    s.up()
    s.expect("spirit_cotton.x", num(L.COTTON_AT[0]))

    s.say("The shiner's sequence, as its button runs it: it slides in over the cupboard (every",
          "tool is drawn over it) in 0.5 s and can be taken at once.")
    start_x = 9.6 + 0.4
    s.raw("call washingHandScript.toolKitFun 5")
    s.mark("shiner")
    frames = next(k for k in range(1, 31) if start_x + (L.SHINER_AT[0] - start_x) * k / 30 < 7.1)
    x = start_x + (L.SHINER_AT[0] - start_x) * frames / 30
    assert 6.6 < x < 7.5, "the shiner is not over the cupboard's strip"
    s.at("shiner", frames)
    s.expect("shinner.x", num(x))
    s.say("Taken there, over the cupboard's strip (x 6.6 to 7.5), it follows the finger once",
          "its slide is over.")
    s.down("shinner")
    s.move(2, 0, 0.8)
    s.expect("shinner.x", 2)
    s.expect("shinner.y", 0)
    s.say("Let go, it goes back to where it was taken: in view, over the cupboard.")
    s.up()
    s.shot("washing_shiner_let_go")
    s.expect("shinner.x", num(x))
    s.expect("shinner.y", num(L.SHINER_AT[1]))
    s.say("Its sequence again brings it to where it rests.")
    s.raw("call washingHandScript.toolKitFun 5")
    s.raw("wait 0.6")
    s.say("Taken where it rests, it goes back there.")
    s.down("shinner")
    s.move(-2, -1, 0.3)
    s.up()
    s.expect("shinner.x", num(L.SHINER_AT[0]))
    s.expect("shinner.y", num(L.SHINER_AT[1]))
    s.raw('expect nolog ~"handWashingScene:"')
    return s


def rub_each_nail(s, tool_size, start, left_on, emptied=range(5)):
    """Rubs every nail a finger's width back and forth; `left_on(k)` names what nail k's
    last stroke takes from 0.1 to 0 (checked to reach 0 on the nails of `emptied`)."""
    route, per_nail = L.finger_rubs(tool_size, start, [0, 1, 2, 3, 4])
    last = {entries[-1]: k for k, entries in per_nail}
    for i, (x, y, sec) in enumerate(route.moves):
        k = last.get(i)
        if k is not None:
            s.expect(left_on(k), num(0.1))
        s.move(x, y, sec)
        if k in emptied:
            s.expect(left_on(k), 0)


def finger_rubs(hand):
    """The remover's and the shiner's steps rubbed the way a child rubs: back and forth
    across each nail's middle, a finger's width either side."""
    s = Script([
        f"Hand {hand}: the soaked pad and the shiner rubbed back and forth across each nail's middle,",
        f"+-{num(L.FINGER_STROKE)} world units (+-40 px), {num(L.FINGER_PASS_SECONDS)} s a stroke: every stroke enters the",
        "nail's spot once, so ten strokes (two seconds) clear a nail or empty its shine bar.",
        "Written by tools/scenes/washing_scenarios.py from the scene's geometry.",
    ])
    arrive(s, hand)
    s.expect("cleaningHand.sprite", L.HANDS[hand - 1])
    s.say("The remover soaks the pad; it can be taken from 3.7 s.")
    s.press("nailSpirit", mark="spirit")
    s.at("spirit", 258)
    s.down("spirit_cotton")
    rub_each_nail(s, L.COTTON_COLLIDER, L.COTTON_AT, lambda k: f"spot_{k + 1}.alpha")
    s.say("Every nail is clear: the remover's step is complete and the cutter's button answers.")
    s.expect("GameManager.selectedTool", 0)
    s.expect("nailCutter.button", "true")
    s.up()
    s.say("The cutter: five presses, one a nail.")
    s.press("nailCutter", mark="cutter")
    s.at("cutter", 31)
    for n in range(5):
        s.press("nailCutterHandle", mark=f"cut{n}")
        s.at(f"cut{n}", 126 if n < 4 else 96)
    s.expect("washingHandScript.cuttedNailCount", 5)
    s.say("The shiner, the same strokes: each one takes a tenth off the nail's bar.")
    s.press("shinner_tool", mark="shiner")
    s.at("shiner", 36)
    s.down("shinner")
    # The last bar is refilled (and hidden) as it empties.
    rub_each_nail(s, L.SHINER_COLLIDER, L.SHINER_AT, lambda k: f"{q(BARS[k])}.fill", emptied=range(4))
    s.say("The fifth bar emptied the last: the shiner's step is complete and next comes in.")
    s.expect("afterShower_P.playing", "true")
    s.expect("shinner_tool.renderer", "true")
    s.up()
    s.wait(61)
    s.expect("nextBtn.x", num(3.77))
    s.raw('expect nolog ~"handWashingScene:"')
    return s


HINT_WAIT_FRAMES = 240   # the pointing hand's 4 s without a touch
TOOL_BUTTONS = ["nailSpirit", "nailCutter", "shinner_tool", "soap_tool", "shower_tool", "dryer_tool"]


def marked_shot(s, name):
    """A shot point that tools/scenario_shots.py finds in the script itself, too."""
    s.shot(name)
    s.raw(f"# shot: {name}")


def hint_after_wait(s, since, showing, points_at):
    """Nothing until 4 s after the frame `since` (the last touch), then the hand."""
    s.at(since, HINT_WAIT_FRAMES - 2)
    s.expect("pointingHint.renderer", "false")
    s.at(since, HINT_WAIT_FRAMES + 2)
    s.expect("pointingHint.renderer", "true")
    s.expect("PointingHint.showing", showing)
    s.expect("PointingHint.pointsAt", q(points_at) if points_at else '""')
    s.wait(30)
    s.expect("pointingHint.alpha", 1)


def tool_row(s, current, done):
    """The tray's buttons: done ones dimmed and ticked, the current one glowing, the rest dimmed."""
    for name in TOOL_BUTTONS:
        if name == current:
            s.expect(f"{name}.alpha", 1)
            s.expect(f"{name}Glow.active", "true")
        elif name in done:
            s.expect(f"{name}.alpha", 0.5)
            s.expect(f"{name}Done.active", "true")
        elif s.half_of(name) == s.half:
            s.expect(f"{name}.alpha", 0.5)
            s.expect(f"{name}Glow.active", "false")
            s.expect(f"{name}Done.active", "false")


def hints():
    """The pointing hand on every step of the washing scene, and the tray's buttons."""
    s = Script([
        "The pointing hand and the tool buttons through the whole washing scene. At every step",
        "the hand shows after 4 s without a touch (not a frame before) and goes at the first",
        "touch; the step's button glows while it answers, the others are dimmed, done ones ticked.",
        "Written by tools/scenes/washing_scenarios.py.",
    ])
    s.half = "cleaning"
    s.half_of = lambda name: "cleaning" if name in TOOL_BUTTONS[:3] else "washing"
    arrive(s, 3)
    s.mark("arrived")
    s.say("The remover's button is the one that answers: it glows; the hand taps it.")
    tool_row(s, "nailSpirit", [])
    hint_after_wait(s, "arrived", "tap", "nailSpirit")
    marked_shot(s, "hint_tap_remover")
    s.press("nailSpirit", mark="spirit")
    s.expect("pointingHint.renderer", "false")
    s.say("The pad can be taken from 3.7 s: the hand drags it over the first nail.")
    hint_after_wait(s, "spirit", "rub", "spirit_cotton")
    marked_shot(s, "hint_rub_pad")
    tool_row(s, None, ["nailSpirit"])
    s.down("spirit_cotton", mark="rubbing")
    s.expect("pointingHint.renderer", "false")
    route, _ = L.finger_rubs(L.COTTON_COLLIDER, L.COTTON_AT, [0, 1, 2, 3, 4])
    for x, y, sec in route.moves:
        s.move(x, y, sec)
    s.expect("pointingHint.renderer", "false")
    s.up()
    s.mark("rubbed")
    s.say("The cutter's button answers now.")
    tool_row(s, "nailCutter", ["nailSpirit"])
    hint_after_wait(s, "rubbed", "tap", "nailCutter")
    s.press("nailCutter", mark="cutter")
    s.say("The cutter stands over the thumb: the hand taps it; it glows between cuts.")
    hint_after_wait(s, "cutter", "tap", "nailCutterHandle")
    marked_shot(s, "hint_tap_cutter")
    for n in range(5):
        s.press("nailCutterHandle", mark=f"cut{n}")
        s.expect("nailCutterHandle.alpha", 0.5)
        s.at(f"cut{n}", 126 if n < 4 else 97)  # the cutter's button is back at 96, its tick a frame later
    tool_row(s, "shinner_tool", ["nailSpirit", "nailCutter"])
    hint_after_wait(s, "cut4", "tap", "shinner_tool")
    s.press("shinner_tool", mark="shiner")
    hint_after_wait(s, "shiner", "rub", "shinner")
    marked_shot(s, "hint_rub_shiner")
    s.down("shinner")
    route, _ = L.finger_rubs(L.SHINER_COLLIDER, L.SHINER_AT, [0, 1, 2, 3, 4])
    for x, y, sec in route.moves:
        s.move(x, y, sec)
    s.up()
    s.mark("shone")
    s.say("All three done; the next button has come in and glows.")
    tool_row(s, None, ["nailSpirit", "nailCutter", "shinner_tool"])
    s.expect("nextBtnGlow.active", "true")
    hint_after_wait(s, "shone", "tap", "nextBtn")
    marked_shot(s, "washing_buttons_done")
    s.press("nextBtn", mark="switch")
    s.half = "washing"
    s.say("Behind the loading screen nothing answers; then the soap's button does.")
    s.at("switch", 200)
    s.expect("pointingHint.renderer", "false")
    s.at("switch", 230)
    tool_row(s, "soap_tool", [])
    hint_after_wait(s, "switch", "tap", "soap_tool")
    s.press("soap_tool", mark="soap")
    s.say("The soap can be taken from 0.7 s: the hand scrubs the hand with it.")
    hint_after_wait(s, "soap", "rub", "soap")
    marked_shot(s, "hint_scrub_soap")
    s.down("soap")
    route, _ = L.soap_plan(L.foam_positions())
    for x, y, sec in route.moves:
        s.move(x, y, sec)
    s.up()
    s.mark("soaped")
    tool_row(s, "shower_tool", ["soap_tool"])
    hint_after_wait(s, "soaped", "tap", "shower_tool")
    marked_shot(s, "washing_buttons_done_glowing_dimmed")
    s.press("shower_tool", mark="shower")
    hint_after_wait(s, "shower", "rub", "shower")
    marked_shot(s, "hint_rinse_shower")
    s.down("shower")
    s.move(L.SHOWER_AT[0] - 2, L.SHOWER_AT[1] - 2, 1.0)
    s.move(L.SHOWER_AT[0] - 0.5, L.SHOWER_AT[1] - 1, 1.2)
    s.up()
    s.mark("rinsed")
    tool_row(s, "dryer_tool", ["soap_tool", "shower_tool"])
    hint_after_wait(s, "rinsed", "tap", "dryer_tool")
    s.press("dryer_tool", mark="dryer")
    s.say("The dryer's button is put away while the dryer is out: no tick on an empty slot.")
    s.expect("dryer_tool.renderer", "false")
    s.expect("dryer_toolDone.active", "false")
    s.say("The dryer: the hand brings it to the hand and holds it there.")
    hint_after_wait(s, "dryer", "hold", "dryer")
    marked_shot(s, "hint_hold_dryer")
    s.down("dryer", mark="drying")
    s.move(L.DRYER_AT[0] - 2, L.DRYER_AT[1] + 0.5, 0.5)
    s.at("drying", 190)
    s.up()
    s.mark("dried")
    s.wait(60)
    s.expect("nextBtnScene.x", num(3.77))
    hint_after_wait(s, "dried", "tap", "nextBtnScene")
    s.raw('expect nolog ~"handWashingScene:"')
    return s


def write_shots(script, folder):
    """Screenshot scripts for the window front end: the road up to each shot point."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for name, end in script.shots:
        lines = script.lines[:end] + [f"screenshot {folder / (name + '.png')}"]
        (folder / f"{name}.txt").write_text("\n".join(lines) + "\n")
        print(f"wrote {folder / name}.txt")


def main():
    if "--shots" in sys.argv:
        for script in (road(), reach(), hints()):
            write_shots(script, sys.argv[sys.argv.index("--shots") + 1])
        return 0
    scripts = {"washing_road.txt": road(), "washing_arrival.txt": arrival(), "washing_tools_in_reach.txt": reach()}
    scripts["washing_hints.txt"] = hints()
    scripts.update({f"washing_finger_rubs_hand{hand}.txt": finger_rubs(hand) for hand in range(1, len(L.HANDS) + 1)})
    return write_or_check({OUT / name: script.text() for name, script in scripts.items()}, "washing_scenarios.py")


if __name__ == "__main__":
    sys.exit(main())
