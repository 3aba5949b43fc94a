#!/usr/bin/env python3
"""Draws the program's hand cursors, main icon and file-system pictures and writes them out: the cursors
and the icon in the Windows file formats, the pictures of the file-system controls as PNG.

    tools/draw_resources.py                 write resources/cursors/*.cur, resources/icons/** and
                                            platform/gui/glyphs/*.png
    tools/draw_resources.py --check         exit 1 when a committed file differs from what is drawn here
    tools/draw_resources.py --preview DIR   also write 8x enlarged PNGs of every picture to DIR

The pictures are the grids below, so a change to a cursor is a change to its drawing. The output is
deterministic: running the script again reproduces the committed files byte for byte.
"""

import argparse
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
SIZE = 32
GLYPH_SIZE = 16

# A picture is 32 x 32 letters (a file-system picture 16 x 16) between bars, each letter a colour of its
# palette, ' ' transparent.
# Cursors are black and white.
CURSOR_PALETTE = [
    ("#", (0x00, 0x00, 0x00)),
    (".", (0xFF, 0xFF, 0xFF)),
]

# (resource name, hotspot (x, y), picture)
CURSORS = [
    ("ZQV_HANDPOINT", (6, 0), """
|      ##                        |
|     #..#                       |
|     #..#                       |
|     #..#                       |
|     #..#                       |
|     #..###                     |
|     #..#..###                  |
|     #..#..#..##                |
|     #..#..#..#.#               |
| ##  #..#..#..#..#              |
|#..# #..#..#..#..#              |
|#...##........#..#              |
| #...#...........#              |
|  #..............#              |
|   #.............#              |
|   #.............#              |
|    #............#              |
|    #...........#               |
|     #..........#               |
|     #.........#                |
|      #........#                |
|      #........#                |
|      ##########                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
"""),
    ("ZQV_SMALLHANDPOINT", (13, 9), """
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|             ##                 |
|            #..#                |
|            #..#                |
|            #..#                |
|            #..###              |
|            #..#..##            |
|         ## #..#..#.#           |
|        #..##.......#           |
|        #...#.......#           |
|         #..........#           |
|          #.........#           |
|          #........#            |
|           #.......#            |
|           #########            |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
"""),
    ("ZQV_GRABHAND", (4, 2), """
|              ##                |
|         ##  #..#               |
|    ##  #..# #..#  ##           |
|   #..# #..# #..# #..#          |
|   #..# #..# #..# #..#          |
|   #..# #..# #..# #..#          |
|    #..##..# #..##..#           |
|    #..##..# #..##..#           |
|    #..##..# #..##..#   ##      |
|     #..#..###..#..#   #..#     |
|     #..............# #..#      |
|     #..............##..#       |
|     #.................#        |
|     #................#         |
|     #...............#          |
|      #..............#          |
|      #.............#           |
|       #............#           |
|       #...........#            |
|        #..........#            |
|        #..........#            |
|        ############            |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
"""),
    ("ZQV_GRABHANDARROW", (0, 0), """
|#                               |
|##                              |
|#.#                             |
|#..#                            |
|#...#                           |
|#....#                          |
|#.....#                         |
|#......#                        |
|#.......#                       |
|#........#                      |
|#.....#####                     |
|#..#..#         ## ##           |
|#.# #..#       #..#..#          |
|##  #..#     ###..#..###        |
|#    #..#   #..#..#..#..#       |
|     #..#   #..#..#..#..#       |
|      ##    #..#..#..#..#       |
|            #..#..#..#..#  ##   |
|            #...........# #..#  |
|            #............##..#  |
|            #...............#   |
|             #.............#    |
|             #............#     |
|              #..........#      |
|              #..........#      |
|              ############      |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
"""),
    ("ZQV_DRAGHAND", (0, 0), """
|### ##                          |
|#..#..###                       |
|#..#..#..###                    |
|#..#..#..#..#                   |
|#..#..#..#..##                  |
|#...........#.#                 |
|##............#                 |
|#.#...........#                 |
|#..#..........#                 |
|#...#.........#                 |
| #............#                 |
|  #..........#                  |
|   #.........#                  |
|   #........#                   |
|    #.......#                   |
|    #########                   |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
|                                |
"""),
]

