"""Writing a generator's files, or, with --check, telling whether the committed ones are
what it writes (so that a file and its generator cannot drift apart)."""
import difflib
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SHOWN = 10   # differing lines reported per file
WIDTH = 100  # characters shown of a line: scene files keep a whole object to a line


def write_or_check(files, generator):
    """files maps each path to its text. Without --check on the command line each file is
    written; with it nothing is written, and every file that differs is reported with its
    first differing lines. Returns the exit status: 1 when a file differs."""
    if "--check" not in sys.argv[1:]:
        for path, text in files.items():
            path.write_text(text, encoding="utf-8")
            print(f"wrote {path.relative_to(ROOT)}")
        return 0
    stale = [path for path, text in files.items() if not same(path, text)]
    for path in stale:
        print(f"{path.relative_to(ROOT)} differs from what {generator} writes:", file=sys.stderr)
        committed = path.read_text(encoding="utf-8").splitlines() if path.exists() else []
        report = differences(committed, files[path].splitlines())
        for line in report[:SHOWN]:
            print("  " + line, file=sys.stderr)
        if len(report) > SHOWN:
            print(f"  ... and {len(report) - SHOWN} more", file=sys.stderr)
    if stale:
        print(f"run tools/scenes/{generator} to write them", file=sys.stderr)
    return 1 if stale else 0


def same(path, text):
    return path.exists() and path.read_text(encoding="utf-8") == text


def differences(old, new):
    """One entry per differing line, "line N: committed ... / generated ...", each line cut
    to the part around where the two first differ."""
    out = []
    for op, a0, a1, b0, b1 in difflib.SequenceMatcher(None, old, new, autojunk=False).get_opcodes():
        if op == "equal":
            continue
        for i in range(max(a1 - a0, b1 - b0)):
            was = old[a0 + i] if a0 + i < a1 else None
            now = new[b0 + i] if b0 + i < b1 else None
            at = first_difference(was or "", now or "")
            line = (a0 if was is not None else b0) + i + 1
            out.append(f"line {line}: committed {excerpt(was, at)} / generated {excerpt(now, at)}")
    return out


def first_difference(a, b):
    n = min(len(a), len(b))
    return next((i for i in range(n) if a[i] != b[i]), n)


def excerpt(line, at):
    if line is None:
        return "(no line)"
    start = max(0, min(at - WIDTH // 4, len(line) - WIDTH))
    part = line[start:start + WIDTH]
    return ("..." if start > 0 else "") + repr(part)[1:-1] + ("..." if start + WIDTH < len(line) else "")
