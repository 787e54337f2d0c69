#!/usr/bin/env python3
"""Runs every benchmark of a release build and the measurements of whole programs, then
prints one table: figure, value, goal and the value's ratio to the goal (1 or less: met).

    tools/bench_table.py [--build build/release] [--json FILE] [--quick]

- Every bench/*_bench program, through Google Benchmark's JSON output. A benchmark gives
  its goal by a counter: goal_ms (the time of one iteration, in ms, at most) or
  goal_min_NAME (the counter NAME, at least), or a peer measured in the same run: peer_ms
  (the peer's time, the goal unless peer_is_goal is 0), named by the label "peer: NAME";
  with median_ms and peer_median_ms beside it, the medians are tabled too.
  Benchmarks without one are listed as they are. Engine steps on scaled scenes (x1, x4,
  x16 the dots or spots) also give their growth, at most the multiplier.
- The headless visit (tests/scenarios/visit_full.txt) as a whole process: its speed
  against the game time it covers, and its peak memory.
- The long soak (bench/visit_soak): the shipped visit 200 times headless and 20 times
  with the offscreen front end drawing, and how much the resident memory grew after
  the first visit (a goal headless; with the front end, where the allocator settles over
  the first visits, a figure).
- The desktop front end in a window on a virtual display (Xvfb, unless DISPLAY is set):
  from process start to the first presented frame of the title, the frame time while
  painting the fifth nail at 1200x800 with the other four decorated, the first 60 frames
  of a stroke on a fresh nail and across a painted one (on all cores and on two, with
  Mesa's rasterizer held to two threads), the stroke with 4x and 16x the dots against
  the x1 stroke of the same minutes, the whole visit played unpaced in the window
  (nail-salon --autoplay --bench-frames: mean, 95th and 99th percentile, worst frame, the
  five slowest named under the table and the slowest 1 % counted by scene and by what took
  most of each frame; on all cores and on two), and the game's memory
  above an empty window with the same renderer (bench/empty_window) run beside it; and the
  frame time while rinsing in the washing scene.
- The browser page (with --site, a built site: ./salon bench builds build/web), in headless
  Chromium at 1200x800 (bench/page_bench.mjs): what a first visit transfers (every file
  of the site, and gzip-compressed), navigation to the title's first frame drawn, the frame
  time while painting and while rinsing (played by touch), and the page's JS heap and wasm
  memory.
"""
import argparse
import gzip
import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
VISIT = ROOT / "tests" / "scenarios" / "visit_full.txt"

HEADLESS_X_GOAL = 5000        # times faster than real time, at least, for the whole process
HEADLESS_MB_GOAL = 64
TITLE_MS_GOAL = 250
PAINT_FRAME_MS_GOAL = 4
STROKE_TWO_CORES_MS_GOAL = 12  # the stroke's frames with the drawing on two cores
VISIT_P99_MS_GOAL = 16.7      # the whole visit in the window: a frame in a hundred may be slower, none past
VISIT_WORST_MS_GOAL = 33
VISIT_OWN_MB_GOAL = 40        # the game's memory above an empty window with the same renderer
SOAK_GROWTH_MB_GOAL = 2       # resident memory after the first visit of the headless soak, at most
PAGE_TRANSFER_MB_GOAL = 3     # a first visit, gzip-compressed
PAGE_TITLE_MS_GOAL = 1500     # navigation to the title's first drawn frame, headless Chromium
PAGE_FRAME_MS_GOAL = 8        # painting and rinsing at 1200x800
PAGE_MB_GOAL = 64             # JS heap and wasm memory


def log(*a):
    print("==>", *a, file=sys.stderr, flush=True)


