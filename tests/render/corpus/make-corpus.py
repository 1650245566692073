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
import random
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import vorbis_setup  # noqa: E402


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


def library(name, signatures):
    """A C library with its functions' result and argument types: {name: (result, [arguments])}."""
    loaded = ctypes.CDLL(ctypes.util.find_library(name))
    for function, (result, arguments) in signatures.items():
        getattr(loaded, function).restype = result
        getattr(loaded, function).argtypes = arguments
    return loaded


POINTER, INT, LONG, SIZE = ctypes.c_void_p, ctypes.c_int, ctypes.c_long, ctypes.c_size_t


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", INT), ("channels", INT), ("format", INT), ("sections", INT),
                ("seekable", INT)]


SNDFILE = {"sf_open": (POINTER, [ctypes.c_char_p, INT, ctypes.POINTER(SfInfo)]), "sf_close": (INT, [POINTER]),
           "sf_writef_float": (ctypes.c_int64, [POINTER, ctypes.POINTER(ctypes.c_float), ctypes.c_int64])}


SNDFILE_FORMATS = {"vorbis": 0x200060, "opus": 0x200064, "wav": 0x010002, "rf64": 0x220002, "w64": 0x0B0002,
                   "aiff": 0x020002, "caf": 0x180002, "flac": 0x170002}


