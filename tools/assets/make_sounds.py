#!/usr/bin/env python3
"""Writes the two sound cues of the sample program folder, synthesised here.

  sample/sonidos/CONTINUAR.WAV   a soft two-note chime, about 0.38 s
  sample/sonidos/LIST.WAV        a short, gentle blip, about 0.12 s

16-bit PCM, mono, 22050 Hz. Every sound starts and ends at silence through short fades, so
nothing clicks. The output is the same on every run.

Usage: python3 tools/assets/make_sounds.py [--out SAMPLE_DIR]   (Python 3 standard library only)
"""

import argparse
import math
import os
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

RATE = 22050


def bell_note(t, start, freq, decay):
    """A bell-like note: a few harmonics, the higher ones dying away faster."""
    local = t - start
    if local < 0:
        return 0.0
    attack = min(1.0, local / 0.006)
    value = 0.0
    for ratio, level, speed in ((1.0, 1.0, 1.0), (2.0, 0.28, 1.8), (3.0, 0.09, 2.6)):
        value += level * math.sin(2 * math.pi * freq * ratio * local) * math.exp(-local * speed / decay)
    return attack * value / 1.37


def fade(t, length, fade_in, fade_out):
    """Raised-cosine fades at both ends."""
    g = 1.0
    if t < fade_in:
        g *= 0.5 - 0.5 * math.cos(math.pi * t / fade_in)
    if t > length - fade_out:
        g *= 0.5 - 0.5 * math.cos(math.pi * max(0.0, length - t) / fade_out)
    return g


def chime():
    length = 0.38
    samples = []
    for n in range(int(length * RATE)):
        t = n / RATE
        v = 0.55 * bell_note(t, 0.0, 783.99, 0.10)  # G5
        v += 0.50 * bell_note(t, 0.12, 1046.50, 0.11)  # C6
        samples.append(v * fade(t, length, 0.004, 0.06))
    return samples


def blip():
    length = 0.12
    samples = []
    phase = 0.0
    for n in range(int(length * RATE)):
        t = n / RATE
        freq = 1320.0 - 400.0 * (t / length)  # a slight downward glide
        phase += 2 * math.pi * freq / RATE
        envelope = math.exp(-t / 0.035)
        v = 0.42 * envelope * (math.sin(phase) + 0.15 * math.sin(2 * phase)) / 1.15
        samples.append(v * fade(t, length, 0.003, 0.03))
    return samples


def write_wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, round(s * 32767)))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "sample"), help="sample folder")
    args = parser.parse_args()
    folder = os.path.join(args.out, "sonidos")
    write_wav(os.path.join(folder, "CONTINUAR.WAV"), chime())
    write_wav(os.path.join(folder, "LIST.WAV"), blip())


if __name__ == "__main__":
    main()