# The standard 16-colour palette in Windows order, as (red, green, blue), with the icon's letters.
VGA_PALETTE = [
    ("#", (0x00, 0x00, 0x00)),  # black
    ("m", (0x80, 0x00, 0x00)),  # maroon
    ("g", (0x00, 0x80, 0x00)),  # green
    ("o", (0x80, 0x80, 0x00)),  # olive
    ("n", (0x00, 0x00, 0x80)),  # navy
    ("p", (0x80, 0x00, 0x80)),  # purple
    ("t", (0x00, 0x80, 0x80)),  # teal
    ("s", (0xC0, 0xC0, 0xC0)),  # silver
    ("d", (0x80, 0x80, 0x80)),  # dark grey
    ("r", (0xFF, 0x00, 0x00)),  # red
    ("l", (0x00, 0xFF, 0x00)),  # lime
    ("y", (0xFF, 0xFF, 0x00)),  # yellow
    ("b", (0x00, 0x00, 0xFF)),  # blue
    ("f", (0xFF, 0x00, 0xFF)),  # fuchsia
    ("c", (0x00, 0xFF, 0xFF)),  # cyan
    (".", (0xFF, 0xFF, 0xFF)),  # white
]
# The main icon: a text page whose lines turn from Latin into Cyrillic across a two-way arrow.
ICON = """
|                                |
|    ##################          |
|    #................##         |
|    #..nnnnnnnnnnnn..#s#        |
|    #................#ss#       |
|    #..nnnnnnnnnn....#sss#      |
|    #................######     |
|    #.....................#d    |
|    #..nnnnnnnnnnnnnnnn...#d    |
|    #............r........#d    |
|    #............rr.......#d    |
|    #...n...rrrrrrrr.mmmm.#d    |
|    #..n.n.......rr.m...m.#d    |
|    #.n...n......r..m...m.#d    |
|    #.n...n..........mmmm.#d    |
|    #.nnnnn...b.......m.m.#d    |
|    #.n...n..bb......m..m.#d    |
|    #.n...n.bbbbbbbbm...m.#d    |
|    #........bb...........#d    |
|    #.........b...........#d    |
|    #.....................#d    |
|    #..mmmmmmmmmmmmmmmmm..#d    |
|    #.....................#d    |
|    #..mmmmmmmmmmmmmm.....#d    |
|    #.....................#d    |
|    #..mmmmmmmmmmmmmmmm...#d    |
|    #.....................#d    |
|    #..mmmmmmmmmmm........#d    |
|    #.....................#d    |
|    #######################d    |
|     ddddddddddddddddddddddd    |
|                                |
"""

