#!/usr/bin/env python3
"""Writes the game's three tunes from the score below: a MIDI file each (tools/music/midi/),
rendered with fluidsynth and the General MIDI sound font, then made mono 22050 Hz Ogg Vorbis (oggenc)
in assets/sounds/music/ (the sound effects' rate, so the mixer keeps them as they are).

Each tune is one loop of a whole number of bars. The MIDI plays the loop three times; the
middle one is cut out, so that its start already holds the echoes of the loop before it
and the tune joins itself without a click.

Needs fluidsynth, fluid-soundfont-gm, sox and vorbis-tools (./salon packages). The build and the tests
use only the committed audio. Run it again after changing the score and commit both.

    python3 tools/music/compose.py            # writes every tune
    python3 tools/music/compose.py --midi     # writes the MIDI files only
"""
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
MIDI_DIR = HERE / "midi"
OUT_DIR = ROOT / "assets" / "sounds" / "music"
SOUND_FONT = pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
RATE = 22050
TICKS = 480          # per beat
BEATS_PER_BAR = 4
OGG_QUALITY = "1"    # Vorbis quality: small files, still clear for soft melodies
OGG_SERIAL = 20261226
LOOPS_RENDERED = 3

NOTE_NAMES = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


def pitch(name):
    """"c5", "f#4", "bb3" -> MIDI note number (c4 = 60)."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b" and not rest[0].isdigit():
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_NAMES[letter] + shift


def melody(text):
    """"e5:1 d5:0.5 r:0.5" -> [(note or None, beats)]; "r" is a rest."""
    out = []
    for word in text.split():
        name, beats = word.split(":")
        out.append((None if name == "r" else pitch(name), float(beats)))
    return out


# Chords by name, as notes of the octave from c3; each bar of a progression names one.
CHORDS = {
    "C": ["c3", "e3", "g3"], "F": ["f3", "a3", "c4"], "G": ["g3", "b3", "d4"], "Am": ["a3", "c4", "e4"],
    "Dm": ["d3", "f3", "a3"], "Em": ["e3", "g3", "b3"], "G7": ["g3", "b3", "f4"], "Bb": ["bb2", "d3", "f3"],
    "D": ["d3", "f#3", "a3"], "A7": ["a2", "c#3", "g3"], "Bm": ["b2", "d3", "f#3"],
}


class Tune:
    def __init__(self, name, tempo, programs, sections, accompaniment, drums=None):
        self.name = name
        self.tempo = tempo                # beats a minute
        self.programs = programs          # channel -> General MIDI program: lead, chords, bass
        self.sections = sections          # [(melody text, progression of chord names, one a bar)]
        self.accompaniment = accompaniment  # the chords' pattern: "block", "arpeggio" or "pulse"
        self.drums = drums                # None or a list of (beat in bar, GM drum note, velocity)

    def bars(self):
        return sum(len(progression) for _, progression in self.sections)

    def seconds(self):
        return self.bars() * BEATS_PER_BAR * 60 / self.tempo


# ---------------------------------------------------------------- the score

# A section is a melody and its chords, one a bar; a tune plays its sections in order.
# Title: a bright, bouncy welcome (celesta over piano, pizzicato bass).
TITLE_A = ("c5:1 e5:1 g5:1 e5:1 f5:1 a5:1 g5:2 e5:1 g5:1 c6:1 g5:1 a5:1 g5:1 e5:2 "
           "f5:1 e5:1 d5:1 c5:1 d5:1 e5:1 d5:2 c5:1 e5:1 g5:1 e5:1 d5:2 c5:2",
           ["C", "F", "C", "Am", "F", "C", "G", "C"])
TITLE_B = ("a5:1.5 g5:0.5 f5:1 a5:1 g5:1.5 f5:0.5 e5:1 g5:1 f5:1 e5:1 d5:1 f5:1 e5:3 r:1 "
           "a5:1.5 g5:0.5 f5:1 a5:1 g5:1 e5:1 c5:1 e5:1 d5:1 e5:1 f5:1 d5:1 c5:3 r:1",
           ["F", "C", "Dm", "C", "F", "C", "G7", "C"])
TITLE = Tune("title", 120, {0: 8, 1: 0, 2: 45}, [TITLE_A, TITLE_B, TITLE_A, TITLE_B], "arpeggio")

# Washing: splashy and busy (marimba, vibraphone chords, a light shaker).
WASH_A = ("g4:0.5 a4:0.5 b4:0.5 d5:0.5 b4:1 g4:1 a4:0.5 b4:0.5 c5:0.5 e5:0.5 c5:1 a4:1 "
          "b4:0.5 c5:0.5 d5:0.5 g5:0.5 d5:1 b4:1 c5:0.5 b4:0.5 a4:0.5 g4:0.5 a4:2 "
          "g4:0.5 a4:0.5 b4:0.5 d5:0.5 b4:1 g4:1 e5:0.5 d5:0.5 c5:0.5 e5:0.5 d5:1 b4:1 "
          "c5:0.5 b4:0.5 a4:0.5 c5:0.5 b4:0.5 a4:0.5 g4:0.5 a4:0.5 g4:3 r:1",
          ["G", "Am", "G", "D", "G", "C", "D", "G"])
WASH_B = ("e5:1 d5:0.5 e5:0.5 c5:1 a4:1 d5:1 c5:0.5 d5:0.5 b4:1 g4:1 "
          "c5:1 b4:0.5 c5:0.5 a4:1 f#4:1 g4:0.5 a4:0.5 b4:0.5 c5:0.5 d5:2 "
          "e5:1 d5:0.5 e5:0.5 c5:1 a4:1 d5:1 c5:0.5 d5:0.5 b4:1 g4:1 "
          "c5:0.5 e5:0.5 d5:0.5 c5:0.5 b4:0.5 d5:0.5 a4:0.5 f#4:0.5 g4:3 r:1",
          ["Am", "G", "D", "D", "Am", "G", "D", "G"])
WASH = Tune("washing", 128, {0: 12, 1: 11, 2: 32}, [WASH_A, WASH_B, WASH_A, WASH_B, WASH_A], "pulse",
            drums=[(0, 70, 50), (1, 70, 35), (1.5, 70, 30), (2, 70, 50), (3, 70, 35), (3.5, 70, 30)])

# Decoration: gentle and dreamy (music box over strings, flute answers).
DECO_A = ("f5:2 a5:1 c6:1 bb5:2 a5:1 g5:1 a5:2 f5:1 d5:1 e5:3 r:1 "
          "f5:2 a5:1 c6:1 d6:2 c6:1 bb5:1 a5:1 g5:1 f5:1 e5:1 f5:3 r:1",
          ["F", "Bb", "F", "C", "F", "Bb", "C", "F"])
DECO_B = ("d5:1 e5:1 f5:1 a5:1 g5:2 e5:2 c5:1 d5:1 e5:1 g5:1 f5:2 d5:2 "
          "bb4:1 d5:1 f5:1 bb5:1 a5:2 f5:2 g5:1 a5:1 g5:1 e5:1 f5:3 r:1",
          ["Dm", "C", "Am", "Dm", "Bb", "F", "C", "F"])
DECO = Tune("decoration", 96, {0: 10, 1: 48, 2: 73}, [DECO_A, DECO_B, DECO_A], "block")

TUNES = [TITLE, WASH, DECO]

# ---------------------------------------------------------------- from score to notes

CHORD_ROOTS = {k: pitch(v[0]) for k, v in CHORDS.items()}


def note_events(tune):
    """(start beat, length in beats, channel, note, velocity) for one loop of the tune."""
    events = []
    bar0 = 0
    for text, progression in tune.sections:
        beat = bar0 * BEATS_PER_BAR
        for note, beats in melody(text):
            if note is not None:
                events.append((beat, beats * 0.95, 0, note, 92))
            beat += beats
        want = (bar0 + len(progression)) * BEATS_PER_BAR
        if abs(beat - want) > 1e-6:
            sys.exit(f"{tune.name}: a melody of {beat - bar0 * BEATS_PER_BAR} beats over {len(progression)} bars")
        for i, chord in enumerate(progression):
            start = (bar0 + i) * BEATS_PER_BAR
            notes = [pitch(n) for n in CHORDS[chord]]
            events += accompaniment(tune.accompaniment, start, notes)
            root = CHORD_ROOTS[chord] - 12
            events.append((start, 1.8, 2, root, 70))
            events.append((start + 2, 1.8, 2, root + 7, 62))
            for at, drum, velocity in tune.drums or []:
                events.append((start + at, 0.25, 9, drum, velocity))
        bar0 += len(progression)
    return events


def accompaniment(style, start, notes):
    if style == "block":   # held chords
        return [(start, BEATS_PER_BAR * 0.98, 1, n, 48) for n in notes]
    if style == "pulse":   # a chord on every beat
        return [(start + b, 0.45, 1, n, 44) for b in range(BEATS_PER_BAR) for n in notes]
    # arpeggio: up and down the chord in eighths
    order = [0, 1, 2, 1, 0, 1, 2, 1]
    return [(start + k * 0.5, 0.45, 1, notes[i] + 12, 46) for k, i in enumerate(order)]


# ---------------------------------------------------------------- MIDI file

def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    """events: (tick, bytes) in any order; note-offs sort before note-ons at the same tick."""
    data, last = b"", 0
    for tick, message in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        data += var_len(tick - last) + message
        last = tick
    data += var_len(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def midi_bytes(tune):
    loop_beats = tune.bars() * BEATS_PER_BAR
    header = [(0, b"\xff\x51\x03" + (60_000_000 // tune.tempo).to_bytes(3, "big"))]
    for channel, program in tune.programs.items():
        header.append((0, bytes([0xC0 | channel, program])))
    # The end: one loop after the last played, so the renderer keeps the last echoes.
    header.append((round((LOOPS_RENDERED + 1) * loop_beats * TICKS), b"\xff\x01\x03end"))
    notes = []
    for k in range(LOOPS_RENDERED):
        for beat, length, channel, note, velocity in note_events(tune):
            on = round((beat + k * loop_beats) * TICKS)
            notes.append((on, bytes([0x90 | channel, note, velocity])))
            notes.append((on + max(1, round(length * TICKS)), bytes([0x80 | channel, note, 0])))
    tracks = track(header) + track(notes)
    return b"MThd" + struct.pack(">IHHH", 6, 1, 2, TICKS) + tracks


# ---------------------------------------------------------------- rendering

def render(tune, midi_path, out_path):
    loop_samples = round(tune.seconds() * RATE)
    if loop_samples != tune.seconds() * RATE:
        sys.exit(f"{tune.name}: a loop of {tune.seconds()} s is no whole number of samples")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "full.wav")
        subprocess.run(["fluidsynth", "-n", "-i", "-q", "-r", str(RATE), "-g", "0.5", "-F", wav,
                        str(SOUND_FONT), str(midi_path)], check=True)
        loop = os.path.join(tmp, "loop.wav")
        # The middle loop, mono, its peak at -3 dB.
        subprocess.run(["sox", "-D", wav, "-c", "1", "-b", "16", loop,
                        "trim", f"{loop_samples}s", f"{loop_samples}s", "gain", "-n", "-3"], check=True)
        # A fixed stream serial number: the same score gives the same file.
        subprocess.run(["oggenc", "-Q", "-q", OGG_QUALITY, "-s", str(OGG_SERIAL), "-o", str(out_path), loop],
                       check=True)


def main():
    midi_only = "--midi" in sys.argv[1:]
    missing = [t for t in ("fluidsynth", "sox", "oggenc") if not shutil.which(t)]
    if not midi_only and (missing or not SOUND_FONT.exists()):
        sys.exit(f"compose: needs {', '.join(missing) or SOUND_FONT} (./salon packages lists what to install)")
    MIDI_DIR.mkdir(exist_ok=True)
    OUT_DIR.mkdir(exist_ok=True)
    for tune in TUNES:
        midi_path = MIDI_DIR / f"{tune.name}.mid"
        midi_path.write_bytes(midi_bytes(tune))
        print(f"wrote {midi_path.relative_to(ROOT)} ({tune.bars()} bars, {tune.seconds():.1f} s a loop)")
        if not midi_only:
            out = OUT_DIR / f"{tune.name}.ogg"
            render(tune, midi_path, out)
            print(f"wrote {out.relative_to(ROOT)} ({out.stat().st_size // 1024} KB)")


if __name__ == "__main__":
    main()
