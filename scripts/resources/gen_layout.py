#!/usr/bin/env python3
"""Writes the layout descriptions of Quillane/Resources/json from the fact sheets:
anim_sequence_info.json (animation sequence op codes), exe.json (executable positions),
kernel_bin_data.json (kernel.bin sections) and mngrp_bin_data.json (menu archive sections).

Hexadecimal values are written as "0x.." strings exactly where the loader converts them.
"""

import sys

from factsheets import out_path, read_tsv, write_json


def h(value):
    return "0x%X" % value


# --- animation sequences -----------------------------------------------------------------------

def anim_op(op, size, text, types=(), index=None, complexity="simple", note=None):
    entry = {"op_code": h(op), "text": text, "size": size, "complexity": complexity,
             "param_type": list(types),
             "param_index": list(index) if index is not None else list(range(len(types)))}
    if note:
        entry["note"] = note
    return entry


VALUE_OPS = ["Set current value to", "Add to current value", "Subtract from current value",
             "Multiply current value by", "Divide current value by", "And current value with",
             "Or current value with", "Xor current value with", "Current value modulo"]
JUMP_CONDITIONS = ["always", "if the current value > 0", "if the current value >= 0",
                   "if the current value = 0", "if the current value != 0", "if the current value <= 0",
                   "if the current value < 0"]
SOUND_FLAG_NOTE = ("Two parameters, or three when bit 0x02 of the flag byte is set (channel mask).")
IMPACT_NOTE = ("UNCONFIRMED length handling: the flag byte adds extra bytes (0x01, 0x02, 0x04, 0x08: one "
               "each; 0x40: six). Only the effect id and the flag byte are listed as parameters; the "
               "extra bytes show as the following commands.")