# The pictures of the file-system controls, in the 16 colours of the icon: (file name, picture).
FILE_GLYPHS = [
    # A hard disk seen from the front: light top and left edges, dark lower edges, the access light.
    ("drive", """
|                |
|                |
|                |
|                |
|  ############  |
| #...........s# |
|#.sssssssssssds#|
|##############d#|
|#.ssssssssssssd#|
|#.sdddddddslssd#|
|#.ssssssssssssd#|
|#dddddddddddddd#|
|################|
|                |
|                |
|                |
"""),
    # A closed folder: tab, lit front and shaded edges.
    ("closed-folder", """
|                |
|                |
|  #####         |
| #.yyyy#        |
|#.yyyyyy####### |
|#.............o#|
|#.yyyyyyyyyyyyo#|
|#.yyyyyyyyyyyyo#|
|#.yyyyyyyyyyyyo#|
|#.yyyyyyyyyyyyo#|
|#.yyyyyyyyyyyyo#|
|#.yyyyyyyyyyyyo#|
|#oooooooooooooo#|
|############### |
|                |
|                |
"""),
    # An open folder: the back with its tab, and the front flap tipped forward.
    ("open-folder", """
|                |
|                |
|  #####         |
| #.yyyy#        |
|#.yyyyyy######  |
|#.yyyyyyyyyyyo# |
|#.yyy###########|
|#.yy#..........#|
|#.y#.yyyyyyyyyo#|
|#.y#.yyyyyyyyo# |
|#.#.yyyyyyyyyo# |
|#.#.yyyyyyyyo#  |
|##.ooooooooooo# |
|##############  |
|                |
|                |
"""),
    # A program: a window with its title bar.
    ("program", """
|                |
|                |
|############### |
|#nnnnnnnnnns#s#d|
|#nnnnnnnnnnsss#d|
|###############d|
|#.............#d|
|#.............#d|
|#.............#d|
|#.............#d|
|#.............#d|
|#.............#d|
|###############d|
| ddddddddddddddd|
|                |
|                |
"""),
    # A sheet of text with its corner turned down.
    ("file", """
|                |
|  #########     |
|  #.......##    |
|  #.......#.#   |
|  #.dddd..####  |
|  #..........#  |
|  #.ddddddd..#  |
|  #..........#  |
|  #.dddddd...#  |
|  #..........#  |
|  #.ddddddd..#  |
|  #..........#  |
|  #.dddd.....#  |
|  #..........#  |
|  ############  |
|                |
"""),
]


def parse_grid(text, palette, size=SIZE):
    """Returns the rows of a barred `size` x `size` picture as lists of palette indexes (None is
    transparent)."""
    pixels = {letter: index for index, (letter, _) in enumerate(palette)}
    pixels[" "] = None
    rows = [line for line in text.splitlines() if line]
    if len(rows) != size:
        raise ValueError(f"picture has {len(rows)} rows, not {size}")
    grid = []
    for row in rows:
        if len(row) != size + 2 or row[0] != "|" or row[-1] != "|":
            raise ValueError(f"row is not {size} pixels between bars: {row!r}")
        grid.append([pixels[ch] for ch in row[1:-1]])
    return grid


def pack_rows(grid, bits, value):
    """Packs the grid bottom-up into DIB rows of `bits` per pixel, each padded to 4 bytes."""
    out = bytearray()
    per_byte = 8 // bits
    for row in reversed(grid):
        line = bytearray()
        for start in range(0, len(row), per_byte):
            byte = 0
            for pixel in row[start:start + per_byte]:
                byte = (byte << bits) | value(pixel)
            line.append(byte)
        line.extend(b"\0" * (-len(line) % 4))
        out += line
    return bytes(out)


def dib_image(grid, bits, palette):
    """The image of an icon directory entry: header, palette, colour bits, then the AND mask.
    Transparent pixels are black under a set mask bit, which leaves the screen as it is."""
    xor = pack_rows(grid, bits, lambda p: 0 if p is None else p)
    mask = pack_rows(grid, 1, lambda p: 1 if p is None else 0)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, bits, 0, len(xor) + len(mask), 0, 0, 0, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for _, (r, g, b) in palette)
    return header + colours + xor + mask


def icon_file(kind, entry_fields, image):
    """An icon (kind 1) or cursor (kind 2) file with one image; the entry's two middle words are
    the planes and bit count of an icon, the hotspot of a cursor."""
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, *entry_fields, len(image), len(directory) + 16)
    return directory + entry + image


def cursor_file(grid, hotspot):
    x, y = hotspot
    if grid[y][x] != 0:
        raise ValueError(f"hotspot {hotspot} is not on the black outline")
    return icon_file(2, (2, 0, x, y), dib_image(grid, 1, CURSOR_PALETTE))


def rgba(grid, palette):
    return [[(0, 0, 0, 0) if p is None else palette[p][1] + (255,) for p in row] for row in grid]


