#!/usr/bin/env python3
"""Writes the general reference lists of Quillane/Resources/json from the name-list fact sheets:
magic, item, gforce, status, stat, devour, special_action, enemy_abilities, monster, field, card, draw.

Names are made unique inside each list (a duplicate gets its id appended) because the editors turn
names back into ids: two entries with one name would silently collapse into the first.
"""

import sys

from factsheets import out_path, read_tsv, write_json

CHARACTERS = ["Squall", "Zell", "Irvine", "Quistis", "Rinoa", "Selphie", "Seifer", "Edea", "Laguna",
              "Kiros", "Ward"]
TARGET_WORDS = {"SELF", "RANDOM ENEMY", "RANDOM ALLY", "LAST ATTACKER", "ALL ENEMIES", "ALL ALLIES",
                "EVERYONE", "RANDOM NONSELF ALLY", "RANDOM ENEMY EACH HIT", "NEW ALLY", "ENEMY TEAM",
                "ALLY TEAM"}


def unique_names(entries, suffix=lambda e: " (id %d)" % e["id"], reserved=()):
    """Appends a suffix to every entry whose name occurs more than once (or is reserved)."""
    counts = {}
    for e in entries:
        counts[e["name"]] = counts.get(e["name"], 0) + 1
    for e in entries:
        if counts[e["name"]] > 1 or e["name"] in reserved:
            e["name"] = e["name"] + suffix(e)
    names = [e["name"] for e in entries]
    if len(names) != len(set(names)):
        sys.exit("names still not unique")
    return entries


def id_list(rows, id_key="id", name_key="name"):
    out = [{"id": int(r[id_key]), "name": r[name_key]} for r in rows]
    return out


def check_position_is_id(key, entries):
    for pos, e in enumerate(entries):
        if e["id"] != pos:
            sys.exit("%s: entry at position %d has id %d" % (key, pos, e["id"]))


def magic():
    data = {
        "magic": unique_names(id_list(read_tsv("magic.tsv"))),
        "magic_type": id_list(read_tsv("elements.tsv")),
        "note": ["magic 0 is the kernel's dummy record; 57-63 have no documented meaning; 64-79 are "
                 "the draw-list entries that give a GF (64 + GF id)."],
    }
    check_position_is_id("magic", data["magic"])
    check_position_is_id("magic_type", data["magic_type"])
    if len(data["magic_type"]) != 8:
        sys.exit("expected 8 elements")
    write_json(out_path("Quillane", "Resources", "json", "magic.json"), data)


def items():
    entries = unique_names(id_list(read_tsv("items.tsv")))
    check_position_is_id("items", entries)
    write_json(out_path("Quillane", "Resources", "json", "item.json"), {"items": entries})
    return entries


def gforce():
    entries = id_list(read_tsv("gf.tsv"))
    check_position_is_id("gforce", entries)
    write_json(out_path("Quillane", "Resources", "json", "gforce.json"), {"gforce": entries})


def status():
    status_rows = read_tsv("status.tsv")
    defence = unique_names(id_list(status_rows))
    check_position_is_id("status", defence)
    if len(defence) != 20:
        sys.exit("expected 20 status-defence bytes")
    ai = [{"id": int(r["status_ai_id"]), "name": r["name"]} for r in read_tsv("battle_ai_status.tsv")]
    ai = unique_names(ai)
    ids = [e["id"] for e in ai]
    if ids != sorted(ids):
        sys.exit("status_ai ids must ascend")
    data = {
        "status": defence,
        "status_ai": ai,
        "note": [
            "status ids 16 and 17 (Confuse, Drain) are UNCONFIRMED: the current wiki swaps them "
            "(Drain, Confuse); the older text and the engine re-implementation give Confuse, Drain.",
            "status id 19 (Vit0) is not read by the vanilla game according to one source.",
            "status_ai 0-47 are the AI status bits; 200-236 are target selectors of the "
            "status-based target command, not statuses (202 is not documented).",
        ],
    }
    write_json(out_path("Quillane", "Resources", "json", "status.json"), data)


def stat():
    names = ["hp", "str", "vit", "mag", "spr", "spd", "eva"]
    write_json(out_path("Quillane", "Resources", "json", "stat.json"), {"stat": [{"name": n} for n in names]})


def devour():
    entries = [{"id": int(r["id"]), "name": r["name"], "kernel_text": r["kernel_text"]}
               for r in read_tsv("devour.tsv")]
    unique_names(entries)
    write_json(out_path("Quillane", "Resources", "json", "devour.json"), {"devour": entries})


def special_action():
    entries = unique_names(id_list(read_tsv("special_action.tsv")))
    check_position_is_id("special_action", entries)
    write_json(out_path("Quillane", "Resources", "json", "special_action.json"), {"special_action": entries})


ABILITY_TYPE_NAMES = {0: "None", 2: "Magic", 4: "Item", 8: "Custom", 179: "Type179", 236: "Seifer"}