class Table:
    def __init__(self):
        self.rows = []  # (figure, value, unit, goal text, ratio or None)
        self.notes = []  # lines printed under the table

    def at_most(self, figure, value, goal, unit):
        self.rows.append((figure, value, unit, f"<= {fmt(goal)} {unit}", value / goal if goal else None))

    def at_least(self, figure, value, goal, unit):
        self.rows.append((figure, value, unit, f">= {fmt(goal)} {unit}", goal / value if value else float("inf")))

    def info(self, figure, value, unit):
        self.rows.append((figure, value, unit, "-", None))

    def against(self, figure, value, peer_name, peer, unit, goal=True):
        """A figure measured beside its peer in the same run: the goal is the peer's value."""
        if goal:
            self.rows.append((figure, value, unit, f"<= {peer_name} {fmt(peer)} {unit}", value / peer if peer else None))
        else:
            self.rows.append((figure, value, unit, f"{peer_name} {fmt(peer)} {unit}, x{fmt(value / peer)} (no goal)", None))

    def missed(self):
        return [r for r in self.rows if r[4] is not None and r[4] > 1]

    def text(self):
        head = ("figure", "value", "goal", "ratio")
        body = [(f, f"{fmt(v)} {u}".strip(), g, "-" if r is None else f"{r:.2f}") for f, v, u, g, r in self.rows]
        widths = [max(len(x[i]) for x in [head] + body) for i in range(4)]
        line = lambda x: "  ".join([x[0].ljust(widths[0])] + [x[i].rjust(widths[i]) for i in range(1, 4)])
        out = [line(head), line(["-" * w for w in widths])] + [line(b) for b in body]
        return "\n".join(out)

    def json(self):
        return [{"figure": f, "value": v, "unit": u, "goal": g, "ratio": r} for f, v, u, g, r in self.rows]


def fmt(v):
    if v is None:
        return "-"
    if abs(v) >= 100:
        return f"{v:.0f}"
    if abs(v) >= 1:
        return f"{v:.2f}"
    return f"{v:.3g}"


def load():
    return " ".join(f"{x:.1f}" for x in os.getloadavg())


def machine():
    model = "?"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    return f"{os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {model}"


def peak_rss_mb(cmd, env=None, stdout=subprocess.DEVNULL, timeout=600):
    """Runs cmd in a fresh Python child so that RUSAGE_CHILDREN holds only its peak.

    The child stamps SALON_T0_NS just before it starts cmd: a launch time taken here would
    also count the child's own start-up (tens of milliseconds of Python)."""
    probe = ("import os,resource,subprocess,sys,json,time;"
             "t=time.perf_counter();"
             "os.environ['SALON_T0_NS']=str(time.time_ns());"
             "p=subprocess.run(json.loads(sys.argv[1]),stdout=subprocess.PIPE,stderr=subprocess.PIPE,text=True);"
             "w=time.perf_counter()-t;"
             "r=resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss;"
             "print(json.dumps({'rc':p.returncode,'wall':w,'kb':r,'out':p.stdout,'err':p.stderr[-4000:]}))")
    res = subprocess.run([sys.executable, "-c", probe, json.dumps(cmd)], env=env, stdout=subprocess.PIPE,
                         text=True, timeout=timeout)
    return json.loads(res.stdout)


# ---------------------------------------------------------------- Google Benchmark programs

def run_benches(build, table, quick):
    benches = sorted((build / "bench").glob("*_bench"))
    if not benches:
        sys.exit(f"no bench programs in {build / 'bench'}: build first")
    counters = {}
    for b in benches:
        log(b.name)
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            cmd = [str(b), f"--benchmark_out={out.name}", "--benchmark_out_format=json"]
            if quick:
                cmd.append("--benchmark_min_time=0.05")
            res = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if res.returncode != 0:
                sys.exit(f"{b.name} failed:\n{res.stderr}")
            data = json.load(open(out.name))
        for bm in data["benchmarks"]:
            if bm.get("run_type") == "aggregate":
                continue
            name = f"{b.name}: {bm['name']}"
            if bm.get("error_occurred"):
                table.rows.append((name, float("nan"), "", "error: " + bm.get("error_message", "?"), float("inf")))
                continue
            counters[bm["name"]] = bm
            ms = to_ms(bm["real_time"], bm["time_unit"])
            goal_min = [k for k in bm if k.startswith("goal_min_")]
            if "peer_ms" in bm:
                # A peer measured in the same run (counter peer_ms, named by the label "peer: NAME").
                peer_name = bm.get("label", "peer").removeprefix("peer: ")
                short = re.sub(r"/(iterations:\d+|manual_time)", "", name)
                table.against(short, ms, peer_name, bm["peer_ms"], "ms", bool(bm.get("peer_is_goal", 1)))
                if "peer_median_ms" in bm:
                    # The typical step beside the mean one, against the peer's typical step.
                    table.against(f"{short} median", bm["median_ms"], peer_name, bm["peer_median_ms"], "ms",
                                  bool(bm.get("peer_is_goal", 1)))
            elif "goal_ms" in bm:
                table.at_most(name, ms, bm["goal_ms"], "ms")
            elif goal_min:
                for k in goal_min:
                    what = k[len("goal_min_"):]
                    table.at_least(f"{name} {what}", bm[what], bm[k], "")
            else:
                table.info(name, ms, "ms")
    return counters


