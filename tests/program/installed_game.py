#!/usr/bin/env python3
"""The game as a player's machine gets it, run from where it was put.

    installed_game.py install BUILD WORK SCENARIO SCENES [--desktop]
        `cmake --install` into a temporary prefix, which is then moved elsewhere; last,
        with its front end module taken away: headless still plays, a picture is refused
        with a message and exit code 2
    installed_game.py deb BUILD WORK SCENARIO SCENES [--desktop]
        `cpack -G DEB`: the package's control data and files (dpkg-deb -I/-c), its
        dependencies as apt would install them (apt-get --simulate), then its files
        unpacked into a temporary root (dpkg-deb -x)

Either way the installed tree is checked (the program, its data, the menu entry and its
icons, with --desktop the front end module) and the installed program is run there: a
scenario headless; a scene that only the installed data holds, so that it is seen to read
that data and not the source tree's; with --desktop a picture drawn offscreen, which loads
the front end module from the install, and the menu entry's command started as a desktop
starts it, on a display (a private Xvfb) with the install's bin on PATH, for two seconds.
"""
import os
import pathlib
import re
import select
import shlex
import shutil
import struct
import subprocess
import sys

PROBLEMS = []


def problem(text):
    PROBLEMS.append(text)


def run(cmd, cwd, timeout=300, env=None):
    r = subprocess.run([str(c) for c in cmd], cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, errors="replace", timeout=timeout)
    return r.returncode, r.stdout + r.stderr


def game_env(work):
    """No display (pictures are drawn offscreen), no data folder named, the caches in WORK."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SALON_DATA")}
    runtime = work / "xdg-run"
    runtime.mkdir(mode=0o700, exist_ok=True)
    env.update(SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=str(runtime), XDG_CACHE_HOME=str(work / "cache"),
               XDG_DATA_HOME=str(work / "data"))
    return env


def png_size(path):
    head = path.read_bytes()[:24]
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


class Xvfb:
    """A private X server on a free display (None when Xvfb is not installed or does not start)."""

    def __enter__(self):
        self.server, self.display = None, None
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            return self
        out, into = os.pipe()
        self.server = subprocess.Popen([xvfb, "-displayfd", str(into), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                       pass_fds=[into], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(into)
        number = b""
        while not number.endswith(b"\n") and select.select([out], [], [], 30)[0]:
            chunk = os.read(out, 16)
            if not chunk:
                break
            number += chunk
        os.close(out)
        if number.strip().isdigit():
            self.display = ":" + number.strip().decode()
        return self

    def __exit__(self, *exc):
        if self.server:
            self.server.terminate()
            self.server.wait()


def menu_command(prefix):
    """The menu entry's command line, without field codes such as %f."""
    entry = (prefix / "share/applications/nail-salon.desktop").read_text()
    line = re.search(r"^Exec=(.*)$", entry, re.M)
    return [a for a in shlex.split(line.group(1)) if not re.fullmatch(r"%[a-zA-Z]", a)] if line else []


def check_tree(prefix, desktop):
    """The files a desktop looks for, where it looks for them."""
    for f in ["bin/nail-salon", "share/nail-salon/scenes/mainScene.json", "share/nail-salon/config/ads.json",
              "share/nail-salon/assets/sprites/title/hand.svg", "share/nail-salon/autoplay/visit.txt"]:
        if not (prefix / f).is_file():
            problem(f"{f} is not installed")
    if not desktop:
        return
    modules = list(prefix.glob("lib*/**/nail-salon/nail-salon-desktop.so"))
    if len(modules) != 1:
        problem(f"the front end module is not installed once under lib: {modules}")
    entry = prefix / "share/applications/nail-salon.desktop"
    if not entry.is_file():
        problem("share/applications/nail-salon.desktop is not installed")
        return
    keys = dict(re.findall(r"^([A-Za-z]+)=(.*)$", entry.read_text(), re.M))
    if not entry.read_text().startswith("[Desktop Entry]\n") or keys.get("Type") != "Application":
        problem(f"the menu entry is not an application's desktop entry:\n{entry.read_text()}")
    if keys.get("Exec", "").split()[:1] != ["nail-salon"] or not (prefix / "bin/nail-salon").is_file():
        problem(f"the menu entry starts {keys.get('Exec')!r}, not the installed nail-salon")
    icons = sorted(prefix.glob(f"share/icons/hicolor/*/apps/{keys.get('Icon', '?')}.png"))
    if not icons:
        problem(f"no icon {keys.get('Icon')!r} in share/icons/hicolor")
    for icon in icons:
        size = icon.parent.parent.name  # NxN
        if png_size(icon) is None or "x".join(map(str, png_size(icon))) != size:
            problem(f"{icon.relative_to(prefix)} is not a {size} PNG: {png_size(icon)}")


def check_runs(prefix, work, scenario, scenes, desktop):
    program = prefix / "bin/nail-salon"
    env = game_env(work)
    rc, out = run([program, "--headless", "--script", scenario, "--scenes", scenes, "--store", ":memory:"], work, env=env)
    if rc != 0:
        problem(f"the installed game did not play {scenario.name} headless (exit {rc}):\n{out[-3000:]}")

    # A scene that only the installed data has: found only when that data is what is read.
    data = prefix / "share/nail-salon"
    shutil.copy(data / "scenes/mainScene.json", data / "scenes/installedTitle.json")
    rc, out = run([program, "--headless", "--scene", "installedTitle", "--seconds", "0.5", "--store", ":memory:"],
                  work, env=env)
    if rc != 0:
        problem(f"the installed game does not read the installed data (exit {rc}):\n{out[-3000:]}")

    if desktop:
        shot = work / "installed-title.png"
        rc, out = run([program, "--screenshot", shot, "--at", "1", "--store", ":memory:"], work, env=env)
        if rc != 0 or not shot.is_file() or png_size(shot) is None or shot.stat().st_size < 20000:
            problem(f"the installed game drew no picture of the title (exit {rc}):\n{out[-3000:]}")
        started_from_menu(prefix, work, env)


