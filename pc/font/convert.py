#!/usr/bin/env python3
"""Converts the console font 8x14 from its X11 PCF file into the C++ data file
console_font.cpp beside this script.

Usage: convert.py [FONT.pcf.gz]   (default: Debian xfonts-terminus-dos ter-u14n_ibm437.pcf.gz)

The font's glyphs come in code page 437 order; each glyph becomes 14 bytes, one per pixel
row, the leftmost pixel in the most significant bit. Codes the font lacks stay blank. The
same file gets the Unicode character that each code page 437 code shows, so that typed text
can be mapped back to codes.
"""
import gzip
import pathlib
import struct
import sys

WIDTH, HEIGHT = 8, 14
DEFAULT = "/usr/share/fonts/X11/misc/ter-u14n_ibm437.pcf.gz"

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_COMPRESSED_METRICS = 0x100

# Code page 437: the pictures shown for the control codes 0x01..0x1F and 0x7F (Python's
# codec maps those codes to control characters), then the codec for 0x80..0xFF.
CONTROL_PICTURES = "\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640" \
                   "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191" \
                   "\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"


def cp437_unicode():
    table = [0] * 256
    for code in range(1, 0x20):
        table[code] = ord(CONTROL_PICTURES[code - 1])
    for code in range(0x20, 0x7F):
        table[code] = code
    table[0x7F] = 0x2302
    for code in range(0x80, 0x100):
        table[code] = ord(bytes([code]).decode("cp437"))
    return table


class Table:
    def __init__(self, data, offset):
        self.data = data
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.order = ">" if self.format & 4 else "<"
        self.pos = offset + 4

    def read(self, fmt):
        values = struct.unpack_from(self.order + fmt, self.data, self.pos)
        self.pos += struct.calcsize(self.order + fmt)
        return values if len(values) > 1 else values[0]


def read_pcf(path):
    data = gzip.open(path).read() if str(path).endswith(".gz") else open(path, "rb").read()
    if data[:4] != b"\x01fcp":
        sys.exit(f"{path}: not a PCF font")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, _fmt, _size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
        tables[kind] = offset

    accel = Table(data, tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS)))
    accel.read("8B")
    font_ascent, _font_descent = accel.read("ii")

    metrics_table = Table(data, tables[PCF_METRICS])
    metrics = []
    if metrics_table.format & PCF_COMPRESSED_METRICS:
        for _ in range(metrics_table.read("H")):
            lsb, _rsb, _width, ascent, _descent = (v - 0x80 for v in metrics_table.read("5B"))
            metrics.append((lsb, ascent))
    else:
        for _ in range(metrics_table.read("I")):
            lsb, _rsb, _width, ascent, _descent, _attr = metrics_table.read("hhhhhH")
            metrics.append((lsb, ascent))

    bitmaps = Table(data, tables[PCF_BITMAPS])
    glyphs = bitmaps.read("I")
    offsets = [bitmaps.read("I") for _ in range(glyphs)]
    sizes = bitmaps.read("4I")
    pad = 1 << (bitmaps.format & 3)
    msb_first = bool(bitmaps.format & 8)
    if (bitmaps.format >> 4) & 3:
        sys.exit(f"{path}: scan units other than bytes are not supported")
    bits = data[bitmaps.pos:bitmaps.pos + sizes[bitmaps.format & 3]]

    enc = Table(data, tables[PCF_BDF_ENCODINGS])
    min2, max2, min1, max1, _default = enc.read("5H")
    if min1 != 0 or max1 != 0:
        sys.exit(f"{path}: not a single-byte font")
    index = {code: enc.read("H") for code in range(min2, max2 + 1)}

    font = [[0] * HEIGHT for _ in range(256)]
    missing = []
    for code in range(256):
        glyph = index.get(code, 0xFFFF)
        if glyph == 0xFFFF:
            missing.append(code)
            continue
        lsb, ascent = metrics[glyph]
        rows = []
        stride = (WIDTH + 8 * pad - 1) // (8 * pad) * pad
        # A glyph's bitmap covers its ink box; place it in the cell by its bearings.
        top = font_ascent - ascent
        for r in range(HEIGHT - top if top >= 0 else HEIGHT):
            start = offsets[glyph] + r * stride
            if start >= len(bits) or (glyph + 1 < glyphs and start >= offsets[glyph + 1]):
                break
            byte = bits[start]
            if not msb_first:
                byte = int(f"{byte:08b}"[::-1], 2)
            rows.append(byte)
        for r, byte in enumerate(rows):
            y = top + r
            if 0 <= y < HEIGHT:
                font[code][y] = (byte >> lsb) & 0xFF if lsb >= 0 else (byte << -lsb) & 0xFF
    # Code 0 shows blank on the PC; the font's glyph there is its missing-glyph box.
    font[0] = [0] * HEIGHT
    return font, missing


def main():
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else DEFAULT)
    font, missing = read_pcf(source)
    out = pathlib.Path(__file__).with_name("console_font.cpp")
    lines = [
        "// Generated by pc/font/convert.py from " + source.name + "; do not edit.",
        "// The console font 8x14 (SIL Open Font License 1.1, see LICENSE beside this file).",
        "// Codes missing from the font: " + ", ".join(f"0x{c:02X}" for c in missing) + " (blank).",
        '#include "pc/font/console_font.h"',
        "",
        "namespace pc {",
        "",
        "const std::array<Glyph, 256> console_font_8x14 = {{",
    ]
    for code, rows in enumerate(font):
        lines.append("    {{" + ", ".join(f"0x{b:02X}" for b in rows) + f"}}}}, // 0x{code:02X}")
    lines += ["}};", "", "const std::array<char32_t, 256> cp437_unicode = {{"]
    table = cp437_unicode()
    for row in range(0, 256, 8):
        lines.append("    " + " ".join(f"0x{u:04X}," for u in table[row:row + 8]))
    lines += ["}};", "", "} // namespace pc", ""]
    out.write_text("\n".join(lines))
    print(f"wrote {out} (missing: {', '.join(f'0x{c:02X}' for c in missing) or 'none'})")


if __name__ == "__main__":
    main()
