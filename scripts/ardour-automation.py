#!/usr/bin/env python3
"""Signals for scripts/ardour-automation.sh and the measures of its exports.

  ardour-automation.py signal OUT.wav KIND SECONDS   KIND: sine1k, sine100 or steady
  ardour-automation.py fade FADE.wav REFERENCE.wav   largest sample-to-sample gain step, dB
  ardour-automation.py steady FADE.wav               the same on a steady signal, no reference
  ardour-automation.py jumps SWITCHES.wav SECONDS,SECONDS,...
                                                     largest jump after a switch / the signal's own
"""
import struct
import sys
import wave

import numpy as np

RATE = 48000
LEVEL = 0.25  # -12 dBFS: far below anything the plug-in's defaults clip


def write_signal(path, kind, seconds):
    t = np.arange(int(float(seconds) * RATE)) / RATE
    shapes = {"sine1k": lambda: np.sin(2 * np.pi * 1000 * t), "sine100": lambda: np.sin(2 * np.pi * 100 * t),
              "steady": lambda: np.ones_like(t)}
    samples = np.round(LEVEL * shapes[kind]() * (2**31 - 1)).astype("<i4")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(4)
        out.setframerate(RATE)
        out.writeframes(samples.tobytes())


def read_float_wav(path):
    """The first channel of a 32-bit float WAV, as Ardour's export writes it."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    chunks, at = {}, 12
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        chunks[name] = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    channels, rate, bits = (struct.unpack("<H", chunks[b"fmt "][2:4])[0], struct.unpack("<I", chunks[b"fmt "][4:8])[0],
                            struct.unpack("<H", chunks[b"fmt "][14:16])[0])
    if bits != 32 or rate != RATE:
        sys.exit(f"{path}: {bits}-bit at {rate} Hz, expected 32-bit float at {RATE} Hz")
    return np.frombuffer(chunks[b"data"], dtype="<f4").reshape(-1, channels)[:, 0].astype(np.float64)


def largest_step_db(gain, usable):
    """The largest change in dB between neighbouring samples where both are usable."""
    both = usable[1:] & usable[:-1]
    steps = np.abs(20 * np.log10(gain[1:][both] / gain[:-1][both]))
    return steps.max(), (np.flatnonzero(both)[steps.argmax()] + 1) / RATE


def fade(path, reference_path):
    faded, reference = read_float_wav(path), read_float_wav(reference_path)
    # A sine's ratio is unstable near its zero crossings: only samples at more than half its peak count.
    usable = np.abs(reference) > 0.5 * np.abs(reference).max()
    gain = np.where(usable, faded / np.where(usable, reference, 1), 1)
    report(*largest_step_db(gain, usable), 20 * np.log10(np.abs(gain[usable][-48:]).mean()))


def steady(path):
    faded = read_float_wav(path)
    # Past the first and before the last tenth of a second: the filters start from cleared memories
    # and Ardour fades the region in and out.
    usable = (np.arange(len(faded)) > RATE // 10) & (np.arange(len(faded)) < len(faded) - RATE // 10)
    report(*largest_step_db(faded, usable), 20 * np.log10(faded[-RATE // 10] / faded[RATE // 2]))
    # A gain that steps once a cycle shows the cycle Ardour ran the export in.
    steps = np.flatnonzero(usable[1:] & (np.abs(20 * np.log10(faded[1:] / faded[:-1])) > 0.01))
    if len(steps) > 2:
        print(f"  the gain steps every {int(np.median(np.diff(steps)))} samples")


def report(step, at, end_gain):
    print(f"largest gain step {step:.4f} dB at {at:.4f} s; gain at the end {end_gain:.2f} dB")


def jumps(path, switches):
    """The largest jump over the signal's own largest from just before each switch to a tenth of a
    second after it (Ardour applies a change at its point, inside the cycle), and
    anywhere: when a switch changes the latency, Ardour realigns the track later, a shift of its own."""
    # Past the start, where the filters leave their cleared memories, and before Ardour's fade out.
    audio = read_float_wav(path)[:-RATE // 10]
    times = [int(float(at) * RATE) - RATE // 100 for at in switches.split(",")]
    settled = RATE // 2
    jump = np.abs(np.diff(audio))
    own = jump[settled:times[0]].max()
    worst = max(times, key=lambda at: jump[at:at + RATE // 10].max())
    print(f"{jump[worst:worst + RATE // 10].max() / own:.2f} times the signal's own largest step ({own:.5f}) "
          f"at the switch at {(worst + RATE // 100) / RATE:g} s; anywhere {jump[settled:].max() / own:.2f} times "
          f"at {(settled + jump[settled:].argmax() + 1) / RATE:.4f} s")


if __name__ == "__main__":
    commands = {"signal": write_signal, "fade": fade, "steady": steady, "jumps": jumps}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])
