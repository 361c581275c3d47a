#!/usr/bin/env python3
"""Draws the program's placeholder card sheets and its icons, with the standard library only.

Card sheets (Quillane/Resources/image): the tile grid matches the img_x/img_y of card.json; each tile
shows its card number (or element type name) on a flat colour. They carry no game art: users who own
the game's card pictures replace these files with their own sheets of the same grid.
Icons (Resources/): simple flat pictures of our own; ICO files embed one PNG image.
Shop pictures (Resources/): a plain shop front with the shop's name, one per picture of the shop editor;
users may replace them with pictures of their own under the same names.
"""

import json
import struct
import zlib

from factsheets import out_path, write_text

# --- PNG / ICO writers --------------------------------------------------------------------------


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_rgba(width, height, pixels):
    """pixels: bytearray of width*height*4 bytes."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw += pixels[y * stride:(y + 1) * stride]
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def png_indexed(width, height, palette, indices):
    """indices: bytearray of width*height palette indices; palette: list of (r, g, b)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw += indices[y * width:(y + 1) * width]
    plte = b"".join(bytes(c) for c in palette)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
            + _chunk(b"PLTE", plte) + _chunk(b"tRNS", b"\x00")  # index 0 transparent
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def ico_from_png(size, png):
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(png), 6 + 16)
    return header + entry + png


def write_bytes(path, data):
    import os
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


# --- 5x7 bitmap font ----------------------------------------------------------------------------

FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    " ": ["00000"] * 7,
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
}


def text_size(text, scale):
    return (len(text) * 6 - 1) * scale, 7 * scale


