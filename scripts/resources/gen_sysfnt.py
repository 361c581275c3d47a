#!/usr/bin/env python3
"""Writes the text codec's two resource files from the font fact sheet:
Quillane/Resources/sysfnt.txt (glyph table, entry n = text of byte n) and
Quillane/Resources/json/sysfnt_data.json (name lists of the name/icon/colour/GF/place codes).

Run: python3 scripts/resources/gen_sysfnt.py   (facts from $KELVORN_GAMEFACTS or ../shared/gamefacts)
"""

import sys

from factsheets import out_path, read_tsv, write_json, write_text

# The 24 packed pairs in the order the compressor walks them; the byte values come from the sheet
# and must agree with this order (0xE8 upwards).
PAIRS = ["in", "e ", "ne", "to", "re", "HP", "l ", "ll", "GF", "nt", "il", "o ",
         "ef", "on", " w", " r", "wi", "fi", "EC", "s ", "ar", "FE", " S", "ag"]

PER_LINE = 16

APOSTROPHE_BYTE = 0x43


def glyph_entries():
    rows = read_tsv("text_encoding.tsv")
    if len(rows) != 256:
        sys.exit("text_encoding.tsv: expected 256 rows, got %d" % len(rows))
    entries = [""] * 256
    seen = {}
    for row in rows:
        byte = int(row["byte_hex"], 16)
        kind, glyph = row["kind"], row["glyph"]
        if kind == "pair":
            entries[byte] = "{" + glyph + "}"
        elif kind == "char":
            if len(glyph) != 1:
                sys.exit("byte %02X: a character glyph must be one character, got %r" % (byte, glyph))
            if glyph in seen:
                # Two cells with the same picture (0xC8 repeats 0xBD). The encoder could only ever
                # produce the lower byte, so the upper one stays a raw {xHH} escape and round-trips.
                continue
            seen[glyph] = byte
            entries[byte] = glyph
        # control codes, save-screen word pieces and unused cells stay empty: the decoder shows
        # them as {xHH} escapes, which encode back to the same byte.
    entries[0x01] = "{NewPage}"
    entries[0x02] = "\\n"
    # The sheet draws 0x43 as a typographic apostrophe, but it is the only apostrophe the font has and
    # modders type the ASCII one; the codec accepts the typographic forms as aliases when encoding.
    if entries[APOSTROPHE_BYTE] not in ("\u2019", "'"):
        sys.exit("byte %02X: expected the apostrophe, got %r" % (APOSTROPHE_BYTE, entries[APOSTROPHE_BYTE]))
    entries[APOSTROPHE_BYTE] = "'"
    pairs_in_table = [entries[b][1:-1] for b in range(0xE8, 0x100)]
    if pairs_in_table != PAIRS:
        sys.exit("packed pairs in the sheet differ from the compressor's pair order: %r" % pairs_in_table)
    return entries


def check_entries(entries):
    nonempty = [e for e in entries if e]
    if len(nonempty) != len(set(nonempty)):
        sys.exit("glyph table has duplicate entries")
    for n, e in enumerate(entries):
        if '"' in e:
            # A straight double quote would upset the quote-stripping rule of the loader; the font
            # only has typographic quotes (0x3E/0x3F), so this never fires for the western table.
            sys.exit("byte %02X: entry contains a straight double quote" % n)
        if len(e) > 1 and n != 2 and not (e.startswith("{") and e.endswith("}")):
            sys.exit("byte %02X: multi-character entry %r is not a braced name" % (n, e))
        if n != 2 and e.startswith("\\"):
            sys.exit("byte %02X: only the line-break entry may start with a backslash" % n)
        if "," in e and e != ",":
            sys.exit("byte %02X: entry contains a comma" % n)


def render(entries):
    """Comma-terminated entries, PER_LINE per line. The comma glyph is written quoted and must sit
    between two commas on one line so the loader's protection step finds it."""
    cells = ['","' if e == "," else e for e in entries]
    lines = []
    for start in range(0, 256, PER_LINE):
        chunk = cells[start:start + PER_LINE]
        last_line = start + PER_LINE >= 256
        if '","' in chunk and (chunk.index('","') == 0 or (last_line and chunk[-1] == '","')):
            sys.exit("comma glyph would not be enclosed by commas on its line")
        lines.append(",".join(chunk) + ("" if last_line else ","))
    return "\n".join(lines) + "\n"


def load_table(text):
    """The loader's four steps, to prove the file reads back as written."""
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    text = text.replace(',",",', ',";;;",')
    text = text.replace("\n", "")
    pieces = text.split(",")
    out = []
    for piece in pieces:
        piece = piece.replace(";;;", ",")
        if piece.count('"') == 2:
            piece = piece.replace('"', "")
        out.append(piece)
    return out


# --- name lists -------------------------------------------------------------------------------

CHARACTERS = ["Squall", "Zell", "Irvine", "Quistis", "Rinoa", "Selphie", "Seifer", "Edea",
              "Laguna", "Kiros", "Ward", "Angelo", "Griever", "Boko"]

COLORS = ["Darkgrey", "Grey", "Yellow", "Red", "Green", "Blue", "Purple", "White",
          "DarkgreyBlink", "GreyBlink", "YellowBlink", "RedBlink", "GreenBlink", "BlueBlink",
          "PurpleBlink", "WhiteBlink"]

