#!/usr/bin/env python3
"""Screenshot scripts from scenario scripts: every `# shot: NAME` line of a scenario marks a
picture, and DIR/NAME.txt is the scenario up to that line. With --binary the pictures are
made too (the frame at the script's end, drawn offscreen):

    python3 tools/scenario_shots.py DIR tests/scenarios/decoration_hints.txt ...
    python3 tools/scenario_shots.py DIR SCENARIO... --binary build/debug/nail-salon

Each picture is `nail-salon --screenshot DIR/NAME.png --at 3600 --script DIR/NAME.txt`
(the run stops where its script ends, long before 3600 s).
"""
import pathlib
import subprocess
import sys

MARK = "# shot: "


def shot_scripts(scenario):
    """(name, text) for every shot line of a scenario, in order."""
    lines = pathlib.Path(scenario).read_text(encoding="utf-8").splitlines()
    return [(line[len(MARK):].strip(), "\n".join(lines[:i]) + "\n")
            for i, line in enumerate(lines) if line.startswith(MARK)]


def command(binary, folder, name):
    return [str(binary), "--screenshot", str(folder / f"{name}.png"), "--at", "3600",
            "--script", str(folder / f"{name}.txt"), "--store", ":memory:"]


def main(argv):
    binary = None
    if "--binary" in argv:
        i = argv.index("--binary")
        binary = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = pathlib.Path(argv[0])
    folder.mkdir(parents=True, exist_ok=True)
    for scenario in argv[1:]:
        for name, text in shot_scripts(scenario):
            (folder / f"{name}.txt").write_text(text, encoding="utf-8")
            cmd = command(binary or "nail-salon", folder, name)
            print(" ".join(cmd))
            if binary:
                subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