def anim_ops():
    ops = [anim_op(0x00, 0, "Play animation 0x{} and wait for its last frame")]
    ops += [
        anim_op(0x80, 1, "Step dynamic texture animation {}", ["ubyte"]),
        anim_op(0x81, 1, "Restore hidden model part {}", ["ubyte"]),
        anim_op(0x82, 0, "Set combat flag 0x40"),
        anim_op(0x83, 1, "Load battle stage camera and geometry, mask {}", ["ubyte"]),
        anim_op(0x84, 1, "Start vertex wobble {}", ["ubyte"]),
        anim_op(0x85, 0, "Hide the selection triangle"),
        anim_op(0x86, 0, "Show the selection triangle"),
    ]
    ops += [anim_op(op, 0, "No operation") for op in range(0x87, 0x90)]
    ops += [
        anim_op(0x90, 1, "Link or unlink model parts {}", ["ubyte"]),
        anim_op(0x91, 2, "Show battle text {} with parameter {}", ["ubyte", "ubyte"]),
        anim_op(0x92, 1, "Set up targeting {}", ["ubyte"]),
        anim_op(0x93, 2, "Start sequence {} on entity {}", ["ubyte", "ubyte"], [1, 0]),
        anim_op(0x94, 0, "Toggle shadow"),
        anim_op(0x95, 0, "Move back to the original position"),
        anim_op(0x96, 3, "Camera shake from {} to {} over {} frames", ["ubyte", "ubyte", "ubyte"]),
        anim_op(0x97, -1, "Play actor sound on channels {} ({})", complexity="complex", note=SOUND_FLAG_NOTE),
        anim_op(0x98, -1, "Play actor sound, variant 2, on channels {} ({})", complexity="complex",
                note=SOUND_FLAG_NOTE),
        anim_op(0x99, -1, "Effect and sound timeline", complexity="complex"),
        anim_op(0x9A, 1, "Set background sequence {}", ["ubyte"]),
        anim_op(0x9B, 2, "Start texture animation {} at special value {}", ["ubyte", "ubyte"]),
        anim_op(0x9C, 0, "Turn back"),
        anim_op(0x9D, 0, "Mark self as dead"),
        anim_op(0x9E, 2, "Move toward slot {} at speed {}", ["ubyte", "ubyte"]),
        anim_op(0x9F, -1, "Blink timeline"),
        anim_op(0xA0, 1, "Play animation {} without waiting", ["anim_id"]),
        anim_op(0xA1, 0, "Yield until the next frame"),
        anim_op(0xA2, 0, "End of sequence"),
        anim_op(0xA3, 0, "Make this sequence the base sequence"),
        anim_op(0xA4, 0, "Set the animation finished flag"),
        anim_op(0xA5, 1, "Trigger effect: {}", ["effect_id"]),
        anim_op(0xA6, 9, "Detach model part {} with speed {}, {}, {} (unused {})",
                ["ubyte", "int16", "int16", "int16", "int16"], [0, 1, 3, 5, 7]),
        anim_op(0xA7, 1, "Go to sequence {}", ["ubyte"]),
        anim_op(0xA8, 1, "Fade: {}", ["fade_effect_id"]),
        anim_op(0xA9, 0, "End of sequence (hard stop)"),
        anim_op(0xAA, 0, "Apply the action result to all targets"),
        anim_op(0xAB, 2, "Renzokuken timing {} {}", ["ubyte", "ubyte"]),
        anim_op(0xAC, 1, "Restore the base model, queue sequence {} and end", ["ubyte"]),
        anim_op(0xAD, 4, "Drag the target to bone {} with factor {} over {} frames",
                ["ubyte", "int16", "ubyte"], [0, 1, 3]),
        anim_op(0xAE, 5, "Carry the target with bones {} and {}, factor {}, over {} frames",
                ["ubyte", "ubyte", "int16", "ubyte"], [0, 1, 2, 4]),
        anim_op(0xAF, 1, "Start sequence {} on the current target", ["ubyte"]),
        anim_op(0xB0, 2, "Impact effect {} on the attacker, flags {}", ["ubyte", "ubyte"], note=IMPACT_NOTE),
        anim_op(0xB1, -1, "Effect and sound timeline, variant 2", complexity="complex"),
        anim_op(0xB2, 0, "Apply the result to the current target and go to the next target"),
        anim_op(0xB3, 0, "No operation"),
        anim_op(0xB4, 2, "Impact effect {} on the target, flags {}", ["ubyte", "ubyte"], note=IMPACT_NOTE),
        anim_op(0xB5, -1, "Play own sound {} on channels {} ({})", complexity="complex",
                note=SOUND_FLAG_NOTE + " UNCONFIRMED: the third byte follows the same rule as 0xB8."),
        anim_op(0xB6, -1, "Play own sound {}, variant 2, on channels {} ({})", complexity="complex",
                note=SOUND_FLAG_NOTE + " UNCONFIRMED: the third byte follows the same rule as 0xB8."),
        anim_op(0xB7, 0, "Apply the result to the current target only"),
        anim_op(0xB8, -1, "Play sound {}:{} from the general list on channels {} ({})",
                complexity="complex", note=SOUND_FLAG_NOTE),
        anim_op(0xB9, 1, "Wait {} frames minus one", ["ubyte"]),
        anim_op(0xBA, 0, "Advance the current animation by one frame"),
        anim_op(0xBB, 0, "Show the ability name"),
        anim_op(0xBC, 1, "No operation, ignored byte {}", ["ubyte"]),
        anim_op(0xBD, 2, "Start texture animation {} with destination {}", ["ubyte", "ubyte"]),
        anim_op(0xBE, 1, "Stop texture animation 0, hidden-during-summon flag {}", ["ubyte"]),
        anim_op(0xBF, 1, "Start hit reaction sequence {} on the current target", ["ubyte"]),
    ]
    for k, label in enumerate(VALUE_OPS):
        base = 0xC0 + 4 * k
        ops.append(anim_op(base, 2, label + " {}", ["int16"]))
        ops.append(anim_op(base + 1, 1, label + " {}", ["sbyte"]))
        ops.append(anim_op(base + 2, 1, label + " {}", ["ubyte"]))
        ops.append(anim_op(base + 3, 1, label + " {}", complexity="complex"))
    ops.append(anim_op(0xE4, 0, "Set current value to 0 (hangs the game, use C1 00 instead)"))
    ops.append(anim_op(0xE5, 1, "Store the current value into {}", complexity="complex"))
    for k, cond in enumerate(JUMP_CONDITIONS):
        ops.append(anim_op(0xE6 + k, 1, "Jump {} bytes " + cond, ["sbyte"]))
        ops.append(anim_op(0xED + k, 2, "Jump {} bytes " + cond, ["int16"]))
    ops.sort(key=lambda e: int(e["op_code"], 16))
    return ops