# Engine steps measured on scaled scenes (the dots and foam spots made 4 and 16 times as
# many): how each grows. A step may grow with its load, no faster.
ENGINE_STEP_GROWTH = [("heavy_bench", "BM_RinseFrame/x:{}", (1, 4, 16)),
                      ("heavy_bench", "BM_PaintFrame/x:{}", (1, 4, 16)),
                      ("heavy_bench", "BM_GlideFrame/x:{}/iterations:3/manual_time", (1, 4, 16)),
                      ("engine_bench", "BM_OverlapStep/dots:{}/dotTriggers:0", (1000, 4000, 16000))]


def engine_growth(counters, table):
    for bench, pattern, (base, *scaled) in ENGINE_STEP_GROWTH:
        first = counters.get(pattern.format(base))
        if not first:
            continue
        t0 = to_ms(first["real_time"], first["time_unit"])
        for k in scaled:
            bm = counters.get(pattern.format(k))
            if bm and t0:
                times = k // base
                table.at_most(f"{bench}: {pattern.split('/')[0]}, growth with x{times} the dots or spots",
                              to_ms(bm["real_time"], bm["time_unit"]) / t0, times, "x")


def to_ms(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


# ---------------------------------------------------------------- the headless visit

def headless_visit(program, table, game_seconds, runs):
    log("headless visit, whole process")
    cmd = [str(program), "--headless", "--script", str(VISIT), "--store", ":memory:"]
    walls, peaks = [], []
    # A run takes tens of milliseconds and moves with the load by half of itself:
    # three times the runs of the other figures for a median that holds still.
    for _ in range(3 * runs):
        r = peak_rss_mb(cmd)
        if r["rc"] != 0:
            sys.exit(f"the headless visit failed:\n{r['err']}")
        walls.append(r["wall"])
        peaks.append(r["kb"] / 1024)
        if game_seconds is None:
            stamps = re.findall(r"^\[t=([0-9.]+)\]", r["out"], re.M)
            game_seconds = float(stamps[-1]) if stamps else 0
    wall = statistics.median(walls)
    table.at_least("headless visit, whole process: times real time", game_seconds / wall, HEADLESS_X_GOAL, "")
    table.info("headless visit, whole process: wall time", wall * 1000, "ms")
    table.info("headless visit, whole process: fastest run", min(walls) * 1000, "ms")
    table.at_most("headless visit: peak memory", max(peaks), HEADLESS_MB_GOAL, "MB")


def soak(build, table, quick):
    soaks = [("headless", 20 if quick else 200, []),
             ("front end", 3 if quick else 20, ["--frontend", "--draw-every", "60"])]
    for name, visits, extra in soaks:
        log(f"soak: {visits} visits, {name}")
        r = subprocess.run([str(build / "bench" / "visit_soak"), "--visits", str(visits), *extra],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=3600)
        if r.returncode != 0:
            sys.exit(f"the {name} soak failed:\n{r.stderr}")
        m = re.search(r"rss grew at most ([0-9.]+) MB, heap at most ([0-9.]+) MB", r.stdout)
        figure = f"soak, {name}, {visits} visits: resident growth after the first"
        if extra:
            table.info(figure, float(m.group(1)), "MB")
        else:
            table.at_most(figure, float(m.group(1)), SOAK_GROWTH_MB_GOAL, "MB")
        table.info(f"soak, {name}: heap growth after the first", float(m.group(2)), "MB")


# ---------------------------------------------------------------- the desktop front end

def paint_script(fifth="fresh"):
    """Four nails painted and decorated, the fifth zoomed, the brush pressed on it and a
    stroke just begun. fifth="painted": the fifth is painted all over first, and the
    stroke lays another colour over it."""
    sys.path.insert(0, str(ROOT / "autoplay"))
    import make_visit as V  # noqa: E402
    v = V.Visit()
    v.raw("start LoadingScene")
    v.raw("set GameManager.handSelection 2")
    v.raw("set LoadingScene.SceneNumber 3")
    v.wait(5.2)
    v.expect("scene decorationScene")
    v.wait(2.2)
    for k, (colour, items, jewel) in enumerate(V.NAILS[:4], start=1):
        v.tap(f"nail_{k}", pause=0)
        v.wait(1.1)
        v.tap("thickBtnBtn", pause=0)
        v.wait(1.1)
        v.tap(f"color_{colour}", pause=0)
        V.paint(v)
        for panel, item in zip(V.PANELS, items):
            v.tap("nextBtn", pause=0)
            v.wait(2.0)
            if item and f"{panel}_{item}" not in V.LOCKED:
                v.tap(f"{panel}_{item}", pause=0)
        if jewel:
            v.tap(f"jewelBtn_{jewel}", pause=0)
        v.tap("nextBtn", pause=0)
        v.wait(2.0)
        v.expect(f"decorationSceneScript.count {k}")
    v.tap("nail_5", pause=0)
    v.wait(1.1)
    v.tap("thickBtnBtn", pause=0)
    v.wait(1.1)
    if fifth == "painted":
        v.tap("color_3", pause=0)
        V.paint(v)
    v.tap("color_2", pause=0)
    # Two frames of the stroke, enough to take the brush: the timed frames go on with it.
    v.down("-0.4 1.6")
    v.move(-0.38, 1.58, 0.034)
    v.expect("GameManager.paintingFlag true")
    return v.text()


def rinse_script():
    """The shipped visit up to the shower's first stroke: the finger down on it, rinsing."""
    lines = VISIT.read_text().splitlines()
    shower = next(i for i, l in enumerate(lines) if l.startswith("down shower"))
    first_move = next(i for i in range(shower, len(lines)) if lines[i].startswith("move "))
    return "\n".join(lines[:first_move + 1]) + "\n"


class Display:
    """DISPLAY if there is one, else a private Xvfb."""

    def __init__(self):
        self.proc = None
        self.display = os.environ.get("DISPLAY")

    def __enter__(self):
        if self.display:
            return self
        if not shutil.which("Xvfb"):
            return self
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if number.strip():
            self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()


def on_two_cores(cmd, env):
    """cmd on two cores, with Mesa's rasterizer held to two threads: a stand-in for a
    two-core machine."""
    return ["taskset", "-c", "0,1", *cmd], dict(env, LP_NUM_THREADS="2")


def bench_line(out, name):
    """The numbers of a "bench: NAME frames=N frame_ms mean=.. p95=.. ..." line, by name."""
    m = re.search(rf"^bench: {name} frames=(\d+) frame_ms (.*)$", out, re.M)
    if not m:
        return None
    values = {k: float(v) for k, v in re.findall(r"(\w+)=([0-9.]+)", m.group(2))}
    values["frames"] = int(m.group(1))
    return values


def desktop(program, table, runs, whole_visit):
    with Display() as d:
        if not d.display:
            log("no display and no Xvfb: the desktop figures are left out")
            return
        env = dict(os.environ, DISPLAY=d.display, SDL_AUDIODRIVER="dummy")
        env.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp(prefix="salon-xdg-"))
        empty = program.parent / "bench" / "empty_window"
        peaks, baselines, picture_baselines = [], [], []

        def baseline():
            """The game's window and renderer with nothing drawn, in the same minutes; and
            the same drawing one small picture a frame (what drawing at all costs)."""
            if not empty.exists():
                return
            for args, into in (([], baselines), (["--picture"], picture_baselines)):
                r = peak_rss_mb([str(empty)] + args, env=env)
                if r["rc"] == 0:
                    into.append(r["kb"] / 1024)

        log(f"desktop on {d.display}: start to the first frame of the title, an empty window beside it")
        firsts, title_peaks = [], []
        for _ in range(runs):
            baseline()
            r = peak_rss_mb([str(program), "--scene", "mainScene", "--bench-frames", "2", "--store", ":memory:"], env=env)
            if r["rc"] != 0:
                sys.exit(f"the desktop title run failed:\n{r['err']}")
            m = re.search(r"launch_to_first_frame_ms=([0-9.]+)", r["out"])
            firsts.append(float(m.group(1)))
            title_peaks.append(r["kb"] / 1024)
            renderer = re.search(r"renderer=(\S+)", r["out"]).group(1)
        table.at_most(f"desktop ({renderer}): process start to the title's first frame", statistics.median(firsts),
                      TITLE_MS_GOAL, "ms")
        peaks += title_peaks

        log("desktop: painting the fifth nail")
        scripts = {}
        for fifth in ("fresh", "painted"):
            with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
                f.write(paint_script(fifth))
                scripts[fifth] = f.name
        strokes = {}  # (nail, cores, dots) -> stroke means

        def paint(fifth, frames, cores="all", dots=1):
            cmd = [str(program), "--script", scripts[fifth], "--bench-frames", str(frames), "--store", ":memory:"]
            if dots > 1:
                cmd += ["--bench-dots", str(dots)]
            run_env = env
            if cores == "two":
                cmd, run_env = on_two_cores(cmd, env)
            r = peak_rss_mb(cmd, env=run_env)
            if r["rc"] != 0:
                sys.exit(f"the desktop painting run failed:\n{r['err']}")
            stroke = bench_line(r["out"], "stroke")
            strokes.setdefault((fifth, cores, dots), []).append(stroke["mean"])
            return r

        means, p95s, paint_peaks = [], [], []
        try:
            for _ in range(max(1, runs // 2)):
                # Interleaved, so that every figure and its peers see the same minutes.
                r = paint("fresh", 600)
                m = re.search(r"frame_ms mean=([0-9.]+) p50=([0-9.]+) p95=([0-9.]+)", r["out"])
                view = re.search(r"view=(\S+)", r["out"]).group(1)
                means.append(float(m.group(1)))
                p95s.append(float(m.group(3)))
                paint_peaks.append(r["kb"] / 1024)
                paint("painted", 61)
                for dots in (4, 16):
                    paint("fresh", 61, dots=dots)
                for fifth in ("fresh", "painted"):
                    paint(fifth, 61, cores="two")
                baseline()
        finally:
            for name in scripts.values():
                os.unlink(name)
        peaks += paint_peaks
        table.at_most(f"desktop: frame while painting at {view}, mean", statistics.median(means), PAINT_FRAME_MS_GOAL,
                      "ms")
        table.info(f"desktop: frame while painting at {view}, 95th percentile", statistics.median(p95s), "ms")
        stroke = lambda *key: statistics.median(strokes[key])
        for fifth, nail in (("fresh", "a fresh nail"), ("painted", "a painted nail")):
            table.at_most(f"desktop: first 60 frames of a stroke on {nail}", stroke(fifth, "all", 1), PAINT_FRAME_MS_GOAL,
                          "ms")
            table.at_most(f"desktop: first 60 frames of a stroke on {nail}, two cores", stroke(fifth, "two", 1),
                          STROKE_TWO_CORES_MS_GOAL, "ms")
        # A frame may grow with its dots, no faster: the goal is the frame with the dots
        # as they are, times the multiplier, measured in the same minutes.
        for dots in (4, 16):
            table.at_most(f"desktop: first 60 frames of a stroke, x{dots} dots (goal: x{dots} the x1 frame)",
                          stroke("fresh", "all", dots), dots * stroke("fresh", "all", 1), "ms")
        base = statistics.median(baselines) if baselines else None
        picture_base = statistics.median(picture_baselines) if picture_baselines else None
        if base:
            table.info("desktop: an empty window with the same renderer (the baseline), peak memory", base, "MB")
            table.info("desktop: the game's own memory above it, title", statistics.median(title_peaks) - base, "MB")
            table.info("desktop: the game's own memory above it, painting", statistics.median(paint_peaks) - base, "MB")
        if picture_base:
            table.info("desktop: the empty window drawing one small picture, peak memory", picture_base, "MB")
        table.info("desktop: peak memory, title and painting runs", max(peaks), "MB")

        log("desktop: rinsing the hand")
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write(rinse_script())
            script = f.name
        try:
            r = peak_rss_mb([str(program), "--script", script, "--bench-frames", "300", "--store", ":memory:"], env=env)
        finally:
            os.unlink(script)
        if r["rc"] != 0:
            sys.exit(f"the desktop rinsing run failed:\n{r['err']}")
        m = re.search(r"frame_ms mean=([0-9.]+) p50=([0-9.]+) p95=([0-9.]+)", r["out"])
        table.info(f"desktop: frame while rinsing at {view}, mean", float(m.group(1)), "ms")
        table.info(f"desktop: frame while rinsing at {view}, 95th percentile", float(m.group(3)), "ms")

        if not whole_visit:
            return
        for cores in ("all", "two"):
            log(f"desktop: the whole visit in the window, unpaced, {cores} cores")
            cmd, run_env = [str(program), "--autoplay", "--bench-frames", "1000000"], env
            if cores == "two":
                cmd, run_env = on_two_cores(cmd, env)
            r = peak_rss_mb(cmd, env=run_env, timeout=3600)
            if r["rc"] != 0:
                sys.exit(f"the desktop visit failed:\n{r['err']}")
            visit = bench_line(r["out"], "visit")
            where = "" if cores == "all" else ", two cores"
            table.info(f"desktop: whole visit{where}, {visit['frames']} frames, mean", visit["mean"], "ms")
            table.info(f"desktop: whole visit{where}, 95th percentile", visit["p95"], "ms")
            table.at_most(f"desktop: whole visit{where}, 99th percentile", visit["p99"], VISIT_P99_MS_GOAL, "ms")
            table.at_most(f"desktop: whole visit{where}, worst frame", visit["max"], VISIT_WORST_MS_GOAL, "ms")
            table.notes += [f"whole visit{where}, {line}" for line in re.findall(r"^bench: (worst .*)$", r["out"], re.M)]
            # The slowest 1 % of the frames, counted by scene and by what took most of each.
            table.notes += [f"whole visit{where}, {line}"
                            for line in re.findall(r"^bench: (slowest hundredth .*)$", r["out"], re.M)]
            if cores == "all":
                painting = bench_line(r["out"], "painting")
                table.info(f"desktop: whole visit, {painting['frames']} painting frames, mean", painting["mean"], "ms")
                table.info("desktop: peak memory over the whole visit", r["kb"] / 1024, "MB")
                if base:
                    table.at_most("desktop: the game's own memory above the empty window, whole visit",
                                  r["kb"] / 1024 - base, VISIT_OWN_MB_GOAL, "MB")
                if picture_base:
                    table.info("desktop: the game's own memory above the window drawing one picture, whole visit",
                               r["kb"] / 1024 - picture_base, "MB")


# ---------------------------------------------------------------- the browser page

def page(site, table, runs):
    if not (site / "index.html").exists():
        log(f"no site in {site}: the page's figures are left out")
        return
    files = [f for f in site.rglob("*") if f.is_file()]
    raw = sum(f.stat().st_size for f in files)
    packed = sum(len(gzip.compress(f.read_bytes(), 6)) for f in files)
    table.info(f"page: first visit transfer, all {len(files)} files", raw / 2**20, "MB")
    table.at_most("page: first visit transfer, gzip", packed / 2**20, PAGE_TRANSFER_MB_GOAL, "MB")
    log("page: headless Chromium at 1200x800")
    with tempfile.TemporaryDirectory(prefix="salon-page-bench-") as scripts:
        (pathlib.Path(scripts) / "paint.txt").write_text(paint_script())
        (pathlib.Path(scripts) / "rinse.txt").write_text(rinse_script())
        r = subprocess.run(["node", str(ROOT / "bench" / "page_bench.mjs"), str(site), "--scripts", scripts,
                            "--runs", str(runs), "--frames", "300"], capture_output=True, text=True, timeout=1800)
    if r.returncode != 0:
        sys.exit(f"the page's figures failed:\n{r.stdout}{r.stderr}")
    f = json.loads(r.stdout.strip().splitlines()[-1])
    table.at_most(f"page: first visit, what the server sent ({f['sent_files']} bodies, the service worker's too)",
                  f["sent_mb"], PAGE_TRANSFER_MB_GOAL, "MB")
    table.at_most("page: navigation to the title's first drawn frame", statistics.median(f["title_ms"]),
                  PAGE_TITLE_MS_GOAL, "ms")
    for what, key in (("painting", "paint"), ("rinsing", "rinse")):
        table.at_most(f"page: frame while {what} at 1200x800, mean", f[key]["mean"], PAGE_FRAME_MS_GOAL, "ms")
        table.info(f"page: frame while {what} at 1200x800, median", f[key]["p50"], "ms")
        table.info(f"page: frame while {what} at 1200x800, 95th percentile", f[key]["p95"], "ms")
        table.info(f"page: frame while {what}, the page's drawing of the commands, mean", f[key]["draw_mean"], "ms")
        table.info(f"page: frame while {what}, the canvas's pixels, mean", f[key]["raster_mean"], "ms")
        table.info(f"page: frame while {what}, share of the canvas painted again", 100 * f[key]["painted"], "%")
    table.info("page: JS heap in use, after painting", f["js_heap_mb"], "MB")
    table.info("page: wasm memory", f["wasm_mb"], "MB")
    table.at_most("page: JS heap and wasm memory", f["js_heap_mb"] + f["wasm_mb"], PAGE_MB_GOAL, "MB")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=str(ROOT / "build" / "release"))
    ap.add_argument("--json", help="also write the table as JSON")
    ap.add_argument("--quick", action="store_true", help="shorter runs (a check, not a measurement)")
    ap.add_argument("--no-visit", action="store_true", help="leave out the whole visit in the window (two minutes)")
    ap.add_argument("--site", help="the browser build's site (build/web): the page's figures too")
    args = ap.parse_args()
    build = pathlib.Path(args.build).resolve()
    program = build / "nail-salon"
    runs = 2 if args.quick else 7

    load0 = load()
    table = Table()
    counters = run_benches(build, table, args.quick)
    engine_growth(counters, table)
    visit = counters.get("BM_HeadlessVisit/min_time:2.000/real_time") or next(
        (v for k, v in counters.items() if k.startswith("BM_HeadlessVisit")), None)
    headless_visit(program, table, visit["game_s"] if visit else None, runs)
    soak(build, table, args.quick)
    desktop(program, table, runs, not args.no_visit)
    if args.site:
        page(pathlib.Path(args.site).resolve(), table, runs)

    print(f"\nMachine: {machine()}; load average before {load0}, after {load()}")
    print(table.text())
    if table.notes:
        print()
        print("\n".join(table.notes))
    missed = table.missed()
    print(f"\n{len(missed)} of {sum(1 for r in table.rows if r[4] is not None)} goals missed"
          + (": " + "; ".join(r[0] for r in missed) if missed else ""))
    if args.json:
        pathlib.Path(args.json).write_text(json.dumps({"machine": machine(), "load": [load0, load()], "rows": table.json(),
                                                       "notes": table.notes},
                                                      indent=1))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
