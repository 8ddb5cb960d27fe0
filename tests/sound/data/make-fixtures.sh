#!/usr/bin/env bash
# Rebuilds the sound fixtures with sox, flac, lame and oggenc (all in scripts/install-deps). The tests
# compare what the engine decodes and plays with these files and with the sox-rendered references.
set -euo pipefail
cd "$(dirname "$0")"

# A quarter second of 440 Hz: stereo at 48 kHz (played as it is), and mono at 44.1 kHz (duplicated and
# resampled by the engine).
sox -n -r 48000 -c 2 -b 16 tone-48k-stereo.wav synth 0.25 sine 440 vol 0.5
sox -n -r 44100 -c 1 -b 16 tone-44k-mono.wav synth 0.25 sine 440 vol 0.5
# The same mono tone in the other formats.
flac --silent --force -o tone-44k-mono.flac tone-44k-mono.wav
lame --quiet -b 128 tone-44k-mono.wav tone-44k-mono.mp3
oggenc --quiet -q 4 -o tone-44k-mono.ogg tone-44k-mono.wav
# Its first 20 ms as 64-bit float samples.
sox tone-44k-mono.wav -b 64 -e floating-point tone-44k-mono-f64.wav trim 0 0.02
# What the mono tone should sound like on a 48 kHz stereo device, rendered by sox.
sox tone-44k-mono.wav -r 48000 -c 2 -b 16 tone-44k-mono.ref48k.wav
# A 100-frame click and a 50-frame blip at 48 kHz for chains and loops.
sox -n -r 48000 -c 2 -b 16 click-100.wav synth 100s square 1000 vol 0.25
sox -n -r 48000 -c 2 -b 16 blip-50.wav synth 50s sine 3000 vol 0.25
# Bytes that no decoder reads.
printf 'this is not a sound file at all, just text that pretends' > garbage.wav
