#!/usr/bin/env python3
"""Writes server/demo/11_logotipos.sql: the demo companies' logos as 24-bit Windows bitmaps.

Each logo is a small BMP (96 x 32 pixels): a coloured square with the company's initials
and three stripes. Run it again only to change the pictures; the SQL is what is loaded.
"""
import os
import struct

WIDTH, HEIGHT = 96, 32

# 5 x 7 glyphs of the letters the initials use.
FONT = {
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'C': ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'J': ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
}

COMPANIES = [
    (1, "NA", (0x1b, 0x5e, 0x20)),   # Nemra Alimentos, matriz: dark green
    (2, "NC", (0x2e, 0x7d, 0x32)),   # Nemra Alimentos, filial Campinas: green
    (3, "SJ", (0x0d, 0x2c, 0x6b)),   # Comércio São João: navy
]


def draw(initials, colour):
    white = (0xff, 0xff, 0xff)
    px = [[white] * WIDTH for _ in range(HEIGHT)]  # px[y][x], y = 0 at the top
    for y in range(HEIGHT):
        for x in range(32):
            px[y][x] = colour
    scale = 2
    x0 = 3
    for ch in initials:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            px[9 + gy * scale + dy][x0 + gx * scale + dx] = white
        x0 += 5 * scale + 3
    for i, y in enumerate((8, 15, 22)):
        for x in range(36, 92 - i * 12):
            for dy in range(3):
                px[y + dy][x] = colour
    return px


def bmp(px):
    row_size = (WIDTH * 3 + 3) // 4 * 4
    image = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        row = bytearray()
        for (r, g, b) in px[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        image += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 3780, 3780, 0, 0)
    return header + info + image


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "11_logotipos.sql")
    with open(out, "w", encoding="utf-8") as f:
        f.write("-- Logos of the demo companies: 24-bit Windows bitmaps, 96 x 32 pixels.\n")
        f.write("-- Written by server/demo/tools/gera_logotipos.py.\n")
        for code, initials, colour in COMPANIES:
            data = bmp(draw(initials, colour)).hex()
            f.write("\nUPDATE nemra_fis.empresa SET logotipo = decode(\n")
            for i in range(0, len(data), 96):
                f.write("  '%s'%s\n" % (data[i:i + 96], "" if i + 96 >= len(data) else ""))
            f.write("  , 'hex') WHERE codigo_empresa = %d;\n" % code)


if __name__ == "__main__":
    main()
