#!/usr/bin/env python3
"""Writes the renderer's corpus of broken audio files, and what each must give, into a folder.

Each file is what an attacker or a damaged disk could hand the renderer: chunk sizes near 4 GB,
chunks past the end, lying lengths, impossible rates and depths, missing chunks, NaN samples.
outcomes.tsv lists, per file, either "refused" and a part of the one line the renderer must print,
or "renders" and the exact number of frames it must write.

Usage: make-corpus.py OUTDIR [FLAC_FILE]   (FLAC_FILE, a valid FLAC of over 100 kB, is cut short)
"""
import math
import struct
import sys
from pathlib import Path


def chunk(name, data, size=None):
    """A RIFF chunk; size overrides the length field, as a lying header would."""
    body = data + (b"\0" if len(data) % 2 else b"")
    return name + struct.pack("<I", len(data) if size is None else size) + body


def fmt(channels=2, rate=44100, bits=16, tag=1):
    block = channels * max(1, (bits + 7) // 8)
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, (rate * block) & 0xFFFFFFFF, block & 0xFFFF, bits))


def riff(*chunks, size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


def tone(frames, channels=2):
    """16-bit PCM of a quiet sine."""
    return b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.05))) for i in range(frames) for _ in range(channels))


def float_frames(frames, channels, bad_frame, bad_channel, bad_value):
    values = []
    for i in range(frames):
        for c in range(channels):
            values.append(bad_value if (i, c) == (bad_frame, bad_channel) else 0.25 * math.sin(i * 0.05))
    return b"".join(struct.pack("<f", v) for v in values)


def extended(rate):
    """An 80-bit IEEE extended float, as AIFF stores its rate."""
    if rate == 0:
        return b"\0" * 10
    exponent = int(math.floor(math.log2(rate)))
    mantissa = int(rate * 2 ** (63 - exponent))
    return struct.pack(">HQ", 16383 + exponent, mantissa)


def aiff(*chunks):
    body = b"AIFF" + b"".join(c for c in chunks)
    return b"FORM" + struct.pack(">I", len(body)) + body


def aiff_chunk(name, data, size=None):
    body = data + (b"\0" if len(data) % 2 else b"")
    return name + struct.pack(">I", len(data) if size is None else size) + body


def comm(channels=2, frames=1000, bits=16, rate=44100):
    return aiff_chunk(b"COMM", struct.pack(">hIH", channels, frames, bits) + extended(rate))


def ssnd(data):
    return aiff_chunk(b"SSND", struct.pack(">II", 0, 0) + data)


def big_endian_tone(frames, channels=2):
    return b"".join(struct.pack(">h", int(8000 * math.sin(i * 0.05))) for i in range(frames) for _ in range(channels))


def cases(flac):
    good = tone(1000)
    refused, renders = "refused", "renders"
    yield "empty.wav", b"", refused, "not an audio file"
    yield "text.wav", b"not audio at all\n" * 10, refused, "not an audio file"
    # Metadata chunks whose size field is near 4 GB, before and after the sound.
    for name in (b"inst", b"smpl", b"cue ", b"bext"):
        label = name.decode().strip()
        yield f"{label}-4gb-before-data.wav", riff(fmt(), chunk(name, b"\0" * 64, 0xFFFFFFF0), chunk(b"data", good)), refused, "not an audio file"
        yield f"{label}-4gb-after-data.wav", riff(fmt(), chunk(b"data", good), chunk(name, b"\0" * 64, 0xFFFFFFF0)), renders, 1000
    yield "list-past-end.wav", riff(fmt(), chunk(b"data", good), chunk(b"LIST", b"INFOISFT" + b"\0" * 20, 100000)), renders, 1000
    # Lying lengths: the frames that are there, no more and no fewer.
    yield "claims-2gb.wav", riff(fmt(), chunk(b"data", tone(9500), 0x7FFFFFF0)), renders, 9500
    yield "truncated.wav", riff(fmt(), chunk(b"data", good, 4 * 10000)), renders, 1000
    yield "header-only.wav", riff(fmt(), chunk(b"data", b"", 4 * 10000)), refused, "holds no audio"
    yield "odd-byte-cut.wav", riff(fmt(), chunk(b"data", good[:-3], 4 * 1000)), renders, 999
    yield "riff-size-zero.wav", riff(fmt(), chunk(b"data", good), size=0), renders, 1000
    # Rates and depths no recording has.
    for rate in (1, 7, 7999, 768001, 2_000_000_000):
        yield f"rate-{rate}.wav", riff(fmt(rate=rate), chunk(b"data", good)), refused, "sample rate"
    for bits in (0, 65535):
        yield f"bits-{bits}.wav", riff(fmt(bits=bits), chunk(b"data", good)), refused, "not an audio file"
    # The WAV format stores 7 and 12 bits in 8- and 16-bit containers: decoded as those.
    yield "bits-7.wav", riff(fmt(bits=7), chunk(b"data", good)), renders, 2000
    yield "bits-12.wav", riff(fmt(bits=12), chunk(b"data", good)), renders, 1000
    yield "channels-0.wav", riff(fmt(channels=0), chunk(b"data", good)), refused, "not an audio file"
    yield "channels-3.wav", riff(fmt(channels=3), chunk(b"data", tone(1000, 3))), refused, "only mono and stereo"
    yield "unknown-encoding.wav", riff(fmt(tag=0x1234), chunk(b"data", good)), refused, "not an audio file"
    # Float samples that are not numbers, or too large for any recording.
    yield "nan.wav", riff(fmt(bits=32, tag=3), chunk(b"data", float_frames(1000, 2, 700, 1, math.nan))), refused, "NaN at 0.015873 s (frame 700), channel 2"
    yield "huge.wav", riff(fmt(bits=32, tag=3), chunk(b"data", float_frames(1000, 2, 500, 0, 3.0e38))), refused, "more than 96 dB over full scale, at 0.011338 s (frame 500), channel 1"
    yield "infinity.wav", riff(fmt(channels=1, bits=32, tag=3), chunk(b"data", float_frames(1000, 1, 3, 0, -math.inf))), refused, "infinite sample at 0.000068 s (frame 3), channel 1"
    # AIFF: a missing sound chunk, absurd depths and rates, a lying frame count.
    yield "no-ssnd.aiff", aiff(comm()), refused, "not an audio file"
    yield "bits-65535-no-ssnd.aiff", aiff(comm(bits=65535)), refused, "not an audio file"
    yield "bits-0.aiff", aiff(comm(bits=0), ssnd(big_endian_tone(1000))), refused, "not an audio file"
    yield "rate-0.aiff", aiff(comm(rate=0), ssnd(big_endian_tone(1000))), refused, "sample rate"
    yield "claims-more-frames.aiff", aiff(comm(frames=10_000_000), ssnd(big_endian_tone(1000))), renders, 1000
    yield "comm-after-ssnd.aiff", aiff(ssnd(big_endian_tone(1000)), comm()), renders, 1000
    if flac is not None:
        data = Path(flac).read_bytes()
        yield "cut-short.flac", data[:100000], refused, "cannot be decoded after frame"
        yield "header-only.flac", data[:42], refused, "holds no audio"


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    flac = sys.argv[2] if len(sys.argv) > 2 else None
    with open(folder / "outcomes.tsv", "w") as outcomes:
        for name, data, outcome, detail in cases(flac):
            (folder / name).write_bytes(data)
            outcomes.write(f"{name}\t{outcome}\t{detail}\n")


if __name__ == "__main__":
    main()
