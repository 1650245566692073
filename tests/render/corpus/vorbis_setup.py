"""Vorbis setup headers with codebooks added, as a crafted file holds them: valid ones, which
libvorbis unpacks whether or not a floor or residue uses them."""


def _ilog(value):
    return value.bit_length()


class _Reader:
    """Vorbis packs its fields from the least significant bit of each byte."""
    def __init__(self, packet):
        self.value, self.position = int.from_bytes(packet, "little"), 0

    def read(self, bits):
        field = (self.value >> self.position) & ((1 << bits) - 1)
        self.position += bits
        return field


def _lattice_values(entries, dimensions):
    root = int(entries ** (1.0 / dimensions))
    while (root + 1) ** dimensions <= entries:
        root += 1
    while root ** dimensions > entries:
        root -= 1
    return root


def _skip_codebook(reader):
    assert reader.read(24) == 0x564342
    dimensions, entries = reader.read(16), reader.read(24)
    if reader.read(1):
        reader.read(5)
        entry = 0
        while entry < entries:
            entry += reader.read(_ilog(entries - entry))
    else:
        sparse = reader.read(1)
        for _ in range(entries):
            if not sparse or reader.read(1):
                reader.read(5)
    lookup = reader.read(4)
    if lookup:
        reader.read(64)
        bits = reader.read(4) + 1
        reader.read(1)
        values = _lattice_values(entries, dimensions) if lookup == 1 else entries * dimensions
        reader.read(values * bits)


def ordered_codebook(entries):
    """A one-dimensional codebook of entries (over 2) whose code lengths are L - 1 and L, a
    complete code: 2^L - entries of them L - 1 bits long, the rest L; packed as (value, bits)."""
    length = _ilog(entries - 1)
    shorter = (1 << length) - entries
    return [(0x564342, 24), (1, 16), (entries, 24), (1, 1), (length - 2, 5),
            (shorter, _ilog(entries)), (entries - shorter, _ilog(entries - shorter)), (0, 4)]


def with_codebooks(setup, codebooks):
    """The setup header with the codebooks (lists of (value, bits)) after its own."""
    reader = _Reader(setup)
    reader.read(56)
    count = reader.read(8) + 1
    assert count + len(codebooks) <= 256
    for _ in range(count):
        _skip_codebook(reader)
    books_end, whole = reader.position, reader.value
    added, width = 0, 0
    for value, bits in (field for book in codebooks for field in book):
        added |= value << width
        width += bits
    value = (whole & ((1 << 56) - 1)) | (count + len(codebooks) - 1) << 56
    value |= (whole >> 64 & ((1 << (books_end - 64)) - 1)) << 64 | added << books_end
    value |= (whole >> books_end) << (books_end + width)
    return value.to_bytes((len(setup) * 8 + width + 7) // 8, "little")