def png_file(rgba):
    """A non-interlaced 8-bit RGBA PNG."""
    height, width = len(rgba), len(rgba[0])
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rgba)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(
        b"IEND", b"")


# The sizes of the icon theme's folders the program installs into (hicolor/NxN/apps).
THEME_ICON_SIZES = [16, 32, 48, 64, 128, 256]


def resized(pixels, size):
    """`pixels` resized to `size` x `size`, nearest neighbour: the drawing's pixels stay sharp squares."""
    height, width = len(pixels), len(pixels[0])
    return [[pixels[y * height // size][x * width // size] for x in range(size)] for y in range(size)]


def enlarged(pixels, scale, background, marker=None):
    """`pixels` blown up `scale` times over a checked background, the pixel `marker` framed in red."""
    out = []
    for y, row in enumerate(pixels):
        for sy in range(scale):
            line = []
            for x, (r, g, b, a) in enumerate(row):
                for sx in range(scale):
                    edge = sx in (0, scale - 1) or sy in (0, scale - 1)
                    if marker == (x, y) and edge:
                        line.append((255, 0, 0, 255))
                    elif a:
                        line.append((r, g, b, 255))
                    else:
                        line.append(background[(x + y) % 2])
            out.append(line)
    return out


def drawn_files():
    """Every generated file as {path relative to the repository: bytes}."""
    files = {}
    for name, hotspot, picture in CURSORS:
        files[f"resources/cursors/{name}.cur"] = cursor_file(parse_grid(picture, CURSOR_PALETTE), hotspot)
    icon = parse_grid(ICON, VGA_PALETTE)
    files["resources/icons/zqvbrantel.ico"] = icon_file(1, (16, 0, 1, 4), dib_image(icon, 4, VGA_PALETTE))
    for size in THEME_ICON_SIZES:
        files[f"resources/icons/hicolor/{size}x{size}/apps/zqvbrantel.png"] = png_file(
            resized(rgba(icon, VGA_PALETTE), size))
    for name, picture in FILE_GLYPHS:
        files[f"platform/gui/glyphs/{name}.png"] = png_file(rgba(parse_grid(picture, VGA_PALETTE, GLYPH_SIZE),
                                                                 VGA_PALETTE))
    return files


def previews():
    """Enlarged pictures for a person to look at, as {file name: PNG bytes}."""
    checks = [(0x9C, 0xC8, 0xE0, 255), (0x8C, 0xB8, 0xD0, 255)]
    out = {}
    for name, hotspot, picture in CURSORS:
        pixels = rgba(parse_grid(picture, CURSOR_PALETTE), CURSOR_PALETTE)
        out[f"{name}.png"] = png_file(enlarged(pixels, 8, checks, hotspot))
    out["zqvbrantel.png"] = png_file(enlarged(rgba(parse_grid(ICON, VGA_PALETTE), VGA_PALETTE), 8, checks))
    for name, picture in FILE_GLYPHS:
        pixels = rgba(parse_grid(picture, VGA_PALETTE, GLYPH_SIZE), VGA_PALETTE)
        out[f"glyph-{name}.png"] = png_file(enlarged(pixels, 8, checks))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed files, write nothing")
    parser.add_argument("--preview", metavar="DIR", help="also write enlarged PNGs to DIR")
    args = parser.parse_args()

    files = drawn_files()
    if args.check:
        stale = [path for path, data in files.items()
                 if not (ROOT / path).is_file() or (ROOT / path).read_bytes() != data]
        for path in stale:
            print(f"{path} differs from its drawing; run tools/draw_resources.py", file=sys.stderr)
        return 1 if stale else 0

    for path, data in files.items():
        target = ROOT / path
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
    if args.preview:
        directory = pathlib.Path(args.preview)
        directory.mkdir(parents=True, exist_ok=True)
        for name, data in previews().items():
            (directory / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