def anim_sequence_info():
    read_names = {p: "special value 0x%02X" % p for p in range(0x80)}
    write_names = {p: "special target 0x%02X" % p for p in range(0x80)}
    for p in range(8):
        write_names[p] = "local %d" % p
    write_names.update({0x0B: "base sequence", 0x0D: "position X", 0x0E: "position Y", 0x0F: "position Z",
                        0x17: "rotation", 0x20: "hide model part", 0x24: "model scale 0x24",
                        0x25: "model scale 0x25", 0x26: "model scale 0x26", 0x27: "model scale 0x27",
                        0x2A: "animation speed"})
    data = {
        "op_code_info": anim_ops(),
        "effect_id": [{"param_id": h(i), "text": t} for i, t in
                      enumerate(["magic", "GF", "limit break", "finisher limit break", "enemy magic",
                                 "unused 5"])],
        "fade_effect_id": [{"param_id": h(i), "text": t} for i, t in
                           [(1, "fade out and back"), (2, "reappear"), (3, "disappear"),
                            (6, "leave the battle without experience"), (0x0C, "reappear (0x0C)")]],
        "sound_channel_flag": [
            {"param_id": h(4), "text": "fixed volume 128", "value": 0},
            {"param_id": h(1), "text": "volume from the target's position", "value": 0},
            {"param_id": h(0xFFFF), "text": "volume from the attacker's position", "value": 0},
        ],
        "special_change_current_value_params":
            [{"param_id": h(p), "text": read_names[p]} for p in range(0x80)]
            + [{"param_id": h(0x80), "text": "scratch slot {}"}],
        "e5_special_params":
            [{"param_id": h(p), "text": write_names[p]} for p in range(0x80)]
            + [{"param_id": h(0x80), "text": "scratch slot {}"}],
        "sound_id_from_category": [{"param_id": h(0), "text": "general sound list", "value": 0}],
        "note": [
            "Read values below 0x80 are listed by number: the sheets name them (locals, flags, frames, "
            "position, distances, target slot, scale) without their ids.",
            "e5_special_params: locals 0-7 at 0x00-0x07 is UNCONFIRMED (the sheet names 'own locals 0-7' "
            "without ids); the other named ids are documented.",
            "Op codes 0xF4-0xFF are not documented and have no entry.",
        ],
    }
    write_json(out_path("Quillane", "Resources", "json", "anim_sequence_info.json"), data)


# --- executable --------------------------------------------------------------------------------

def exe():
    data = {
        "lang": {"offset": h(0x1007), "english_value": h(0x38), "french_value": h(0x10),
                 "german_value": h(0xA8), "spanish_value": h(0x80), "italian_value": h(0xB8)},
        "card_data_offset": {
            "eng_menu": h(0x796508), "card_data_size": h(8), "eng_card_misc_text_start": h(0x874B58),
            "eng_game_data": h(0x874D00), "eng_name_section_start": h(0x875074),
            "fr_offset": h(0), "it_offset": h(0), "de_offset": h(0), "es_offset": h(0),
            "card_misc_text_fr_offset": h(0), "card_misc_text_it_offset": h(0),
            "card_misc_text_de_offset": h(0), "card_misc_text_es_offset": h(0),
        },
        "scan_data_offset": {"eng_section_start": h(0x14838D4), "nb_offset": h(160), "offset_size": h(2),
                             "fr_offset": h(0), "it_offset": h(0), "de_offset": h(0), "es_offset": h(0)},
        # The draw texts have nine 4-byte offsets; read as eighteen 2-byte entries the high halves are
        # zero entries (entries without text), so the 2-byte section reader handles the table as is.
        "draw_text_offset": {"eng_section_start": h(0x7921E4), "nb_offset": h(18), "offset_size": h(2),
                             "fr_offset": h(0), "it_offset": h(0), "de_offset": h(0), "es_offset": h(0)},
        "draw_data_offset": {"og_eng_start": h(0x792328), "size": h(0x100)},
        "confirmed_languages": ["en"],
        "note": [
            "Positions are those of the 2013 English FF8_EN.exe. No public positions exist for the "
            "French, Italian, German and Spanish executables: their shifts are 0 and UNCONFIRMED, so only "
            "the languages in confirmed_languages can be trusted.",
            "lang: byte at file 0x1007; values of the 1.2 / 2013 builds. The English build with the Eidos "
            "patch has 0x28 there and is read as an unknown language (English assumed).",
            "UNCONFIRMED: the base of the card text offsets (taken as the table start, like the card "
            "names) and of the draw text offsets (taken as the table start).",
            "draw_text_offset: 9 texts with 4-byte offsets, described as 18 two-byte entries whose high "
            "halves are zero.",
        ],
    }
    write_json(out_path("Quillane", "Resources", "json", "exe.json"), data)