def encoded(kind, frames=48000 * 2, rate=48000, channels=2):
    """A tone written by libsndfile: Ogg Vorbis ("vorbis"), Opus ("opus") or 16-bit PCM in another container."""

    sndfile = library("sndfile", SNDFILE)
    values = [0.3 * math.sin(i // channels * 0.03) for i in range(channels * frames)]
    samples = (ctypes.c_float * (channels * frames))(*values)
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "encoded"
        info = SfInfo(0, rate, channels, SNDFILE_FORMATS[kind], 0, 0)
        sound = sndfile.sf_open(str(path).encode(), 0x20, ctypes.byref(info))
        assert sound, f"libsndfile cannot write {kind}"
        sndfile.sf_writef_float(sound, samples, frames)
        sndfile.sf_close(sound)
        return path.read_bytes()


def ogg_page(serial, sequence, *packets, flags=0, granule_position=0):
    """One page holding whole packets (of under 64 kB together)."""
    lacing = b"".join(bytes([255] * (len(packet) // 255) + [len(packet) % 255]) for packet in packets)
    header = b"OggS\0" + bytes([flags]) + struct.pack("<qIII", granule_position, serial, sequence, 0)
    return rewritten(header + bytes([len(lacing)]) + lacing + b"".join(packets))


def with_setup(pages, codebooks):
    """The Vorbis stream (its comment and setup headers on its second page) with codebooks added to
    its setup header."""
    segments = pages[1][26]
    packets, body, current = [], 27 + segments, b""
    for lacing in pages[1][27:27 + segments]:
        current += pages[1][body:body + lacing]
        body += lacing
        if lacing < 255:
            packets.append(current)
            current = b""
    comment, setup = packets
    serial, sequence = struct.unpack_from("<II", pages[1], 14)
    return [pages[0], ogg_page(serial, sequence, comment, vorbis_setup.with_codebooks(setup, codebooks))] + pages[2:]


def with_rate(pages, rate):
    """The Vorbis stream with another sample rate in its identification header."""
    first = bytearray(pages[0])
    first[28 + 12:28 + 16] = struct.pack("<I", rate)
    return [rewritten(bytes(first))] + pages[1:]


def flagged(page, set_flags=0, clear_flags=0):
    """The page with header flags set or cleared (2 begins a stream, 4 ends it)."""
    page = bytearray(page)
    page[5] = (page[5] | set_flags) & ~clear_flags
    return rewritten(bytes(page))


def skeleton_before(pages):
    """A Skeleton 3.0 stream (an index of the others, as some muxers write) around the first page."""
    fishead = b"fishead\0" + struct.pack("<HHqqqq", 3, 0, 0, 1000, 0, 1000) + bytes(20)
    return [ogg_page(7, 0, fishead, flags=2), pages[0], ogg_page(7, 1, b"", flags=4)] + pages[1:]


def id3v2(version, size, footer=False):
    """An ID3v2 tag of size bytes of padding after its header, its size syncsafe (7 bits a byte)."""
    syncsafe = bytes((size >> shift) & 0x7F for shift in (21, 14, 7, 0))
    flags = 0x10 if footer else 0
    tag = b"ID3" + bytes([version, 0, flags]) + syncsafe + bytes(size)
    return tag + (b"3DI" + bytes([version, 0, flags]) + syncsafe if footer else b"")


ID3V2_TAGS = (("id3v23", id3v2(3, 200)), ("id3v23-id3v24f", id3v2(3, 200) + id3v2(4, 1000, footer=True)),
              ("id3v24f-id3v23-id3v24", id3v2(4, 130, footer=True) + id3v2(3, 300) + id3v2(4, 129)))

TRAILERS = (("id3v1", b"TAG" + b"Title".ljust(30, b"\0") + bytes(95)),
            ("ape", b"APETAGEX" + struct.pack("<IIII", 2000, 32, 0, 0) + bytes(8)),
            ("zeros", bytes(4096)))


def long_comment(kind, data, length):
    """The file with a comment of length bytes, written by the codec's own tools."""
    with tempfile.TemporaryDirectory() as folder:
        source, result = Path(folder) / "in", Path(folder) / "out"
        if kind == "vorbis":
            source.write_bytes(data)
            (Path(folder) / "tags").write_text("COMMENT=" + "x" * length + "\n")
            subprocess.run(["vorbiscomment", "-w", "-c", str(Path(folder) / "tags"), str(source), str(result)], check=True)
        else:
            source.write_bytes(riff(fmt(rate=48000), chunk(b"data", tone(48000))))
            piece = 100_000
            comments = [arg for _ in range(length // piece) for arg in ("--comment", "COMMENT=" + "x" * piece)]
            subprocess.run(["opusenc", "--quiet", *comments, str(source), str(result)], check=True)
        return result.read_bytes()


def mpeg_frames(layer, count, rate=44100, mono=False):
    """MPEG-1 layer II or III frames of silence, 44.1 or 48 kHz, stereo or mono: a header, then
    zeros (no bits allocated, no side information), which decode to 1152 frames each."""
    bitrate = {2: 160000, 3: 128000}[layer]
    header = bytes([0xFF, 0xF8 | (4 - layer) << 1 | 1, 9 << 4 | (rate == 48000) << 2, 0xC0 if mono else 0])
    return (header + bytes(144 * bitrate // rate - 4)) * count


def cases(flac):
    good = tone(1000)
    refused, renders, reference = "refused", "renders", "reference"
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
    # Ogg: pages repeated, lost or out of time, streams chained, multiplexed or left open, tags and
    # padding after the last page. Each decodes as libvorbisfile or libopusfile decode it: what the
    # players give, and never memory the decoder did not write.
    for kind in ("vorbis", "opus"):
        pages = ogg_pages(encoded(kind))
        extension = "ogg" if kind == "vorbis" else "opus"
        audio = [granule(page) for page in pages[2:]]
        other = [rewritten(page, serial=99) for page in ogg_pages(encoded(kind, frames=30000))]
        odd = (
            ("page-repeated-granule-zeroed", pages[:3] + [rewritten(pages[2], granule=0)] + pages[3:]),
            ("page-repeated", pages[:3] + [pages[2]] + pages[3:]),
            ("copy-with-zero-granule-first", pages[:2] + [rewritten(pages[2], granule=0)] + pages[2:]),
            ("granule-zeroed", pages[:3] + [rewritten(pages[3], granule=0)] + pages[4:]),
            ("granule-minus-one-between", pages[:3] + [rewritten(pages[3], granule=-1)] + pages[4:]),
            ("wrong-checksum", pages[:3] + [rewritten(pages[3], granule=0, fix_crc=False)] + pages[4:]),
            ("page-lost", pages[:3] + pages[4:]),
            # What some encoders write: the first audio page's position is negative (-104 here).
            ("negative-granule-first", pages[:2] + [rewritten(page, granule=g - audio[0] - 104) for page, g in zip(pages[2:], audio)]),
            ("pages-after-eos", pages[:-3] + [flagged(pages[-3], set_flags=4)] + pages[-2:]),
            ("no-eos", pages[:-1] + [flagged(pages[-1], clear_flags=4)]),
            ("chained", pages + other),
            ("multiplexed", pages[:1] + other[:1] + pages[1:3] + other[1:] + pages[3:]),
            ("skeleton", skeleton_before(pages)),
            ("cut-in-last-page", pages[:-1] + [pages[-1][:len(pages[-1]) // 2]]),
        )
        for damage, odd_pages in odd:
            yield f"{kind}-{damage}.{extension}", b"".join(odd_pages), reference, "do not decode"
        for trailer, data in TRAILERS:
            yield f"{kind}-then-{trailer}.{extension}", b"".join(pages) + data, reference, "do not decode"
        commented = long_comment(kind, b"".join(pages), 1_000_000)
        yield f"{kind}-long-comment.{extension}", commented, reference, "do not decode"
        # A page lost inside the comment: the header is damaged, and is not mended by being skipped.
        yield f"{kind}-long-comment-page-lost.{extension}", b"".join(ogg_pages(commented)[:5] + ogg_pages(commented)[6:]), reference, "do not decode"
        # A chain whose second stream has another rate or channel count (or, in Vorbis, either) is
        # refused where it changes.
        changes = [("mono", 44100 if kind == "vorbis" else 48000, 1)]
        changes += [("44100-hz", 44100, 2), ("mono-48000-hz", 48000, 1)] if kind == "vorbis" else []
        for change, rate, channels in changes:
            changed = ogg_pages(encoded(kind, frames=20000, rate=rate, channels=channels))
            yield (f"{kind}-chained-{change}.{extension}", b"".join(pages + [rewritten(page, serial=98) for page in changed]), refused,
                   "a chained stream changes the ")
    # Chained Vorbis streams keep their headers in memory: up to 500 are read.
    tiny = ogg_pages(encoded("vorbis", frames=200))
    for links, outcome, detail in ((500, reference, "do not decode"), (501, refused, "it chains 501 Vorbis streams; at most 500")):
        chain = [rewritten(page, serial=1000 + link) for link in range(links) for page in tiny]
        yield f"vorbis-{links}-chained.ogg", b"".join(chain), outcome, detail
    # Setup headers of a few kB that libvorbis would unpack to a stack overflow (one codebook of
    # 1,100,000 entries), 900 MB (200 of 500,000) or, chained, tables of 1.9 MB a stream 40 times:
    # refused before libvorbis sees them.
    short = ogg_pages(encoded("vorbis", frames=2400))
    for name, books, detail in (("vorbis-codebook-1100000.ogg", [vorbis_setup.ordered_codebook(1_100_000)], "28 MB"),
                                ("vorbis-200-codebooks-500000.ogg", [vorbis_setup.ordered_codebook(500_000)] * 200, "2480 MB")):
        yield name, b"".join(with_setup(short, books)), refused, f"setup header of its Vorbis stream 1 unpacks to {detail} of codebooks; at most 2 MB"
    large = with_setup(short, [vorbis_setup.ordered_codebook(72_000)])
    yield ("vorbis-40-chained-large-codebooks.ogg", b"".join(rewritten(page, serial=2000 + link) for link in range(40) for page in large),
           refused, "chained Vorbis streams unpack to over 64 MB of codebooks (by stream 34); at most 64 MB")
    for first, then, name in (("vorbis", "opus", "vorbis-then-opus.ogg"), ("opus", "vorbis", "opus-then-vorbis.opus")):
        other = [rewritten(page, serial=97) for page in ogg_pages(encoded(then, frames=20000))]
        yield (name, b"".join(ogg_pages(encoded(first)) + other), refused,
               f"a chained stream is not {first.capitalize()} (stream 2 is {then.capitalize()})")
    # A 32-bit rate past the range of int, named as it is.
    yield "vorbis-rate-4294967295.ogg", b"".join(with_rate(short, 0xFFFFFFFF)), refused, "sample rate of 4294967295 Hz"
    yield "speex.ogg", ogg_pages(encoded("vorbis"))[0].replace(b"\x01vorbis", b"Speex   ", 1), refused, "Ogg Speex files are not read"
    yield "skeleton-only.ogg", skeleton_before(ogg_pages(encoded("vorbis")))[0], refused, "Ogg of another codec files are not read"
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
        for trailer, data in TRAILERS:
            yield f"{name}-then-{trailer}.{name}", frames + data, reference, "do not decode"
        # A change of rate or of channels that lasts is refused; a few frames of another are left out.
        for change, other in (("48000-hz", mpeg_frames(layer, 40, rate=48000)), ("mono", mpeg_frames(layer, 40, mono=True))):
            yield f"{name}-then-{change}.{name}", frames + other, refused, "its MPEG frames change the sample rate or the channels"
            yield f"{name}-3-frames-{change}-between.{name}", frames[:20 * length] + other[:3 * len(other) // 40] + frames[20 * length:], reference, "-"
        # Twice 10 such frames with the stream's own between are not 16 in a row.
        stretch = mpeg_frames(layer, 10, rate=48000)
        yield (f"{name}-10-frames-48000-hz-twice-between.{name}", frames[:10 * length] + stretch + frames[10 * length:15 * length] + stretch
               + frames[15 * length:], reference, "-")
    # Version bits 01 are reserved: no MPEG audio at all.
    yield "reserved-version.mp3", b"\xff\xeb\x90\x00" + bytes(413), refused, "not an audio file"
    yield "layer-1.mp3", (b"\xff\xff\x90\x00" + bytes(308)) * 3, refused, "MPEG layer I files are not read"
    # A lone sync before other bytes is no audio: refused at once, not looked through to the end.
    yield "sync-then-random.mp3", b"\xff\xfb\x90\x00" + random.Random(7).randbytes(2 << 20), refused, "not an audio file"
    if flac is not None:
        data = Path(flac).read_bytes()
        yield "cut-short.flac", data[:100000], refused, "cannot be decoded after frame"
        yield "header-only.flac", data[:42], refused, "holds no audio"
        # An ID3 tag before FLAC (some taggers write one) is skipped, as it is before MPEG audio.
        yield "id3-tag-before.flac", b"ID3\x04\x00\x00\x00\x00\x00\x14" + bytes(20) + data, renders, 6 * 44100
    # Containers libsndfile has and this program does not read, each refused by name.
    for magic, offset, name in (("RIFX", 0, "big-endian WAV (RIFX)"), (".snd", 0, "Sun AU"), ("dns.", 0, "Sun AU"),
                                ("NIST_1A", 0, "NIST SPHERE"), ("Creative Voice File", 0, "Creative VOC"),
                                ("PVF1", 0, "Portable Voice Format"), ("Extended Instrument:", 0, "FastTracker 2 XI"),
                                ("2BIT", 0, "Audio Visual Research"), (" paf", 0, "Ensoniq PARIS"), ("fap ", 0, "Ensoniq PARIS"),
                                ("MATLAB", 0, "MATLAB"), ("ALawSoundFile", 0, "Psion WVE"), ("MPC2000", 0, "Akai MPC 2000"),
                                ("16SV", 8, "IFF 16SV")):
        label = magic.strip(" .:").split()[0].lower()
        data = (b"FORM\0\0\x10\0" if offset else b"") + magic.encode() + bytes(600)
        yield f"other-{label}.audio", data, refused, f"{name} files are not read"


def encoded_by(command):
    """1.5 s of a 44.1 kHz stereo tone encoded by the command: the input's name follows it, then the
    output's, or (with "-o" last) the output's first."""
    with tempfile.TemporaryDirectory() as folder:
        source, result = Path(folder) / "in.wav", Path(folder) / "out"
        source.write_bytes(riff(fmt(), chunk(b"data", tone(66150))))
        files = [str(result), str(source)] if command[-1] == "-o" else [str(source), str(result)]
        subprocess.run(command + files, check=True)
        return result.read_bytes()


def looked_through_cases():
    """Bytes before or among the audio that players look through: each file decodes as the
    reference decoder decodes it (given the whole file)."""
    mp3, ogg = encoded_by(["lame", "--quiet"]), encoded_by(["oggenc", "--quiet", "-o"])
    text_frame = b"TXXX" + struct.pack(">I", 240) + b"\0\0\0" + b"notes" * 48
    yield "zeros-before.mp3", bytes(1000) + mp3
    yield "id3v2-then-zeros.mp3", id3v2(3, 200) + bytes(3000) + mp3
    yield "apev2-before.mp3", b"APETAGEX" + struct.pack("<IIII", 2000, 64, 1, 0xA0000000) + bytes(8 + 64) + mp3
    yield "id3v2-50-bytes-short.mp3", id3v2(3, len(text_frame) - 50)[:10] + text_frame + mp3
    yield "id3v2-not-syncsafe.mp3", b"ID3\x03\x00\x00\x00\x00\x00\xfa" + text_frame + mp3
    yield "text-before.ogg", b"Some text a tool wrote first.\n" * 13 + ogg
    # 4 kB of random bytes in the middle: frames whose headers are found there decode (or, of
    # another rate or channel count, are left out), and the rest renders.
    for seed in range(2):
        yield f"random-4kb-between-{seed}.mp3", mp3[:len(mp3) // 2] + random.Random(seed).randbytes(4096) + mp3[len(mp3) // 2:]
    # MP3 in a WAV file (format 0x55, as Windows programs write it), decoded by libmpg123.
    layer3 = struct.pack("<HHIIHHHHIHHH", 0x55, 2, 44100, 16000, 1, 0, 12, 1, 2, 417, 1, 1393)
    yield "mp3-in.wav", riff(chunk(b"fmt ", layer3), chunk(b"fact", struct.pack("<I", 66150)), chunk(b"data", mp3))


def tagged_cases(flac):
    """One to three ID3v2 tags (2.3, 2.4 with a footer) before each container: skipped, so each file
    decodes exactly as the same file without them."""
    plain = {f"plain.{kind}": encoded(kind, frames=3000) for kind in ("wav", "rf64", "w64", "aiff", "caf", "flac")}
    plain["plain.ogg"] = encoded("vorbis")
    plain["plain.opus"] = encoded("opus")
    plain["plain.mp2"] = mpeg_frames(2, 10)
    plain["plain.mp3"] = mpeg_frames(3, 10)
    # Files as the encoders people use write them: LAME's gapless header, oggenc's and opusenc's pages.
    for name, command in (("lame.mp3", ["lame", "--quiet"]), ("oggenc.ogg", ["oggenc", "--quiet", "-o"]),
                          ("opusenc.opus", ["opusenc", "--quiet"])):
        plain[name] = encoded_by(command)
    if flac is not None:
        plain["loop.flac"] = Path(flac).read_bytes()
    for name, data in plain.items():
        yield name, data, "reference", "do not decode"
        for label, tags in ID3V2_TAGS:
            yield f"{label}-{name}", tags + data, "like", name


class Refused(Exception):
    """The reference decoder cannot decode the file (or its rate or channels change on the way)."""




def decode_vorbis(path):
    """libvorbisfile, as oggdec and sox call it: the frames as float lists per frame, rate, channels."""
    class VorbisInfo(ctypes.Structure):
        _fields_ = [("version", INT), ("channels", INT), ("rate", LONG)]

    vorbisfile = library("vorbisfile", {
        "ov_fopen": (INT, [ctypes.c_char_p, POINTER]),
        "ov_info": (ctypes.POINTER(VorbisInfo), [POINTER, INT]),
        "ov_read_float": (LONG, [POINTER, POINTER, INT, ctypes.POINTER(INT)]),
        "ov_clear": (INT, [POINTER])})
    handle = ctypes.create_string_buffer(16384)  # an OggVorbis_File, larger than any build's
    if vorbisfile.ov_fopen(str(path).encode(), handle) != 0:
        raise Refused()
    try:
        def shape(link):
            info = vorbisfile.ov_info(handle, link).contents
            return info.channels, info.rate
        channels, rate = shape(-1)
        frames, pcm, link = [], ctypes.POINTER(ctypes.POINTER(ctypes.c_float))(), ctypes.c_int()
        while True:
            got = vorbisfile.ov_read_float(handle, ctypes.byref(pcm), 4096, ctypes.byref(link))
            if got == -3:  # OV_HOLE: a page lost, decoding goes on
                continue
            if got < 0 or (got > 0 and shape(link.value) != (channels, rate)):
                raise Refused()
            if got == 0:
                return frames, rate, channels
            frames.extend([pcm[c][i] for c in range(channels)] for i in range(got))
    finally:
        vorbisfile.ov_clear(handle)


def decode_opus(path):
    """libopusfile, as opusdec calls it; always 48 kHz."""
    opusfile = library("opusfile", {
        "op_open_file": (POINTER, [ctypes.c_char_p, ctypes.POINTER(INT)]),
        "op_channel_count": (INT, [POINTER, INT]),
        "op_read_float": (INT, [POINTER, ctypes.POINTER(ctypes.c_float), INT, ctypes.POINTER(INT)]),
        "op_free": (None, [POINTER])})
    handle = opusfile.op_open_file(str(path).encode(), ctypes.byref(ctypes.c_int()))
    if not handle:
        raise Refused()
    try:
        channels = opusfile.op_channel_count(handle, -1)
        frames, buffer, link = [], (ctypes.c_float * (4096 * 8))(), ctypes.c_int()
        while True:
            got = opusfile.op_read_float(handle, buffer, len(buffer) // 8 * channels, ctypes.byref(link))
            if got == -3:  # OP_HOLE
                continue
            if got < 0 or (got > 0 and opusfile.op_channel_count(handle, link.value) != channels):
                raise Refused()
            if got == 0:
                return frames, 48000, channels
            frames.extend(buffer[i * channels:(i + 1) * channels] for i in range(got))
    finally:
        opusfile.op_free(handle)


def decode_mpeg(path):
    """libmpg123, as mpg123 itself: quiet, gapless, 32-bit float, a frame at a time. A frame of
    another rate or channel count than the first (a header found in damaged bytes) is left out;
    16 in a row are a stream that changes, and refused."""
    mpg123 = library("mpg123", {
        "mpg123_new": (POINTER, [ctypes.c_char_p, ctypes.POINTER(INT)]),
        "mpg123_param": (INT, [POINTER, INT, LONG, ctypes.c_double]),
        "mpg123_format_none": (INT, [POINTER]),
        "mpg123_format": (INT, [POINTER, LONG, INT, INT]),
        "mpg123_open": (INT, [POINTER, ctypes.c_char_p]),
        "mpg123_getformat": (INT, [POINTER, ctypes.POINTER(LONG), ctypes.POINTER(INT), ctypes.POINTER(INT)]),
        "mpg123_decode_frame": (INT, [POINTER, ctypes.POINTER(LONG), ctypes.POINTER(ctypes.POINTER(ctypes.c_float)),
                                      ctypes.POINTER(SIZE)]),
        "mpg123_delete": (None, [POINTER])})
    handle = mpg123.mpg123_new(None, ctypes.byref(ctypes.c_int()))
    try:
        mpg123.mpg123_param(handle, 2, 0x20 | 0x40 | 0x2000, 0.0)  # MPG123_ADD_FLAGS: QUIET, GAPLESS, SKIP_ID3V2
        mpg123.mpg123_param(handle, 14, -1, 0.0)  # MPG123_RESYNC_LIMIT: look through junk to the end
        mpg123.mpg123_format_none(handle)
        for rate in (8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000):
            mpg123.mpg123_format(handle, rate, 3, 0x200)  # mono or stereo, MPG123_ENC_FLOAT_32
        rate, channels, encoding = ctypes.c_long(), ctypes.c_int(), ctypes.c_int()
        if mpg123.mpg123_open(handle, str(path).encode()) != 0 or mpg123.mpg123_getformat(handle, rate, channels, encoding) != 0:
            raise Refused()
        shape = (rate.value, channels.value)
        frames, number, audio, size, foreign = [], ctypes.c_long(), ctypes.POINTER(ctypes.c_float)(), ctypes.c_size_t(), 0
        while True:
            result = mpg123.mpg123_decode_frame(handle, ctypes.byref(number), ctypes.byref(audio), ctypes.byref(size))
            if result == -11:  # MPG123_NEW_FORMAT
                mpg123.mpg123_getformat(handle, rate, channels, encoding)
                continue
            if result == -12:  # MPG123_DONE
                return frames, shape[0], shape[1]
            if result != 0:
                raise Refused()
            if (rate.value, channels.value) != shape:
                foreign += 1
                if foreign == 16:
                    raise Refused()
                continue
            foreign = 0
            count = size.value // 4 // shape[1]
            frames.extend(audio[i * shape[1]:(i + 1) * shape[1]] for i in range(count))
    finally:
        mpg123.mpg123_delete(handle)


def decode_pcm(path):
    """libsndfile: only the number of frames (the tests render such a file at its own depth)."""
    sndfile = library("sndfile", SNDFILE)
    info = SfInfo()
    sound = sndfile.sf_open(str(path).encode(), 0x10, ctypes.byref(info))
    if not sound:
        raise Refused()
    sndfile.sf_close(sound)
    return info.frames


DECODERS = {".ogg": decode_vorbis, ".opus": decode_opus, ".mp2": decode_mpeg, ".mp3": decode_mpeg}


def float_wav(frames, rate, channels):
    data = b"".join(struct.pack(f"<{channels}f", *frame) for frame in frames)
    return riff(fmt(channels=channels, rate=rate, bits=32, tag=3), chunk(b"data", data))


def outcome(folder, name, outcome, detail, frames_of):
    """The line of outcomes.tsv: "refused" and a part of the line the renderer prints, or "renders",
    the frames it writes and the file whose render it must equal sample for sample."""
    path = folder / name
    if outcome == "like":
        return f"renders\t{frames_of[detail]}\t{detail}"
    if outcome != "reference":
        return f"{outcome}\t{detail}"
    decoder = DECODERS.get(detail, DECODERS.get(path.suffix))
    try:
        if decoder is None:
            frames_of[name] = decode_pcm(path)
            return f"renders\t{frames_of[name]}"
        frames, rate, channels = decoder(path)
    except Refused:
        return f"refused\t{name}: it"
    if not frames:
        return "refused\tholds no audio"
    reference = name + ".reference.wav"
    (folder / reference).write_bytes(float_wav(frames, rate, channels))
    frames_of[name] = len(frames)
    return f"renders\t{len(frames)}\t{reference}"


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    flac = sys.argv[2] if len(sys.argv) > 2 else None
    frames_of = {}
    with open(folder / "outcomes.tsv", "w") as outcomes:
        looked_through = [(name, data, "reference", ".mp3" if name.endswith(".wav") else "-") for name, data in looked_through_cases()]
        for name, data, kind, detail in [*cases(flac), *tagged_cases(flac), *looked_through]:
            (folder / name).write_bytes(data)
            outcomes.write(f"{name}\t{outcome(folder, name, kind, detail, frames_of)}\n")


if __name__ == "__main__":
    main()
