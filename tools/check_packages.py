#!/usr/bin/env python3
"""Checks that every program the build, the tests, the tools and the game run comes from
a Debian package that ./salon installs (its package list is the one place that names
them), or from a package every Debian system has.

    python3 tools/check_packages.py           # ./salon's list
    python3 tools/check_packages.py SCRIPT    # the list that SCRIPT prints with `packages`

A program counts as listed when the package that owns it is on the list or is pulled in
by one that is (Depends and Pre-Depends, as installed). Run it where the listed packages
are installed (`./salon test` installs them first): a program that is not installed
cannot be traced to a package.

Besides the table below it looks for the programs that the sources start by name
(findProgram, posix_spawnp, shutil.which, subprocess with a literal first word,
`command -v`, a CMake COMMAND, node's spawn), so that a new one cannot go unlisted. A
listed package that an installed one provides counts as installed, as ./salon counts it.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
# Where Debian's packages put programs (a PATH may put other copies first).
SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"

# Every program started by name, and who starts it.
PROGRAMS = {
    "cmake": "./salon builds with it; tests/autoplay runs a CMake script",
    "ctest": "./salon test",
    "cpack": "tests/program makes the Debian package with it",
    "dpkg-shlibdeps": "cpack -G DEB names the libraries' packages with it",
    "file": "cpack -G DEB finds the programs and libraries it packs with it",
    "dpkg-deb": "tests/program reads and unpacks the Debian package",
    "ninja": "the build",
    "pkg-config": "the build finds SDL2, librsvg, cairo and pango with it",
    "c++": "the build",
    "clang++": "the fuzz build",
    "python3": "the scene, scenario and visit generators, their checks, the bench table, this check",
    "rsvg-convert": "tools/scenes/washing_layout.py renders the hand's silhouette",
    "Xvfb": "the window tests and the bench's window figures",
    "xvfb-run": "the window on a virtual display by hand (it needs xauth)",
    "xauth": "xvfb-run",
    "xdotool": "the window test that clicks a button",
    "xdg-open": "the game opens its links with it",
    "sox": "tools/make_sounds.sh",
    "soxi": "tools/make_sounds.sh",
    "espeak-ng": "tools/make_sounds.sh",
    "fluidsynth": "tools/music/compose.py renders the tunes",
    "oggenc": "tools/music/compose.py encodes the tunes",
    "bash": "./salon, tools/make_sounds.sh; this check reads ./salon's list with it",
    "node": "the wasm runner's parity tests, the page's tests and server; em++ runs on it",
    "npm": "./salon installs the page's test driver with it",
    "emcmake": "the wasm build",
    "em++": "the wasm build",
    "chromium": "the page's tests",
    "cmp": "./salon sees whether the page's driver is up to date",
    "sh": "tests/ads run two scripts in one test",
    "env": "tests/autoplay starts the program without a display",
    "awk": "./salon fuzz",
    "dpkg-query": "./salon finds what is missing",
    "apt-get": "./salon installs it; tests/program asks it whether the Debian package would install",
}
# Programs the project builds itself.
OWN = {"nail-salon"}

# Where the sources name a program they start.
STARTS = [
    re.compile(r'findProgram\("([^"]+)"\)'),
    re.compile(r'posix_spawnp?\([^;]*?"([A-Za-z][\w.+-]*)"'),
    re.compile(r'shutil\.which\("([^"]+)"\)'),
    re.compile(r'(?:subprocess\.\w+|Popen)\(\s*\[\s*"([^"]+)"'),
    re.compile(r'command -v "?([A-Za-z][\w.+-]*)'),
    re.compile(r'for tool in ([\w .+-]+); do'),
    re.compile(r'\bCOMMAND\s+([A-Za-z][\w.+-]*)(?=\s)'),  # not a target such as Python3::Interpreter
    re.compile(r'(?:spawn|spawnSync|execFile|execFileSync)\(\s*[\'"]([^\'"]+)[\'"]'),
]
SEARCHED = ["tests", "tools", "autoplay", "bench", ".ci", "src", "fuzz", "web", "salon", "CMakeLists.txt"]
SUFFIXES = {".cpp", ".h", ".py", ".sh", ".cmake", ".txt", ".mjs", ".js", ""}
SKIPPED = {"scenarios", "corpus", "node_modules"}


def started_programs():
    """name -> the first file that starts it."""
    found = {}
    for top in SEARCHED:
        path = ROOT / top
        files = [path] if path.is_file() else sorted(p for p in path.rglob("*") if p.is_file())
        for f in files:
            if f.suffix not in SUFFIXES or SKIPPED & set(f.parts):
                continue
            try:
                text = f.read_text()
            except UnicodeDecodeError:
                continue
            for pattern in STARTS:
                for m in pattern.finditer(text):
                    for name in m.group(1).split():
                        found.setdefault(name, f.relative_to(ROOT))
    return found


def listed_packages(script):
    out = subprocess.run(["bash", str(script), "packages"], check=True, stdout=subprocess.PIPE, text=True).stdout
    return out.split()


def names(field):
    """The package names of one dependency field entry: alternatives, no versions or arch."""
    return [re.sub(r"[ (:].*", "", alt.strip()) for alt in field.split("|") if alt.strip()]


def installed():
    """package -> (essential or required, [dependency alternatives], [provides])."""
    fmt = "${Package}\\t${Status}\\t${Essential}\\t${Priority}\\t${Pre-Depends}, ${Depends}\\t${Provides}\\n"
    out = subprocess.run(["dpkg-query", "-W", "-f=" + fmt], check=True, stdout=subprocess.PIPE, text=True).stdout
    packages = {}
    for line in out.splitlines():
        name, status, essential, priority, depends, provides = line.split("\t")
        if not status.endswith(" installed"):
            continue
        deps = [names(d) for d in depends.split(",") if d.strip()]
        packages[name] = (essential == "yes" or priority == "required", deps,
                          [n for p in provides.split(",") for n in names(p)])
    return packages


def closure(roots, packages):
    """The listed packages and everything they pull in, as installed."""
    providers = {}
    for name, (_, _, provides) in packages.items():
        for p in provides:
            providers.setdefault(p, []).append(name)
    real = lambda name: [name] if name in packages else providers.get(name, [])
    seen, todo = set(), [p for root in roots for p in real(root)]
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for alternatives in packages.get(name, (False, [], []))[1]:
            for alt in alternatives:
                todo += real(alt)
    return seen


def owners(program_path):
    """The packages that own a program's file, following links and the /usr merge."""
    candidates = [program_path, os.path.realpath(program_path)]
    candidates += [p.replace("/usr/bin/", "/bin/", 1) for p in candidates if p.startswith("/usr/bin/")]
    for path in candidates:
        res = subprocess.run(["dpkg-query", "-S", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        for line in res.stdout.splitlines():
            if line.startswith("diversion by") or ": " not in line:
                continue
            return [p.strip().split(":")[0] for p in line.split(": ", 1)[0].split(",")]
    return []


def main():
    script = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "salon"
    problems = []
    for name, where in started_programs().items():
        if name not in PROGRAMS and name not in OWN:
            problems.append(f"{where} starts {name}, which the table in tools/check_packages.py does not name")
    listed = listed_packages(script)
    packages = installed()
    provided = {v for _, _, provides in packages.values() for v in provides}
    for p in listed:
        if p not in packages and p not in provided:
            problems.append(f"the listed package {p} is not installed (./salon test installs the list)")
    pulled_in = closure(listed, packages)
    for name, why in PROGRAMS.items():
        path = shutil.which(name, path=SYSTEM_PATH)
        if not path:
            problems.append(f"{name} ({why}) is not installed: which listed package gives it?")
            continue
        own = owners(path)
        if not own:
            problems.append(f"{name} ({path}) belongs to no Debian package")
        elif not any(p in pulled_in or packages.get(p, (False,))[0] for p in own):
            problems.append(f"{name} ({why}) comes from {', '.join(own)}, which {script.name}'s package list lacks")
    for p in problems:
        print(p, file=sys.stderr)
    if not problems:
        print(f"{len(PROGRAMS)} programs, each from a package that {script.name} lists or every Debian system has")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
