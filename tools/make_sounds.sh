#!/usr/bin/env bash
# Synthesizes the game's sound effects and voice callouts into assets/sounds/ (the tunes:
# tools/music/compose.py).
# Needs sox and espeak-ng (in ./salon's package list). Everything is mono 22050 Hz 16-bit WAV, kept short and soft.
# Run it again after changing a recipe and commit the results.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=assets/sounds
for tool in sox espeak-ng; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing (./salon packages lists what to install)" >&2; exit 1; }
done
mkdir -p "$OUT/voice"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

FMT=(-r 22050 -c 1 -b 16)
# sox -n: synthesize from nothing; -R -D: fixed noise seed, no dither, so a recipe always gives the same file.
syn() { local out=$1; shift; sox -R -D -n "${FMT[@]}" "$out" "$@"; }

# A short tone with a soft attack and a quick decay: note FILE SECONDS WAVE FREQ VOLUME
note() { syn "$1" synth "$2" "$3" "$4" fade q 0.005 "$2" "$(awk "BEGIN{print $2*0.8}")" vol "$5"; }

# --- effects ---------------------------------------------------------------

# click: a tiny wooden tick
syn "$OUT/click.wav" synth 0.045 sine 1800 synth 0.045 sine amod 60 fade q 0.001 0.045 0.04 vol 0.45

# pop: a bubble popping upwards
syn "$OUT/pop.wav" synth 0.09 sine 260-980 fade q 0.002 0.09 0.07 vol 0.6

# sparkle: three little bells with a short echo
note "$TMP/s1.wav" 0.07 sine 2637 0.35
note "$TMP/s2.wav" 0.07 sine 3136 0.35
note "$TMP/s3.wav" 0.16 sine 3951 0.35
sox -R -D "$TMP/s1.wav" "$TMP/s2.wav" "$TMP/s3.wav" "${FMT[@]}" "$OUT/sparkle.wav" pad 0 0.12 echo 0.8 0.7 60 0.3 fade q 0 0.42 0.12

# water: a running tap, seamless loop (tremolo period divides the length)
syn "$OUT/water.wav" synth 1.5 pinknoise band 1400 1100 tremolo 8 25 vol 0.35

# foam: soap bubbles, a loop of small pops at different pitches
for i in 1 2 3 4 5 6; do
  f=$((500 + (i * 373) % 900))
  syn "$TMP/b$i.wav" synth 0.05 sine "$f-$((f * 2))" fade q 0.002 0.05 0.04 vol 0.3
  syn "$TMP/g$i.wav" trim 0 "0.$((i % 3 + 1))"
done
sox -R -D "$TMP"/b1.wav "$TMP"/g1.wav "$TMP"/b2.wav "$TMP"/g2.wav "$TMP"/b3.wav "$TMP"/g3.wav \
  "$TMP"/b4.wav "$TMP"/g4.wav "$TMP"/b5.wav "$TMP"/g5.wav "$TMP"/b6.wav "$TMP"/g6.wav "${FMT[@]}" "$OUT/foam.wav"

# dryer: warm hum with a little air, seamless loop
syn "$TMP/hum.wav" synth 1.5 sine 110 vol 0.25
syn "$TMP/air.wav" synth 1.5 brownnoise lowpass 900 vol 0.3
sox -R -D -m "$TMP/hum.wav" "$TMP/air.wav" "${FMT[@]}" "$OUT/dryer.wav"

# snip: the nail cutter, two crisp clicks
syn "$TMP/c1.wav" synth 0.025 whitenoise vol 0.5 highpass 2500 fade q 0.001 0.025 0.02 vol 0.5
syn "$TMP/gap.wav" trim 0 0.05
sox -R -D "$TMP/c1.wav" "$TMP/gap.wav" "$TMP/c1.wav" "${FMT[@]}" "$OUT/snip.wav" vol 0.9

# shine: a rising glimmer
syn "$OUT/shine.wav" synth 0.5 sine 1200-3400 synth 0.5 sine amod 18 fade q 0.02 0.5 0.3 pad 0 0.2 reverb 30 vol 0.8

# whoosh: air passing by
syn "$OUT/whoosh.wav" synth 0.45 pinknoise band 900 700 fade h 0.2 0.45 0.25 vol 0.6

# shutter: a camera click-clack
syn "$TMP/k1.wav" synth 0.02 whitenoise band 3000 2000 fade q 0.001 0.02 0.015 vol 0.6
syn "$TMP/k2.wav" synth 0.03 whitenoise band 1800 1200 fade q 0.001 0.03 0.025 vol 0.5
syn "$TMP/kg.wav" trim 0 0.07
sox -R -D "$TMP/k1.wav" "$TMP/kg.wav" "$TMP/k2.wav" "${FMT[@]}" "$OUT/shutter.wav"

# cheer: a happy fanfare (C E G C')
note "$TMP/f1.wav" 0.12 triangle 523.25 0.35
note "$TMP/f2.wav" 0.12 triangle 659.25 0.35
note "$TMP/f3.wav" 0.12 triangle 783.99 0.35
note "$TMP/f4.wav" 0.5 triangle 1046.5 0.4
sox -R -D "$TMP"/f1.wav "$TMP"/f2.wav "$TMP"/f3.wav "$TMP"/f4.wav "${FMT[@]}" "$OUT/cheer.wav" pad 0 0.14 reverb 25 \
  fade q 0 1.0 0.3

# --- voice callouts: a bright, friendly voice ------------------------------
say() { # name text
  espeak-ng -v en-us+f3 -p 75 -s 150 -a 120 -w "$TMP/v.wav" "$2"
  sox -R -D "$TMP/v.wav" "${FMT[@]}" "$TMP/t.wav" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse norm -3
  sox -R -D "$TMP/t.wav" "$OUT/voice/$1.wav" fade q 0.01 "$(soxi -D "$TMP/t.wav")" 0.03
}
say awesome "Awesome!"
say great "Great!"
say wow "Wow!"
say beautiful "Beautiful!"
say super "Super!"
say fantastic "Fantastic!"
say amazing "Amazing!"
say lovely "Lovely!"
say perfect "Perfect!"
say well_done "Well done!"

du -ch "$OUT"/*.wav "$OUT"/voice/*.wav | tail -1
