#!/usr/bin/env python3
"""Makes the screenshot contact sheet: each picture of SHEET made by the game itself
(`nail-salon --script S --screenshot FILE --at SECONDS`, offscreen without a display), then
all of them composed into one labelled picture.

    python3 tools/contact_sheet.py                      # build/debug/nail-salon -> build/contact-sheet.png
    python3 tools/contact_sheet.py --build build/release --out /tmp/sheet.png
    python3 tools/contact_sheet.py --list               # the commands only, one a line

Needs Pillow (Debian's python3-pil, in ./salon packages). A row is a title and its shots;
add a row to SHEET, and a script in tools/contact_sheet/ if none plays to that moment.
A script plays until --at or its end, whichever is first (--at 600: its end).
"""
import argparse
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import scenario_shots

ROOT = pathlib.Path(__file__).resolve().parents[1]
SCRIPTS = pathlib.Path(__file__).resolve().parent / "contact_sheet"
END = 600  # --at past every script's end: the picture is its last frame
WASHING_HINTS = "tests/scenarios/washing_hints.txt"
DECORATION_HINTS = "tests/scenarios/decoration_hints.txt"


def shot(caption, script, at=END):
    return caption, script, at


def scenario_shot(caption, scenario, name):
    """A `# shot: NAME` line of a scenario (tools/scenario_shots.py): the scenario up to it."""
    return caption, (scenario, name), END


def script_path(script, folder):
    """The script file of a shot; a scenario's shot is written into `folder` first."""
    if isinstance(script, str):
        return SCRIPTS / script
    scenario, name = script
    text = dict(scenario_shots.shot_scripts(ROOT / scenario))[name]
    path = pathlib.Path(folder, f"{name}.txt")
    path.write_text(text, encoding="utf-8")
    return path


# (row title, [(caption, script in tools/contact_sheet/, --at SECONDS)]). The panels open
# one after another in nail_all_kinds.txt: each is shot just before the next press.
SHEET = [
    ("A nail with all six kinds and a jewel", [
        shot("animal, pattern, face, sticker, diamond, tattoo", "nail_all_kinds.txt"),
        shot("the bow, on the whole hand as it is chosen", "nail_all_kinds.txt", 23.1),
    ]),
    ("Each panel with its label", [
        shot("colours", "nail_all_kinds.txt", 9.4),
        shot("animals", "nail_all_kinds.txt", 11.5),
        shot("patterns", "nail_all_kinds.txt", 13.55),
        shot("faces", "nail_all_kinds.txt", 15.6),
        shot("stickers", "nail_all_kinds.txt", 17.7),
        shot("diamonds", "nail_all_kinds.txt", 19.8),
        shot("tattoos and jewels", "nail_all_kinds.txt", 21.8),
    ]),
    ("The four hands with their dirt", [
        shot(f"hand {n}", f"hand_{n}.txt") for n in range(1, 5)
    ]),
    ("The washing buttons: done, glowing for the next step, dimmed while they do nothing", [
        scenario_shot("done, glowing, dimmed", WASHING_HINTS, "washing_buttons_done_glowing_dimmed"),
        scenario_shot("all three done", WASHING_HINTS, "washing_buttons_done"),
    ]),
    ("The pointing hand on each washing step", [
        scenario_shot(name.removeprefix("hint_").replace("_", " "), WASHING_HINTS, name)
        for name in ("hint_tap_remover", "hint_rub_pad", "hint_tap_cutter", "hint_rub_shiner",
                     "hint_scrub_soap", "hint_rinse_shower", "hint_hold_dryer")
    ]),
    ("The pointing hand on each decoration step", [
        scenario_shot(name.removeprefix("hint_").replace("_", " "), DECORATION_HINTS, name)
        for name in ("hint_tap_nail", "hint_tap_polish", "hint_tap_colour", "hint_brush_nail",
                     "hint_tap_item", "hint_tap_next", "hint_tap_next_nail")
    ]),
    ("How far along: the stage marks above next", [
        scenario_shot("stage marks", "tests/scenarios/decoration_stage_marks.txt", "stage_marks"),
    ]),
]