GUARDIAN_FORCES = ["Quezacotl", "Shiva", "Ifrit", "Siren", "Brothers", "Diablos", "Carbuncle",
                   "Leviathan", "Pandemona", "Cerberus", "Alexander", "Doomtrain", "Bahamut",
                   "Cactuar", "Tonberry", "Eden"]

LOCATIONS = ["Galbadia", "Esthar", "Balamb", "Dollet", "Timber", "Trabia", "Centra", "Horizon"]

# Icon parameter 0x20 + position. Names are ours; meanings from text_icons.tsv. Cells without a
# picture and the second button set (whose purpose nobody has pinned down) get neutral IconHH names.
ICONS = {
    0x20: "L2", 0x21: "R2", 0x22: "L1", 0x23: "R1", 0x24: "Triangle", 0x25: "Circle",
    0x26: "Cross", 0x27: "Square", 0x28: "Select", 0x2B: "Start",
    0x2C: "Up", 0x2D: "Right", 0x2E: "Down", 0x2F: "Left",
    0x41: "Junctioned", 0x42: "LimitArrow", 0x43: "GreenStar", 0x44: "InParty",
    0x45: "AbilityJunction", 0x46: "AbilityCommand", 0x47: "AbilityCharacter",
    0x48: "AbilityCharacter2", 0x49: "AbilityParty", 0x4A: "AbilityGF", 0x4B: "AbilityMenu",
    0x4C: "ItemRecovery", 0x4D: "ItemGF", 0x4E: "ItemTent", 0x4F: "ItemBattle", 0x50: "ItemAmmo",
    0x51: "ItemMagazine", 0x52: "ItemMisc",
    0x53: "StatusDeath", 0x54: "StatusPoison", 0x55: "StatusPetrify", 0x56: "StatusDarkness",
    0x57: "StatusSilence", 0x58: "StatusBerserk", 0x59: "StatusZombie",
    0x5A: "StatusDeath2", 0x5B: "StatusDeath3", 0x5C: "StatusDeath4",
    0x5D: "ElementFire",
}


def icon_names():
    rows = {int(r["param_hex"], 16): r for r in read_tsv("text_icons.tsv")}
    names = []
    for param in range(0x20, 0x5E):
        if param not in rows:
            sys.exit("text_icons.tsv has no row for 0x%02X" % param)
        names.append(ICONS.get(param, "Icon%02X" % param))
    return names


NOTE = [
    "Icons 0x24/0x25: the PlayStation name is disputed between sources; Triangle/Circle follows the "
    "majority reading (Circle/Triangle is the alternative).",
    "Icons 0x30-0x3F repeat the buttons of 0x20-0x2F; why a second set exists is unconfirmed, so they "
    "carry neutral names Icon30..Icon3F. Icon29, Icon2A and Icon40 draw nothing.",
    "GuardianForce (code 0x0C, parameters 0x60-0x6F): a single source documents the code as a GF-name "
    "insertion; an older source calls it a spell name. GF reading kept.",
    "Locations position 7 (0x0E 0x27) is the word 'Fisherman's Horizon' in the English game; the "
    "placeholder name is Horizon.",
    "Byte 0x43 is the apostrophe. Its glyph is drawn like a typographic apostrophe (U+2019), one source "
    "lineage maps it to ASCII ' and the other to a double quote (wrong: it is a single mark). The table "
    "gives ASCII ' so that typed text encodes; the encoder also takes U+2019, and U+2018 where the table "
    "has no glyph of its own for it, as 0x43.",
]


def check_names(lists, entries):
    braced = {e for e in entries if len(e) > 1}
    seen = set()
    for key, names in lists.items():
        for name in names:
            if name in seen:
                sys.exit("name %r occurs twice across the name lists" % name)
            seen.add(name)
            if any(word in name for word in ("Var", "Wait", "Jp", "Cursor_location_id")):
                sys.exit("name %r would be read as a codec placeholder" % name)
            if "x" in name and len(name) in (3, 5):
                sys.exit("name %r would be read as a raw byte escape" % name)
            if "{" + name + "}" in braced:
                sys.exit("name %r equals a glyph table entry" % name)
            if any(c in name for c in "{}\n\\"):
                sys.exit("name %r holds a character the codec cannot carry" % name)


def main():
    entries = glyph_entries()
    check_entries(entries)
    text = render(entries)
    table = load_table(text)
    if table != entries:
        sys.exit("sysfnt.txt does not read back as written (%d entries)" % len(table))
    write_text(out_path("Quillane", "Resources", "sysfnt.txt"), text)

    lists = {
        "Characters": CHARACTERS,
        "Icons": icon_names(),
        "Colors": COLORS,
        "GuardianForce": GUARDIAN_FORCES,
        "Locations": LOCATIONS,
    }
    expected = {"Characters": 14, "Icons": 62, "Colors": 16, "GuardianForce": 16, "Locations": 8}
    for key, count in expected.items():
        if len(lists[key]) != count:
            sys.exit("%s: expected %d names, got %d" % (key, count, len(lists[key])))
    check_names(lists, entries)
    data = dict(lists)
    data["note"] = NOTE
    write_json(out_path("Quillane", "Resources", "json", "sysfnt_data.json"), data)
    print("sysfnt.txt: %d entries (%d non-empty); sysfnt_data.json written"
          % (len(table), sum(1 for e in table if e)))


if __name__ == "__main__":
    main()