def enemy_abilities():
    entries = unique_names(id_list(read_tsv("enemy_abilities.tsv")))
    check_position_is_id("abilities", entries)
    types = []
    for r in read_tsv("ability_types.tsv"):
        code = int(r["code"])
        types.append({"id": code, "name": ABILITY_TYPE_NAMES[code]})
    data = {
        "abilities": entries,
        "abilities_type": types,
        "note": [
            "abilities: many names are community labels, not the kernel.bin text; read the text from "
            "kernel.bin where the exact wording matters.",
            "abilities_type 179 (Type179) is UNCONFIRMED: seen only in c0m127, no documented meaning.",
            "abilities_type 236 (Seifer) reads the monster ability list like 8 (Custom); medium confidence.",
        ],
    }
    write_json(out_path("Quillane", "Resources", "json", "enemy_abilities.json"), data)


def monster():
    entries = []
    for r in read_tsv("monsters.tsv"):
        mid = int(r["id"])
        name = r["name"] or "c0m%03d" % mid
        entries.append({"id": mid, "name": name, "entity_id": int(r["com_id"])})
        if int(r["com_id"]) != mid + 16:
            sys.exit("monster %d: entity id is not id + 16" % mid)
    # Monster names share the AI's target lists with the characters and the target words: a monster
    # named like one of them would compile to the wrong target, so those get the file number too.
    unique_names(entries, suffix=lambda e: " (c0m%03d)" % e["id"],
                 reserved=set(CHARACTERS) | TARGET_WORDS)
    check_position_is_id("monster", entries)
    data = {"monster": entries,
            "note": ["Names are the names stored in the monster files; where two files share a name, or a "
                     "name equals a character or target word, the file number is appended so that every "
                     "name picks one monster. c0m123 has no stored name."]}
    write_json(out_path("Quillane", "Resources", "json", "monster.json"), data)


def fields():
    entries = []
    for r in read_tsv("fields.tsv"):
        fid = int(r["field_id"])
        location = r["location_name"] or r["description"]
        entries.append({"id": fid, "name": location or r["name"], "map_name": r["name"],
                        "location_id": int(r["location_id"]) if r["location_id"] else None})
    check_position_is_id("field", entries)
    data = {"field": entries,
            "note": ["name is the field's place name where known, else its internal map name (map_name)."]}
    write_json(out_path("Quillane", "Resources", "json", "field.json"), data)
    return entries


def draw(field_entries):
    first_field_at = {}
    for f in field_entries:
        if f["location_id"] is not None and f["location_id"] not in first_field_at:
            first_field_at[f["location_id"]] = f["id"]
    entries = []
    for r in read_tsv("draw_points.tsv"):
        # A few rows name two places ("101/182"); the first one is the default location.
        loc = int(r["location_id"].split("/")[0]) if r["location_id"] else None
        entries.append({"id": int(r["draw_id"]),
                        "field_myst_ref": first_field_at.get(loc, -1),
                        "location_id": loc,
                        "location_name": r["location_name"],
                        "map_kind": r["map_kind"]})
    data = {"draw": entries,
            "note": ["UNCONFIRMED: no source maps a draw point to its field. field_myst_ref is the first "
                     "field whose place-name id equals the draw point's place-name id, so the editor shows "
                     "the right place name but the field itself may be another room of that place; -1 where "
                     "no field has that place (world-map draw points, unused ids).",
                     "World-map draw points (129-256): the alignment of their place names is UNCONFIRMED."]}
    write_json(out_path("Quillane", "Resources", "json", "draw.json"), data)


CARDS_PER_ROW = 11
CARD_TYPES = [(0, "None"), (1, "Fire"), (2, "Ice"), (4, "Thunder"), (8, "Earth"), (16, "Poison"),
              (32, "Wind"), (64, "Water"), (128, "Holy")]
TYPES_PER_ROW = 3


def cards():
    info = []
    for r in read_tsv("cards.tsv"):
        cid = int(r["id"])
        info.append({"id": cid, "name": r["name"], "name_sundrel": r["name"],
                     "img_x": cid % CARDS_PER_ROW, "img_y": cid // CARDS_PER_ROW})
    check_position_is_id("card_info", info)
    back = len(info)
    # The card editor reads one card fewer than card_info holds: the last entry is the card back.
    info.append({"id": back, "name": "Card back", "name_sundrel": "Card back",
                 "img_x": back % CARDS_PER_ROW, "img_y": back // CARDS_PER_ROW})
    unique_names(info)
    types = [{"id": tid, "name": name, "img_x": i % TYPES_PER_ROW, "img_y": i // TYPES_PER_ROW}
             for i, (tid, name) in enumerate(CARD_TYPES)]
    data = {"card_info": info, "card_type": types,
            "note": ["The last card_info entry is the card back; the 110 cards are 0-109.",
                     "UNCONFIRMED spellings: card 1 Fungar (or Funguar), 54 Biggs, Wedge (or Wedge, Biggs), "
                     "58 Granaldo (or Grenaldo).",
                     "name_sundrel repeats name: no separate names for that art set are known."]}
    write_json(out_path("Quillane", "Resources", "json", "card.json"), data)


def main():
    magic()
    items()
    gforce()
    status()
    stat()
    devour()
    special_action()
    enemy_abilities()
    monster()
    draw(fields())
    cards()
    print("reference lists written")


if __name__ == "__main__":
    main()
