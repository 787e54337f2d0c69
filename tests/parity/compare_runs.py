#!/usr/bin/env python3
"""Runs one scenario script through the native runner and through the wasm runner under
node, and compares what they print line for line: standard output, then standard error,
then the exit code. A difference is a bug in one of the two builds."""
import argparse
import os
import subprocess
import sys


def run(command, work, side):
    command = command + ["--store", os.path.join(work, side + ".db"), "--fresh-store"]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=300)
    with open(os.path.join(work, side + ".log"), "w") as log:
        log.write(done.stdout + done.stderr + f"rc={done.returncode}\n")
    return done.stdout.splitlines(), done.stderr.splitlines(), done.returncode


def first_difference(native, wasm):
    for n, (a, b) in enumerate(zip(native, wasm), start=1):
        if a != b:
            return n, a, b
    if len(native) != len(wasm):
        n = min(len(native), len(wasm)) + 1
        return n, native[n - 1] if n <= len(native) else "(no line)", wasm[n - 1] if n <= len(wasm) else "(no line)"
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--native", required=True, help="the native nail-salon")
    p.add_argument("--wasm", required=True, help="nail-salon.js of the wasm build")
    p.add_argument("--node", default="node")
    p.add_argument("--work", required=True, help="folder for the two stores and logs")
    p.add_argument("args", nargs=argparse.REMAINDER, help="-- then the runner's arguments")
    a = p.parse_args()
    args = a.args[1:] if a.args[:1] == ["--"] else a.args
    if not os.path.isfile(a.wasm):
        print(f"no wasm runner at {a.wasm} (./salon test builds it)")
        return 1
    os.makedirs(a.work, exist_ok=True)
    native = run([a.native] + args, a.work, "native")
    # Emscripten 3.1.6's loader would fetch() the .wasm by path under node 18+.
    wasm = run([a.node, "--no-experimental-fetch", a.wasm] + args, a.work, "wasm")
    for what, x, y in (("stdout", native[0], wasm[0]), ("stderr", native[1], wasm[1])):
        diff = first_difference(x, y)
        if diff:
            n, line_native, line_wasm = diff
            print(f"{what} line {n} differs:\n  native: {line_native}\n  wasm:   {line_wasm}")
            print(f"whole logs: {a.work}/native.log and {a.work}/wasm.log")
            return 1
    if native[2] != wasm[2]:
        print(f"exit codes differ: native {native[2]}, wasm {wasm[2]}")
        return 1
    print(f"same {len(native[0])} lines of output and exit code {native[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
