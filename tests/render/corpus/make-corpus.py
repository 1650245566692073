#!/usr/bin/env python3
"""Writes the renderer's corpus of broken audio files, and what each must give, into a folder.

Each file is what an attacker or a damaged disk could hand the renderer: chunk sizes near 4 GB,
chunks past the end, lying lengths, impossible rates and depths, missing chunks, NaN samples, Ogg
pages repeated or going back in time, damaged MPEG frames, containers the renderer does not read.
outcomes.tsv lists, per file, either "refused" and a part of the one line the renderer must print,
or "renders" and the exact number of frames it must write.

Usage: make-corpus.py OUTDIR [FLAC_FILE]   (FLAC_FILE, a valid FLAC of over 100 kB, is cut short)
"""
import ctypes
import ctypes.util
import math
import struct
import sys
import tempfile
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


def float_frames(frames, channels, bad_frame, bad_channel, bad_value, sample="<f"):
    values = []
    for i in range(frames):
        for c in range(channels):
            values.append(bad_value if (i, c) == (bad_frame, bad_channel) else 0.25 * math.sin(i * 0.05))
    return b"".join(struct.pack(sample, v) for v in values)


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


def iff_8svx(*chunks):
    header = aiff_chunk(b"VHDR", struct.pack(">IIIHBBI", 1000, 0, 0, 44100, 1, 0, 0x10000))
    body = b"8SVX" + header + b"".join(chunks) + aiff_chunk(b"BODY", bytes(1000))
    return b"FORM" + struct.pack(">I", len(body)) + body


def caf(chunk_name, size):
    """A 16-bit stereo CAF with a chunk claiming size bytes before its sound."""
    desc = struct.pack(">dIIIIII", 44100.0, 0x6C70636D, 2, 4, 1, 2, 16)
    big = chunk_name + struct.pack(">Q", size) + bytes(64)
    data = b"data" + struct.pack(">q", 4 + 4000) + bytes(4) + big_endian_tone(1000)
    return b"caff" + struct.pack(">HH", 1, 0) + b"desc" + struct.pack(">q", len(desc)) + desc + big + data


# Ogg pages: libogg's CRC is CRC-32 with polynomial 0x04C11DB7, not reflected, starting at 0.
OGG_CRC = [0] * 256
for _i in range(256):
    _r = _i << 24
    for _ in range(8):
        _r = ((_r << 1) ^ 0x04C11DB7 if _r & 0x80000000 else _r << 1) & 0xFFFFFFFF
    OGG_CRC[_i] = _r


def ogg_pages(data):
    pages, start = [], 0
    while start < len(data):
        segments = data[start + 26]
        end = start + 27 + segments + sum(data[start + 27:start + 27 + segments])
        pages.append(data[start:end])
        start = end
    return pages


def rewritten(page, granule=None, serial=None, fix_crc=True):
    """The page with another granule position or stream serial number, its checksum made to fit
    (or, with fix_crc False, left as a damaged byte would leave it)."""
    page = bytearray(page)
    if granule is not None:
        page[6:14] = struct.pack("<q", granule)
    if serial is not None:
        page[14:18] = struct.pack("<I", serial)
    page[22:26] = bytes(4)
    if fix_crc:
        crc = 0
        for byte in page:
            crc = ((crc << 8) & 0xFFFFFFFF) ^ OGG_CRC[(crc >> 24) ^ byte]
        page[22:26] = struct.pack("<I", crc)
    return bytes(page)


def granule(page):
    return struct.unpack_from("<q", page, 6)[0]