THUMB = (400, 267)       # a 1200 x 800 screenshot at a third
PER_ROW = 4              # pictures side by side; a longer row wraps
MARGIN, GAP, CAPTION, TITLE = 24, 16, 30, 44
BACKGROUND, INK, SOFT = (253, 244, 249), (92, 56, 140), (130, 110, 150)
FONTS = ["/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]


def command(game, script, at, out):
    return [str(game), "--script", str(script), "--screenshot", str(out), "--at", f"{at:g}", "--store", ":memory:"]


def take(game, script, at, out, env):
    run = subprocess.run(command(game, script, at, out), env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, timeout=300)
    if run.returncode != 0 or not out.exists():
        sys.exit(f"contact_sheet: {script.name} at {at:g} s failed:\n{run.stderr[-2000:]}")
    return out


def font(size):
    from PIL import ImageFont
    for path in FONTS:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def compose(rows, out):
    """rows: [(title, [(caption, picture path)])] -> one picture at `out`."""
    from PIL import Image, ImageDraw
    width = 2 * MARGIN + PER_ROW * THUMB[0] + (PER_ROW - 1) * GAP
    lines = [(title, [shots[i:i + PER_ROW] for i in range(0, len(shots), PER_ROW)]) for title, shots in rows]
    height = 2 * MARGIN + sum(TITLE + len(strips) * (THUMB[1] + CAPTION + GAP) for _, strips in lines)
    sheet = Image.new("RGB", (width, height), BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    title_font, caption_font = font(30), font(20)
    y = MARGIN
    for title, strips in lines:
        draw.text((MARGIN, y + 4), title, fill=INK, font=title_font)
        y += TITLE
        for strip in strips:
            for k, (caption, picture) in enumerate(strip):
                x = MARGIN + k * (THUMB[0] + GAP)
                with Image.open(picture) as im:
                    sheet.paste(im.convert("RGB").resize(THUMB, Image.LANCZOS), (x, y))
                draw.rectangle([x - 1, y - 1, x + THUMB[0], y + THUMB[1]], outline=SOFT)
                draw.text((x + 2, y + THUMB[1] + 4), caption, fill=INK, font=caption_font)
            y += THUMB[1] + CAPTION + GAP
    sheet.save(out)


def isolated_env(build):
    """The game's caches and stores under the build folder, no sound, as the tests run it."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for key, sub in (("XDG_CACHE_HOME", "xdg-cache"), ("XDG_DATA_HOME", "xdg-data"), ("XDG_RUNTIME_DIR", "xdg-run")):
        path = build / sub
        path.mkdir(parents=True, exist_ok=True)
        if key == "XDG_RUNTIME_DIR":
            path.chmod(0o700)
        env[key] = str(path)
    return env


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/debug", help="the build folder with nail-salon")
    parser.add_argument("--out", default="build/contact-sheet.png")
    parser.add_argument("--list", action="store_true", help="print the screenshot commands and stop")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    build = (ROOT / args.build).resolve()
    game = build / "nail-salon"
    if args.list:
        folder = build / "contact-sheet-scripts"
        folder.mkdir(parents=True, exist_ok=True)
        for title, shots in SHEET:
            for caption, script, at in shots:
                path = script_path(script, folder)
                print(f"# {title}: {caption}")
                print(shlex.join(command(game, path, at, f"{path.stem}-{at:g}.png")))
        return 0
    try:
        import PIL  # noqa: F401
    except ImportError:
        sys.exit("contact_sheet: needs Pillow: Debian's python3-pil (./salon packages), run with Debian's python3")
    if not game.exists():
        sys.exit(f"contact_sheet: no {game} (build it first)")
    env = isolated_env(build)
    with tempfile.TemporaryDirectory() as tmp, ThreadPoolExecutor(max(1, args.jobs)) as pool:
        jobs = []
        for r, (title, shots) in enumerate(SHEET):
            for k, (caption, script, at) in enumerate(shots):
                out = pathlib.Path(tmp, f"{r}-{k}.png")
                jobs.append((r, caption, pool.submit(take, game, script_path(script, tmp), at, out, env)))
        rows = [(title, []) for title, _ in SHEET]
        for r, caption, job in jobs:
            rows[r][1].append((caption, job.result()))
        out = (ROOT / args.out).resolve()
        out.parent.mkdir(parents=True, exist_ok=True)
        compose(rows, out)
    print(f"wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