def started_from_menu(prefix, work, env):
    command = menu_command(prefix)
    found = shutil.which(command[0], path=str(prefix / "bin")) if command else None
    if not found or pathlib.Path(found).resolve() != (prefix / "bin/nail-salon").resolve():
        problem(f"the menu entry's command {command} is not the installed program")
        return
    with Xvfb() as x:
        if not x.display:
            print("no Xvfb: the start from the menu is not tried")
            return
        menu_env = dict(env, DISPLAY=x.display, PATH=f"{prefix / 'bin'}{os.pathsep}{env.get('PATH', '')}")
        rc, out = run([found] + command[1:] + ["--seconds", "2", "--store", ":memory:"], work, env=menu_env)
    if rc != 0:
        problem(f"the game started from its menu entry on {x.display} exited with {rc}:\n{out[-3000:]}")


def check_without_module(prefix, work, scenario, scenes):
    for module in prefix.glob("lib*/**/nail-salon/nail-salon-desktop.so"):
        module.unlink()
    program, env = prefix / "bin/nail-salon", game_env(work)
    rc, out = run([program, "--headless", "--script", scenario, "--scenes", scenes, "--store", ":memory:"], work, env=env)
    if rc != 0:
        problem(f"without its front end module the game does not play headless (exit {rc}):\n{out[-3000:]}")
    rc, out = run([program, "--screenshot", work / "none.png", "--at", "1", "--store", ":memory:"], work, env=env)
    if rc != 2 or "cannot load the desktop front end" not in out:
        problem(f"without its front end module a picture is not refused with exit 2 (exit {rc}):\n{out[-3000:]}")


def install(build, work):
    staged = work / "staged"
    rc, out = run(["cmake", "--install", build, "--prefix", staged], work)
    if rc != 0:
        problem(f"cmake --install failed:\n{out}")
    moved = work / "moved" / "prefix"  # wherever it was installed: not where --prefix said
    moved.parent.mkdir()
    staged.rename(moved)
    return moved


def deb(build, work):
    rc, out = run(["cpack", "-G", "DEB", "--config", build / "CPackConfig.cmake", "-B", work / "cpack"], work, timeout=600)
    packages = sorted((work / "cpack").glob("*.deb"))
    if rc != 0 or len(packages) != 1:
        problem(f"cpack -G DEB made {packages} (exit {rc}):\n{out}")
        return None
    package = packages[0]

    rc, info = run(["dpkg-deb", "-I", package], work)
    fields = dict(re.findall(r"^ ([A-Za-z-]+): (.*)$", info, re.M))
    if fields.get("Package") != "nail-salon" or fields.get("Section") != "games":
        problem(f"the package's control data:\n{info}")
    depends = {re.sub(r"[ (].*", "", d.strip()) for d in fields.get("Depends", "").split(",")}
    for needed in ["libc6", "libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "librsvg2-2", "libsqlite3-0", "fonts-comic-neue",
                   "fonts-noto-color-emoji"]:
        if needed not in depends:
            problem(f"the package does not depend on {needed}: Depends: {fields.get('Depends')}")

    rc, listing = run(["dpkg-deb", "-c", package], work)
    files = set(re.findall(r" \./(\S+)$", listing, re.M))
    for f in ["usr/bin/nail-salon", "usr/share/applications/nail-salon.desktop",
              "usr/share/icons/hicolor/256x256/apps/nail-salon.png", "usr/share/nail-salon/scenes/mainScene.json"]:
        if f not in files:
            problem(f"the package holds no {f}")
    if not any(f.endswith("/nail-salon/nail-salon-desktop.so") and f.startswith("usr/lib") for f in files):
        problem("the package holds no front end module under usr/lib")

    # Whether the dependencies can be had, as apt would install the package here.
    if shutil.which("apt-get"):
        rc, out = run(["apt-get", "install", "--simulate", "--no-install-recommends", package.resolve()], work)
        if rc != 0 or not re.search(r"^Inst nail-salon ", out, re.M):
            problem(f"apt-get would not install the package (exit {rc}):\n{out[-3000:]}")

    root = work / "root"
    rc, out = run(["dpkg-deb", "-x", package, root], work)
    if rc != 0:
        problem(f"dpkg-deb -x failed:\n{out}")
    return root / "usr"


def main():
    how, build, work, scenario, scenes = sys.argv[1:6]
    desktop = "--desktop" in sys.argv[6:]
    build, work = pathlib.Path(build).resolve(), pathlib.Path(work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    prefix = install(build, work) if how == "install" else deb(build, work)
    if prefix is not None and not PROBLEMS:
        check_tree(prefix, desktop)
        scenario, scenes = pathlib.Path(scenario).resolve(), pathlib.Path(scenes).resolve()
        check_runs(prefix, work, scenario, scenes, desktop)
        if how == "install" and desktop and not PROBLEMS:
            check_without_module(prefix, work, scenario, scenes)
    for p in PROBLEMS:
        print(p, file=sys.stderr)
    if not PROBLEMS:
        print(f"installed by {how} and played from {prefix}")
    return 1 if PROBLEMS else 0


if __name__ == "__main__":
    sys.exit(main())