def encoded(kind, frames=48000 * 2):
    """A tone encoded by libsndfile as Ogg Vorbis ("vorbis") or Opus ("opus"), 48 kHz stereo."""
    formats = {"vorbis": 0x200060, "opus": 0x200064}

    class Info(ctypes.Structure):
        _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                    ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]

    sndfile = ctypes.CDLL(ctypes.util.find_library("sndfile"))
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Info)]
    sndfile.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    samples = (ctypes.c_float * (2 * frames))(*[0.3 * math.sin(i // 2 * 0.03) for i in range(2 * frames)])
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "encoded"
        info = Info(0, 48000, 2, formats[kind], 0, 0)
        sound = sndfile.sf_open(str(path).encode(), 0x20, ctypes.byref(info))
        assert sound, f"libsndfile cannot write {kind}"
        sndfile.sf_writef_float(sound, samples, frames)
        sndfile.sf_close(sound)
        return path.read_bytes()


def mpeg_frames(layer, count):
    """MPEG-1 layer II or III frames of silence, 44.1 kHz stereo: a header, then zeros (no bits
    allocated, no side information), which decode to 1152 frames each."""
    bitrate_index, length = {2: (9, 522), 3: (9, 417)}[layer]
    header = bytes([0xFF, 0xF8 | (4 - layer) << 1 | 1, bitrate_index << 4, 0])
    return (header + bytes(length - 4)) * count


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
    # A double past a float's range is no infinity.
    yield "huge-double.wav", riff(fmt(channels=1, bits=64, tag=3), chunk(b"data", float_frames(1000, 1, 4, 0, 1e300, "<d"))), refused, "a sample of 1e+300, more than 96 dB over full scale, at 0.000091 s (frame 4), channel 1"
    yield "infinity.wav", riff(fmt(channels=1, bits=32, tag=3), chunk(b"data", float_frames(1000, 1, 3, 0, -math.inf))), refused, "infinite sample at 0.000068 s (frame 3), channel 1"
    # AIFF: a missing sound chunk, absurd depths and rates, a lying frame count.
    yield "no-ssnd.aiff", aiff(comm()), refused, "not an audio file"
    yield "bits-65535-no-ssnd.aiff", aiff(comm(bits=65535)), refused, "not an audio file"
    yield "bits-0.aiff", aiff(comm(bits=0), ssnd(big_endian_tone(1000))), refused, "not an audio file"
    yield "rate-0.aiff", aiff(comm(rate=0), ssnd(big_endian_tone(1000))), refused, "sample rate"
    yield "claims-more-frames.aiff", aiff(comm(frames=10_000_000), ssnd(big_endian_tone(1000))), renders, 1000
    yield "comm-after-ssnd.aiff", aiff(ssnd(big_endian_tone(1000)), comm()), renders, 1000
    # Chunks claiming sizes near 2^32 (and 2^64 in CAF) must end in bounded time, whatever the parser.
    yield "anno-4gb.8svx", iff_8svx(aiff_chunk(b"ANNO", bytes(64), 0xFFFFFFF8)), refused, "IFF 8SVX files are not read"
    # libsndfile reads the text of ANNO and NAME chunks, and fails on one past the end.
    for kind in (b"AIFF", b"AIFC"):
        for name, after_ssnd in ((b"ANNO", refused), (b"NAME", refused), (b"COMT", renders), (b"MARK", renders), (b"APPL", renders)):
            label = f"{kind.decode().lower()}-{name.decode().lower()}"
            big = aiff_chunk(name, bytes(64), 0xFFFFFFF8)
            before = b"FORM" + struct.pack(">I", 0xFFFFFFF0) + kind + comm() + big + ssnd(big_endian_tone(1000))
            yield f"{label}-4gb-before-ssnd.aiff", before, refused, "not an audio file"
            yield (f"{label}-4gb-after-ssnd.aiff", aiff(comm(), ssnd(big_endian_tone(1000)), big).replace(b"AIFF", kind, 1),
                   after_ssnd, 1000 if after_ssnd == renders else "not an audio file")
    for name in (b"info", b"free", b"kuki", b"data"):
        for size in (0xFFFFFFF8, 0x7FFFFFFFFFFFFFF8):
            yield f"caf-{name.decode()}-{size:x}.caf", caf(name, size), refused, "not an audio file"
    # Ogg: a page repeated (its granule position zeroed, as a careless cut would), a granule that
    # goes back, a checksum that fails, two streams. libsndfile's decoders take such pages as they
    # come, and may answer with memory they never decoded.
    for kind in ("vorbis", "opus"):
        pages = ogg_pages(encoded(kind))
        extension = "ogg" if kind == "vorbis" else "opus"
        damaged = (
            ("page-repeated-granule-zeroed", pages[:3] + [rewritten(pages[2], granule=0)] + pages[3:], "page 2 follows page 2"),
            ("page-repeated", pages[:3] + [pages[2]] + pages[3:], "page 2 follows page 2"),
            ("copy-with-zero-granule-first", pages[:2] + [rewritten(pages[2], granule=0)] + pages[2:], "page 2 follows page 2"),
            ("granule-zeroed", pages[:3] + [rewritten(pages[3], granule=0)] + pages[4:], "page 3 goes back in time"),
            ("wrong-checksum", pages[:3] + [rewritten(pages[3], granule=0, fix_crc=False)] + pages[4:], "damaged after page 2"),
            ("two-streams", pages + [rewritten(page, serial=99) for page in pages], "more than one Ogg stream"),
        )
        for damage, damaged_pages, fault in damaged:
            yield f"{kind}-{damage}.{extension}", b"".join(damaged_pages), refused, fault
        # What a cut last page leaves: the audio up to the page before it (less Opus's pre-skip).
        whole = b"".join(pages)
        pre_skip = struct.unpack_from("<H", pages[0], 28 + 10)[0] if kind == "opus" else 0
        yield f"{kind}-cut-in-last-page.{extension}", whole[:len(whole) - len(pages[-1]) // 2], renders, granule(pages[-2]) - pre_skip
    yield "speex.ogg", ogg_pages(encoded("vorbis"))[0].replace(b"\x01vorbis", b"Speex   ", 1), refused, "Ogg Speex files are not read"
    # MPEG layer II and III: frames damaged in the middle or at the end, a tag claiming past the end.
    for layer in (2, 3):
        frames = mpeg_frames(layer, 40)
        length = len(frames) // 40
        name = f"mp{layer}"
        # A frame that is not one is skipped, a frame cut short is dropped.
        yield f"{name}-clean.{name}", frames, renders, 40 * 1152
        yield f"{name}-garbage-frame.{name}", frames[:10 * length] + b"\x5a" * length + frames[11 * length:], renders, 39 * 1152
        reserved = frames[:10 * length] + frames[10 * length:10 * length + 2] + b"\xf0" + frames[10 * length + 3:]
        yield f"{name}-reserved-bitrate.{name}", reserved, renders, 39 * 1152
        yield f"{name}-last-frame-cut.{name}", frames[:-length // 2], renders, 39 * 1152
        yield f"{name}-header-only.{name}", frames[:4], refused, "MPEG audio does not decode"
        yield f"{name}-tag-past-end.{name}", b"ID3\x04\x00\x00\x7f\x7f\x7f\x7f" + frames, refused, "not an audio file"
    yield "layer-1.mp3", b"\xff\xff\x90\x00" + bytes(413), refused, "MPEG layer I files are not read"
    if flac is not None:
        data = Path(flac).read_bytes()
        yield "cut-short.flac", data[:100000], refused, "cannot be decoded after frame"
        yield "header-only.flac", data[:42], refused, "holds no audio"
        # An ID3 tag before FLAC (some taggers write one) is skipped, as it is before MPEG audio.
        yield "id3-tag-before.flac", b"ID3\x04\x00\x00\x00\x00\x00\x14" + bytes(20) + data, renders, 6 * 44100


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