# --- kernel.bin --------------------------------------------------------------------------------

def kernel():
    rows = read_tsv("kernel_sections.tsv")
    starts = {int(r["section"]): r["start_offset_in_retail_file"] for r in rows}
    sections = []
    for r in rows:
        index = int(r["section"])
        entry = {"id": index + 1, "type": r["kind"], "section_name": r["name"],
                 "section_offset": starts[index] if r["kind"] == "data" else "",
                 "section_offset_text_linked": "", "section_offset_data_linked": ""}
        if r["kind"] == "data":
            entry["number_sub_section"] = int(r["record_count"])
            entry["sub_section_size"] = int(r["record_size"])
            entry["sub_section_nb_text_offset"] = int(r["text_offsets_per_record"])
        elif r["kind"] == "text":
            data_index = int(r["located_by_data_section"])
            entry["section_id_data_linked"] = data_index + 1
            entry["section_offset_data_linked"] = starts[data_index]
            entry["compressibility_factor"] = 3
        else:
            sys.exit("kernel section %d: unknown kind %r" % (index, r["kind"]))
        if entry["id"] != len(sections) + 1:
            sys.exit("kernel sections out of order")
        sections.append(entry)
    data = {"sections": sections,
            "note": ["section_offset of data sections is the start in the English file; text sections move "
                     "with the language and have none.",
                     "compressibility_factor 3 (all texts) for every text section: UNCONFIRMED which text "
                     "sections hold packed letter pairs; the one source that decodes them does so in every "
                     "kernel text section.",
                     "Duel parameters: 1 record of 100 bytes (25 x 4); one reader uses 24 x 4."]}
    write_json(out_path("Quillane", "Resources", "json", "kernel_bin_data.json"), data)


# --- mngrp.bin ---------------------------------------------------------------------------------

MNGRP_KIND = {"tkmnmes": "tkmnmes", "string_list": "mngrp_string", "string_list_seed_test": "mngrp_string",
              "textbox_index": "mngrp_map_complex_string", "textbox": "mngrp_complex_string",
              "refine_bin": "m00bin", "refine_msg": "m00msg", "tim": "data", "texture": "data",
              "sprite_table": "data", "data": "data"}


def mngrp():
    sections = []
    test = 0
    for r in read_tsv("mngrp_sections.tsv"):
        if int(r["valid_position"]) != len(sections):
            sys.exit("mngrp sections out of order")
        kind = r["kind"]
        name = r["content"]
        if kind == "string_list_seed_test":
            # The answer byte before each question is shown raw for lists named "Test seed".
            test += 1
            name = "Test seed %d" % test + (" (unused copy of test 30)" if test == 31 else "")
        elif r["file_name"]:
            name = "%s - %s" % (r["file_name"], r["content"])
        sections.append({"section_name": name, "data_type": MNGRP_KIND[kind],
                         "section_offset": r["seek_en"], "size": r["size_en"],
                         "toc_index": int(r["toc_index"])})
    data = {"sections": sections,
            "note": ["section_offset and size are those of the English archive; other languages differ.",
                     "UNCONFIRMED: whether the tkmnmes slot table has the stored count or one more slot."]}
    write_json(out_path("Quillane", "Resources", "json", "mngrp_bin_data.json"), data)


def main():
    anim_sequence_info()
    exe()
    kernel()
    mngrp()
    print("layout files written")


if __name__ == "__main__":
    main()