class Canvas:
    """Pixel buffer holding one value per pixel: a palette index or an RGBA tuple."""

    def __init__(self, width, height, fill):
        self.w, self.h = width, height
        self.px = [fill] * (width * height)

    def rect(self, x0, y0, x1, y1, value):
        x0, y0, x1, y1 = max(0, x0), max(0, y0), min(self.w, x1), min(self.h, y1)
        for y in range(y0, y1):
            self.px[y * self.w + x0:y * self.w + x1] = [value] * (x1 - x0)

    def frame(self, x0, y0, x1, y1, thick, value):
        self.rect(x0, y0, x1, y0 + thick, value)
        self.rect(x0, y1 - thick, x1, y1, value)
        self.rect(x0, y0, x0 + thick, y1, value)
        self.rect(x1 - thick, y0, x1, y1, value)

    def text(self, x, y, text, scale, value):
        for ch in text:
            glyph = FONT.get(ch, FONT[" "])
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale,
                                  value)
            x += 6 * scale

    def text_centered(self, cx, cy, text, scale, value):
        w, h = text_size(text, scale)
        self.text(cx - w // 2, cy - h // 2, text, scale, value)

    def disc(self, cx, cy, r, value, inner=0.0):
        for y in range(max(0, int(cy - r - 1)), min(self.h, int(cy + r + 2))):
            for x in range(max(0, int(cx - r - 1)), min(self.w, int(cx + r + 2))):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if inner <= d <= r:
                    self.px[y * self.w + x] = value

    def polygon(self, points, value):
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                self.rect(int(round(a)), y, int(round(b)), y + 1, value)

    def rgba_bytes(self):
        out = bytearray()
        for p in self.px:
            out += bytes(p)
        return out


def fit_scale(text, width, height, margin):
    w, h = text_size(text, 1)
    return max(1, min((width - 2 * margin) // w, (height - 2 * margin) // h))


# --- card sheets --------------------------------------------------------------------------------

LEVEL_COLOURS = [(96, 125, 139), (121, 85, 72), (56, 142, 60), (0, 121, 107), (2, 119, 189),
                 (48, 63, 159), (123, 31, 162), (194, 24, 91), (211, 47, 47), (230, 81, 0),
                 (90, 90, 90)]
TYPE_COLOURS = {"None": (120, 120, 120), "Fire": (211, 47, 47), "Ice": (79, 195, 247),
                "Thunder": (251, 192, 45), "Earth": (121, 85, 72), "Poison": (123, 31, 162),
                "Wind": (102, 187, 106), "Water": (25, 118, 210), "Holy": (224, 224, 224)}
WHITE, BLACK, EMPTY = (255, 255, 255), (20, 20, 20), (0, 0, 0)


def card_sheet(cards, tile, path):
    cols = max(c["img_x"] for c in cards) + 1
    rows = max(c["img_y"] for c in cards) + 1
    palette = [EMPTY, WHITE, BLACK] + LEVEL_COLOURS
    canvas = Canvas(cols * tile, rows * tile, 0)
    border = max(1, tile // 32)
    for c in cards:
        x0, y0 = c["img_x"] * tile, c["img_y"] * tile
        back = c["name"] == "Card back"
        colour = 3 + (len(LEVEL_COLOURS) - 1 if back else min(c["id"] // 11, len(LEVEL_COLOURS) - 2))
        canvas.rect(x0, y0, x0 + tile, y0 + tile, colour)
        canvas.frame(x0 + border, y0 + border, x0 + tile - border, y0 + tile - border, border, 1)
        label = "BACK" if back else str(c["id"])
        scale = fit_scale(label if len(label) > 2 else "000", tile, tile, tile // 6)
        canvas.text_centered(x0 + tile // 2, y0 + tile // 2, label, scale, 1)
    write_bytes(path, png_indexed(canvas.w, canvas.h, palette, bytearray(canvas.px)))


def type_sheet(types, tile, path):
    cols = max(t["img_x"] for t in types) + 1
    rows = max(t["img_y"] for t in types) + 1
    names = [t["name"] for t in types]
    palette = [EMPTY, WHITE, BLACK] + [TYPE_COLOURS.get(n, (128, 128, 128)) for n in names]
    canvas = Canvas(cols * tile, rows * tile, 0)
    longest = max(names, key=len).upper()
    scale = fit_scale(longest, tile, tile, 6)
    for i, t in enumerate(types):
        x0, y0 = t["img_x"] * tile, t["img_y"] * tile
        canvas.disc(x0 + tile / 2, y0 + tile / 2, tile / 2 - 2, 3 + i)
        ink = 2 if t["name"] in ("Holy", "Ice", "Thunder") else 1
        canvas.text_centered(x0 + tile // 2, y0 + tile // 2, t["name"].upper(), scale, ink)
    write_bytes(path, png_indexed(canvas.w, canvas.h, palette, bytearray(canvas.px)))


def card_sheets():
    with open(out_path("Quillane", "Resources", "json", "card.json"), encoding="utf-8") as f:
        cards = json.load(f)
    image = lambda name: out_path("Quillane", "Resources", "image", name)
    type_sheet(cards["card_type"], 128, image("text_0.png"))
    card_sheet(cards["card_info"], 64, image("cards_00.png"))
    card_sheet(cards["card_info"], 256, image("cards_00_remaster.png"))
    card_sheet(cards["card_info"], 256, image("cards_00_sundrel.png"))


# --- icons --------------------------------------------------------------------------------------

CLEAR = (0, 0, 0, 0)
INK = (38, 50, 56, 255)
PAPER = (250, 250, 250, 255)
BLUE = (25, 118, 210, 255)
GREEN = (56, 142, 60, 255)
ORANGE = (239, 108, 0, 255)
PURPLE = (123, 31, 162, 255)
YELLOW = (255, 193, 7, 255)
DARK_YELLOW = (230, 160, 0, 255)


def icon(draw, size=32):
    c = Canvas(size, size, CLEAR)
    draw(c)
    return png_rgba(size, size, c.rgba_bytes())


def draw_folder(c):
    c.polygon([(2, 7), (12, 7), (15, 10), (30, 10), (30, 27), (2, 27)], DARK_YELLOW)
    c.polygon([(2, 13), (30, 13), (30, 27), (2, 27)], YELLOW)


def draw_info(c):
    c.disc(16, 16, 15, BLUE)
    c.text_centered(16, 16, "i", 3, PAPER)


def draw_reset(c):
    c.disc(16, 17, 13, BLUE, inner=8.5)
    c.rect(16, 2, 31, 17, CLEAR)          # open the ring on the upper right
    c.polygon([(12, 0), (22, 6), (12, 12)], BLUE)


def arrow(c, cx, top, bottom, colour, down=True):
    c.rect(cx - 2, min(top, bottom), cx + 3, max(top, bottom), colour)
    if down:
        c.polygon([(cx - 6, bottom - 5), (cx + 7, bottom - 5), (cx + 0.5, bottom + 2)], colour)
    else:
        c.polygon([(cx - 6, top + 5), (cx + 7, top + 5), (cx + 0.5, top - 2)], colour)


def document(c, label, colour):
    c.polygon([(4, 1), (21, 1), (27, 7), (27, 31), (4, 31)], INK)
    c.polygon([(5, 2), (20, 2), (26, 8), (26, 30), (5, 30)], PAPER)
    c.rect(4, 17, 28, 27, colour)
    c.text_centered(16, 22, label, 1, PAPER)


def draw_file(label, colour, down):
    def draw(c):
        document(c, label, colour)
        if down:
            arrow(c, 15, 4, 13, INK, down=True)
        else:
            arrow(c, 15, 5, 14, INK, down=False)
    return draw


def draw_compress(c):
    c.rect(2, 15, 30, 17, INK)
    c.polygon([(9, 2), (23, 2), (16, 12)], BLUE)
    c.polygon([(9, 30), (23, 30), (16, 20)], BLUE)


def draw_uncompress(c):
    c.rect(2, 15, 30, 17, INK)
    c.polygon([(16, 2), (23, 12), (9, 12)], GREEN)
    c.polygon([(16, 30), (23, 20), (9, 20)], GREEN)


def draw_download(c):
    arrow(c, 16, 2, 19, BLUE, down=True)
    c.rect(4, 22, 28, 29, INK)
    c.rect(6, 22, 26, 26, CLEAR)


def draw_badge(letter, colour):
    def draw(c):
        s = c.w
        r = s // 6
        c.rect(r, 1, s - r, s - 1, colour)
        c.rect(1, r, s - 1, s - r, colour)
        for cx, cy in ((r, r), (s - r, r), (r, s - r), (s - r, s - r)):
            c.disc(cx, cy, r - 0.5, colour)
        c.text_centered(s // 2, s // 2, letter, s // 10, PAPER)
    return draw


SAVE_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <path d="M3 3h21l5 5v21H3z" fill="#1976d2" stroke="#263238" stroke-width="1.5"/>
  <rect x="8" y="3" width="13" height="8" fill="#fafafa"/>
  <rect x="16" y="4.5" width="3" height="5" fill="#263238"/>
  <rect x="7" y="17" width="18" height="12" rx="1" fill="#fafafa"/>
  <path d="M10 21h12M10 25h12" stroke="#90a4ae" stroke-width="1.5"/>
</svg>
"""

TOOL_ICONS = [("tamsel.ico", "K", (69, 90, 100, 255)), ("braskGui.ico", "B", (211, 47, 47, 255)),
              ("Vintor.ico", "V", (123, 31, 162, 255)), ("melsk.ico", "M", (0, 121, 107, 255)),
              ("pardle.ico", "P", (239, 108, 0, 255)), ("hollin.ico", "H", (48, 63, 159, 255)),
              ("fenwold.ico", "F", (56, 142, 60, 255)), ("lurvin.ico", "L", (194, 24, 91, 255)),
              ("ostrik.ico", "O", (2, 119, 189, 255))]
APP_COLOUR = (25, 118, 210, 255)


def icons():
    res = lambda name: out_path("Resources", name)
    write_bytes(res("folder.png"), icon(draw_folder))
    write_bytes(res("info.png"), icon(draw_info))
    write_bytes(res("reset.png"), icon(draw_reset))
    write_bytes(res("compress.png"), icon(draw_compress))
    write_bytes(res("uncompress.png"), icon(draw_uncompress))
    for kind, colour in (("csv", GREEN), ("md", ORANGE), ("xml", BLUE)):
        write_bytes(res("%s_save.png" % kind), icon(draw_file(kind.upper(), colour, True)))
        write_bytes(res("%s_upload.png" % kind), icon(draw_file(kind.upper(), colour, False)))
    # Reading a patch text back into the card and draw point editors.
    write_bytes(res("hext_upload.png"), icon(draw_file("HEX", PURPLE, False)))
    write_text(res("save.svg"), SAVE_SVG)
    write_bytes(res("download.ico"), ico_from_png(32, icon(draw_download)))
    app = icon(draw_badge("K", APP_COLOUR), 48)
    write_bytes(res("icon.png"), app)
    write_bytes(res("icon.ico"), ico_from_png(48, app))
    for name, letter, colour in TOOL_ICONS:
        write_bytes(res(name), ico_from_png(48, icon(draw_badge(letter, colour), 48)))


# --- shop pictures ------------------------------------------------------------------------------

# File name (as the shop editor looks it up), label lines, wall colour.
SHOP_PICTURES = [
    ("pet-shop-timber.png", ["TIMBER", "PET SHOP"], (141, 110, 99)),
    ("shop-balamb.png", ["BALAMB", "SHOP"], (2, 119, 189)),
    ("shop-dollet.png", ["DOLLET", "SHOP"], (0, 121, 107)),
    ("shop-timber.png", ["TIMBER", "SHOP"], (121, 85, 72)),
    ("shop-deling.png", ["DELING", "SHOP"], (69, 90, 100)),
    ("shop-winhill.png", ["WINHILL", "SHOP"], (56, 142, 60)),
    ("shop-horizon.png", ["FH", "SHOP"], (96, 125, 139)),
    ("shops-esthar.png", ["ESTHAR", "SHOPS"], (48, 63, 159)),
    ("shop-winhill-laguna.png", ["WINHILL", "LAGUNA"], (85, 139, 47)),
    # The editor names this one without an extension; it is read by its content.
    ("shop-man-from-garden", ["MAN FROM", "GARDEN"], (123, 31, 162)),
]
SKY, AWNING, GLASS, DOOR = (207, 226, 243), (250, 250, 250), (144, 202, 249), (62, 39, 35)


def shop_picture(lines, wall, path, width=320, height=160):
    palette = [EMPTY, WHITE, BLACK, SKY, wall, AWNING, GLASS, DOOR]
    c = Canvas(width, height, 3)
    c.rect(0, height - 12, width, height, 2)                       # street
    c.rect(20, 40, width - 20, height - 12, 4)                     # front wall
    for n, x in enumerate(range(12, width - 12, 24)):              # striped awning
        c.polygon([(x, 30), (x + 24, 30), (x + 24, 52), (x, 52)], 5 if n % 2 == 0 else 4)
    c.frame(12, 30, width - 12, 52, 1, 2)
    c.rect(40, 70, 120, 120, 6)                                     # window
    c.frame(40, 70, 120, 120, 2, 2)
    c.rect(width - 90, 70, width - 50, height - 12, 7)             # door
    c.rect(20, 4, width - 20, 26, 1)                                # sign
    c.frame(20, 4, width - 20, 26, 1, 2)
    c.text_centered(width // 2, 15, " ".join(lines), 2, 2)
    c.text_centered(80, 95, lines[0][:6], 1, 2)
    write_bytes(path, png_indexed(c.w, c.h, palette, bytearray(c.px)))


def shop_pictures():
    for name, lines, wall in SHOP_PICTURES:
        shop_picture(lines, wall, out_path("Resources", name))


def main():
    card_sheets()
    icons()
    shop_pictures()
    print("card sheets, icons and shop pictures written")


if __name__ == "__main__":
    main()
