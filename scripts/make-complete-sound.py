#!/usr/bin/env python3
"""Writes data/Complete.wav, the completion sound played after a batch run: a short rising two-note chime,
16-bit mono at 22050 Hz, made here so that the program ships a sound of its own."""
import math
import struct
import sys
import wave

RATE = 22050
NOTES = [(659.25, 0.0, 0.55), (987.77, 0.16, 0.75)]  # E5 then B5: start and length in seconds
LENGTH = 0.95

samples = []
for i in range(int(RATE * LENGTH)):
    t = i / RATE
    value = 0.0
    for freq, start, dur in NOTES:
        if start <= t < start + dur:
            local = t - start
            envelope = min(1.0, local / 0.008) * math.exp(-local * 5.5)
            # A bell-like tone: the note and a quiet octave above it.
            value += envelope * (math.sin(2 * math.pi * freq * local) + 0.25 * math.sin(4 * math.pi * freq * local))
    samples.append(max(-32767, min(32767, int(value * 0.38 * 32767))))

out = sys.argv[1] if len(sys.argv) > 1 else "data/Complete.wav"
with wave.open(out, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(struct.pack("<%dh" % len(samples), *samples))
