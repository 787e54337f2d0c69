#!/usr/bin/env python3
"""What the program loads. A headless run (a whole visit) loads no windowing, drawing or
sound library. With --desktop (a build with the front end) a run that draws, a picture
offscreen, is seen to load them: the check is known to see such a library when it is there.

    loaded_libraries.py PROGRAM SCRIPT SCENES [--desktop]

The dynamic loader says what it loads (LD_DEBUG=libs): every library it looks for and every
object whose initialisers it runs, those of dlopen() included.
"""
import os
import re
import subprocess
import sys
import tempfile

# Windowing, drawing, fonts and sound: the desktop front end's libraries and what they bring.
DESKTOP = re.compile(r"^lib(SDL2|rsvg|cairo|pango|harfbuzz|freetype|fontconfig|png|jpeg|tiff|webp|gdk_pixbuf|"
                     r"GL|EGL|GLX|GLdispatch|gbm|drm|X11|Xext|xcb|wayland|asound|pulse|pipewire|sndfile|"
                     r"ogg|vorbis|opus|FLAC|mpg123|modplug|fluidsynth)\b")
LOADED = [re.compile(r"^\s*\d+:\s+find library=(\S+) \["), re.compile(r"^\s*\d+:\s+calling init: (\S+)")]


def loaded_libraries(cmd, work):
    """The exit code and the file names of every library the loader looked for or started."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    runtime = os.path.join(work, "xdg-run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env.update(LD_DEBUG="libs", SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=runtime,
               XDG_CACHE_HOME=os.path.join(work, "cache"))
    r = subprocess.run(cmd, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                       errors="replace", timeout=300)
    names = set()
    for line in r.stderr.splitlines():
        for pattern in LOADED:
            if m := pattern.match(line):
                names.add(os.path.basename(m.group(1)))
    return r.returncode, names, r.stderr


def main():
    program, script, scenes = sys.argv[1:4]
    with_desktop = "--desktop" in sys.argv[4:]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        rc, names, err = loaded_libraries(
            [program, "--headless", "--script", script, "--scenes", scenes, "--store", ":memory:"], work)
        if rc != 0:
            problems.append(f"the headless run exited with {rc}:\n{err[-3000:]}")
        if not any(n.startswith("libc.so") for n in names):
            problems.append("the loader's report names no libc: LD_DEBUG=libs said nothing usable")
        if drawing := sorted(n for n in names if DESKTOP.match(n)):
            problems.append("the headless run loads " + ", ".join(drawing))
        print("headless:", ", ".join(sorted(names)))

        if with_desktop:
            rc, names, err = loaded_libraries(
                [program, "--screenshot", os.path.join(work, "title.png"), "--at", "0.5", "--store", ":memory:"], work)
            if rc != 0:
                problems.append(f"the run that draws a picture exited with {rc}:\n{err[-3000:]}")
            if not any(n.startswith("libSDL2-2.0") for n in names):
                problems.append("the run that draws a picture is not seen to load SDL: " + ", ".join(sorted(names)))
            print("drawing a picture:", ", ".join(sorted(names)))
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
