#!/usr/bin/env python3
"""Writes Quillane/Resources/json/ai_info.json: the battle AI op code table and the vocabularies of
the AI code language, from the battle AI fact sheets (battle_ai_*.tsv).

Parameter byte counts and op code names are read from battle_ai_opcodes.tsv; the fact sheet's
parameter kinds are mapped onto the parameter types the command model decodes (FACT_TYPE below).
Texts are ours. Anything the sheets leave open keeps its alternative reading in a `note` member.
"""

import sys

from factsheets import out_path, read_tsv, write_json

# Fact-sheet parameter kind -> parameter type of the command model.
FACT_TYPE = {
    "battle_text_index": "battle_text",
    "magic_id": "magic",
    "target_basic": "target_basic",
    "anim_sequence_id": "int",
    "enemy_ability_id": "monster_ability",
    "ability_line": "monster_line_ability",
    "unused": "int",
    "local_var_id": "local_var",
    "local_var_value": "local_var_param",
    "battle_var_id": "battle_var",
    "savemap_var_id": "global_var",
    "int": "int",
    "bool": "bool",
    "special_action_id": "special_action",
    "gf_id": "gforce",
    "card_id": "card",
    "item_id": "item",
    "percent10": "percent",
    "stat_id": "aptitude",
    "battle_slot": "target_slot",
    "monster_slot_or_self": "target_slot",
    "target_generic?": "target_advanced_generic",
    "comparator?": "comparator",
    "status_ai?": "status_ai",
    "bool?": "bool",
    "unknown": "int",
}

# Encounter slots go to different vocabularies depending on the command that names them.
ENCOUNTER_SLOT_TYPE = {0x1B: "scene_out_slot_id", 0x1F: "scene_out_slot_id", 0x34: "slot_id_enable",
                       0x3B: "scene_out_slot_id"}

KNOWN_TYPES = {
    "int", "int_shift", "percent", "bool", "magic_type", "magic", "item", "gforce", "card",
    "special_action", "status_ai", "monster", "monster_ability", "ability", "activate",
    "slot_id_enable", "assign_slot_id", "scene_out_slot_id", "local_var_param", "local_var",
    "battle_var", "global_var", "aptitude", "comparator", "target_basic", "target_advanced_specific",
    "target_advanced_generic", "target_slot", "battle_text", "monster_line_ability",
}

# op code -> (short text, function name, display text). One "{}" per parameter, in byte order.
OPS = {
    0x00: ("Stop", "stop", "Stop"),
    0x01: ("Print", "print", "Print battle text {}"),
    0x02: ("If", "if", "If with Subject ID {}, {} {} {}|Else jump {} bytes"),
    0x03: ("Prepare magic", "prepareMagic", "Prepare magic {}"),
    0x04: ("Target", "target", "Target {}"),
    0x05: ("Prepare animation", "prepareAnim", "Prepare animation sequence {}"),
    0x06: ("Use prepared", "usePrepared", "Launch the prepared action"),
    0x07: ("Prepare monster ability", "prepareMonsterAbility", "Prepare monster ability {}"),
    0x08: ("Die", "die", "Die"),
    0x09: ("Set hit animation", "setHitAnim", "Set the hit reaction to animation sequence {}"),
    0x0A: ("No operation 0x0A", "nop0A", "No operation (0x0A)"),
    0x0B: ("Use random", "useRandom", "Use one ability line at random among {}, {} and {}"),
    0x0C: ("Use", "use", "Use ability line {}"),
    0x0D: ("No operation 0x0D", "noOp13", "No operation, ignored byte {}"),
    0x0E: ("Set local var", "var", "Set local variable {} to {}"),
    0x0F: ("Set battle var", "bvar", "Set battle variable {} to {}"),
    0x10: ("No operation 0x10", "nop10", "No operation (0x10)"),
    0x11: ("Set global var", "gvar", "Set global variable {} to {}"),
    0x12: ("Add to local var", "add", "Add to local variable {} the value {}"),
    0x13: ("Add to battle var", "badd", "Add to battle variable {} the value {}"),
    0x14: ("No operation 0x14", "nop14", "No operation (0x14)"),
    0x15: ("Add to global var", "gadd", "Add to global variable {} the value {}"),
    0x16: ("Recover", "recover", "Recover full HP"),
    0x17: ("Set escape", "setEscape", "Set the escape flag of the battle to {}"),
    0x18: ("Print at speed", "printSpeed", "Print battle text {} at the message speed setting"),
    0x19: ("Do nothing", "doNothing", "Do nothing, ignored byte {}"),
    0x1A: ("Print and lock", "printAndLock", "Print battle text {} and wait until it is shown"),
    0x1B: ("Enter with animation", "enterWithAnim", "Bring {} into battle with entrance value {}"),
    0x1C: ("Wait text", "waitText", "Wait until {} queued texts are shown"),
    0x1D: ("Leave", "leave", "Make {} leave the battle"),
    0x1E: ("Special action", "specialAction", "Special action {}"),
    0x1F: ("Enter", "enter", "Bring {} into battle"),
    0x20: ("Wait text fast", "waitTextFast", "Wait until {} queued texts are shown (fast)"),
    0x21: ("Unknown 0x21", "unknown21", "Unknown command 0x21"),
    0x22: ("Print with delay", "printWithDelay", "Print battle text {} after a delay of {}"),
    0x23: ("Jump", "jump", None),
    0x24: ("Fill ATB", "fillAtb", "Fill the ATB bar"),
    0x25: ("Set scan text", "setScanText", "Set the scan text to battle text {}"),
    0x26: ("Target by status", "targetStatus",
           "Target the members of {} whose status check {} {} holds (fourth byte {})"),
    0x27: ("Auto status", "autoStatus", "Set status {} on self: {}"),
    0x28: ("Stat change", "statChange", "Set stat {} to {} %"),
    0x29: ("Draw", "draw", "Make the previous ability draw a magic"),
    0x2A: ("Cast", "cast", "Cast the drawn magic"),
    0x2B: ("Target battle slot", "targetBattleSlot", "Target {}"),
    0x2C: ("Vanish", "vanish", "Vanish without a death sequence"),
    0x2D: ("Element resistance", "elemDmgMod", "Set {} resistance: {} % of magic damage taken"),
    0x2E: ("Blow away", "blowAway", "Make the previous ability remove a random magic"),
    0x2F: ("Targetable", "targetable", "Become targetable"),
    0x30: ("Untargetable", "untargetable", "Become untargetable"),
    0x31: ("Give GF", "giveGF", "Give GF {}"),
    0x32: ("Prepare summon", "prepareSummon", "Set the preparing-a-summon flag"),
    0x33: ("Activate", "activate", "Queue an activate task"),
    0x34: ("Enable", "enable", "Enable {}"),
    0x35: ("Load and targetable", "loadAndTargetable", "Finish the entrance of {}"),
    0x36: ("Gilgamesh", "gilgamesh", "Make Gilgamesh available"),
    0x37: ("Give card", "giveCard", "Give card {}"),
    0x38: ("Give item", "giveItem", "Give item {}"),
    0x39: ("Game over", "gameOver", "Game over"),
    0x3A: ("Targetable slot", "targetableSlot", "Make {} targetable"),
    0x3B: ("Assign slot", "assignSlot", "Bring {} into {}"),
    0x3C: ("Add current HP", "addCurrentHP",
           "Add to current HP the signed 16-bit value of low byte {} and high byte {}"),
    0x3D: ("Proof of Omega", "proofOfOmega", "Give Proof of Omega"),
    0x3E: ("No operation 0x3E", "nop3E", "No operation (0x3E)"),
    0x3F: ("No operation 0x3F", "nop3F", "No operation (0x3F)"),
}

JUMP_TEXTS = ["Jump of 0 bytes", "Jump {} bytes"]

COMPLEX = {
    0x02: (["int", "int", "comparator", "int", "int", "int", "int"], list(range(7))),
    0x23: (["int", "int"], [0, 1]),
    0x2D: (["magic_type", "int", "int"], [0, 1, 2]),
}

OP_NOTES = {
    0x02: "Bytes 3-4 are read as one 16-bit right operand; the sheets describe byte 3 as the operand "
          "and byte 4 as padding that is 0 in vanilla files (same value either way).",
    0x05: "An older description put 'die' at 0x05; the current one (followed) has die at 0x08.",
    0x08: "An older description put 'die' at 0x05; the current one (followed) has die at 0x08.",
    0x17: "UNCONFIRMED: polarity of the flag (1 may mean 'cannot escape').",
    0x1B: "UNCONFIRMED: role of the second byte.",
    0x1D: "UNCONFIRMED: whether the slot is a battle slot or an encounter slot; 200 = self.",
    0x21: "UNCONFIRMED: parameter count and meaning. Read as a no-op without parameters (one source "
          "sends it to the interpreter's no-op case); the alternative is an unknown command with "
          "parameters.",
    0x23: "UNCONFIRMED: base point and signedness of the distance; read as signed, counted from the "
          "end of the jump command.",
    0x26: "UNCONFIRMED: order and meaning of the four bytes; read as side, comparator, status, "
          "unknown byte.",
    0x27: "UNCONFIRMED: order of the two bytes; read as status id, then set (1) or clear (0).",
    0x28: "Stat ids come from aptitude_list.",
    0x33: "No parameter; an 'activate type' vocabulary is not documented.",
    0x3C: "UNCONFIRMED (conflict): 2 parameter bytes (signed 16-bit, added to current HP) as the "
          "decompile-based description says; older descriptions give 1 byte (add max HP).",
}


def ai_param_types(row, op):
    kinds = [k for k in row["param_types"].split(",") if k]
    types = []
    for kind in kinds:
        if kind == "encounter_slot":
            types.append(ENCOUNTER_SLOT_TYPE[op])
        elif op == 0x3B and kind == "battle_slot":
            types.append("assign_slot_id")
        elif op == 0x3C and kind == "int16_signed":
            types += ["int", "int"]
        elif kind in FACT_TYPE:
            types.append(FACT_TYPE[kind])
        else:
            sys.exit("op 0x%02X: no parameter type for fact kind %r" % (op, kind))
    return types


def op_entries():
    rows = {int(r["op_code"], 16): r for r in read_tsv("battle_ai_opcodes.tsv")}
    entries = []
    for op in range(64):
        row = rows[op]
        short, func, text = OPS[op]
        size_text = row["nb_param_bytes"]
        size = 0 if size_text == "UNCONFIRMED" else int(size_text)
        entry = {"op_code": op, "short_text": short, "func_name": func, "size": size}
        if op in COMPLEX:
            entry["complexity"] = "complex"
            entry["param_type"], entry["param_index"] = COMPLEX[op]
        else:
            entry["complexity"] = "simple"
            types = ai_param_types(row, op) if size else []
            if len(types) != size:
                sys.exit("op 0x%02X: %d parameter types for %d bytes" % (op, len(types), size))
            entry["param_type"] = types
            entry["param_index"] = list(range(size))
        entry["param_list"] = []
        entry["text"] = JUMP_TEXTS if op == 0x23 else text
        if op not in COMPLEX and text.count("{}") != size:
            sys.exit("op 0x%02X: text has %d placeholders for %d parameters" % (op, text.count("{}"), size))
        if op in OP_NOTES:
            entry["note"] = OP_NOTES[op]
        entries.append(entry)
    entries.append({"op_code": 255, "short_text": "Unknown", "func_name": "unknownCommand", "size": 0,
                    "complexity": "simple", "param_type": [], "param_index": [], "param_list": [],
                    "text": "Unknown command"})
    return entries


# --- variables ----------------------------------------------------------------------------------

def variables():
    """list_var: local vars 220-228, the savemap (global) vars the sheets name, and every other id
    from 21 to 255 as a battle variable (the battle/savemap split of those ids is not documented)."""
    out = []
    named = {}
    for row in read_tsv("battle_ai_vars.tsv"):
        if not row["var_id"].isdigit():
            continue
        vid = int(row["var_id"])
        kind = "local" if row["kind"] == "local" else "global"
        named[vid] = (row["script_name"], kind)
    for vid in range(21, 256):
        name, kind = named.get(vid, ("BattleVar%d" % vid, "battle"))
        out.append({"op_code": vid, "var_name": name, "var_type": kind})
    return out


# --- targets ------------------------------------------------------------------------------------

CHARACTERS = ["Squall", "Zell", "Irvine", "Quistis", "Rinoa", "Selphie", "Seifer", "Edea", "Laguna",
              "Kiros", "Ward"]


def targets():
    basic = [
        (200, "SELF"), (201, "RANDOM ENEMY"), (202, "RANDOM ALLY"), (203, "LAST ATTACKER"),
        (204, "ALL ENEMIES"), (205, "ALL ALLIES"), (206, "EVERYONE"), (207, "RANDOM NONSELF ALLY"),
        (208, "RANDOM ENEMY EACH HIT"), (209, "NEW ALLY"),
    ]
    local_slots = [(220 + i, "SLOT IN var%s" % "ABCDEFGH"[i]) for i in range(8)]
    specific = [(200, "SELF"), (203, "LAST ATTACKER")] + local_slots
    generic = [(200, "ENEMY TEAM"), (201, "ALLY TEAM")]
    slot = [(i, "BATTLE SLOT %d" % i) for i in range(8)] + [(200, "SELF (LEAVE ONLY)"),
                                                            (209, "LAST MONSTER BROUGHT IN")]

    def entries(pairs):
        return [{"param_id": pid, "text": text, "param_type": ""} for pid, text in pairs]
    return {
        "target_basic": entries(basic + local_slots),
        "target_advanced_specific": entries(specific),
        "target_advanced_generic": entries(generic),
        "target_slot": entries(slot),
    }


# --- if subjects --------------------------------------------------------------------------------

def subject(sid, short, left_text, left_type, right_type, right_text="{}", param_list=None,
            complexity="simple", note=None):
    entry = {"subject_id": sid, "short_text": short, "left_text": left_text, "right_text": right_text,
             "complexity": complexity, "param_left_type": left_type, "param_right_type": right_type,
             "param_list": param_list if param_list is not None else [0, 0]}
    if note:
        entry["note"] = note
    return entry


def undocumented(sid):
    return subject(sid, "SUBJECT %d (UNDOCUMENTED)" % sid, "SUBJECT %d WITH LEFT VALUE {}" % sid, "int",
                   "int", note="UNCONFIRMED: no source documents subject %d; both operands are shown "
                               "as plain numbers." % sid)


def if_subjects(list_var):
    sheet = {r["subject_id"]: r for r in read_tsv("battle_ai_if_subjects.tsv")}
    for sid in [str(i) for i in range(21)] + ["21-255"]:
        if sid not in sheet:
            sys.exit("battle_ai_if_subjects.tsv lacks subject %s" % sid)
    subjects = [
        subject(0, "HP OF SPECIFIC TARGET", "HP OF {}", "target_advanced_specific", "percent"),
        subject(1, "HP OF GENERIC TARGET", "HP OF ANY OF {}", "target_advanced_generic", "percent"),
        subject(2, "RANDOM VALUE", "RANDOM VALUE BETWEEN 0 AND {}", "int", "int"),
        subject(3, "COMBAT SCENE", "COMBAT SCENE", "const", "int", param_list=[200, 0]),
        subject(4, "STATUS OF SPECIFIC TARGET", "STATUS OF {}", "target_advanced_specific", "status_ai"),
        subject(5, "STATUS OF GENERIC TARGET", "STATUS OF ANY OF {}", "target_advanced_generic",
                "status_ai"),
        subject(6, "NUMBER OF MEMBER", "NUMBER OF ALIVE MEMBERS OF {}", "target_advanced_generic", "int"),
        undocumented(7),
        undocumented(8),
        subject(9, "ALIVE", "TARGET ALIVE", "const", "target_advanced_specific", param_list=[200, 0]),
        subject(10, "ATTACKER / LAST ATTACK", "{}", "subject10", "complex",
                note="Left byte 203 is marked 'to be tested' by the only source."),
        undocumented(11),
        undocumented(12),
        undocumented(13),
        subject(14, "GROUP LEVEL", "LEVEL OF {}", "target_advanced_generic", "int"),
        subject(15, "ALIVE IN SLOT", "MONSTER IN SLOT {}", "int_right", "alive", right_text="ALIVE",
                param_list=[-3, 0], complexity="complex",
                note="UNCONFIRMED (conflict): read as the worked example has it (left byte 200, right "
                     "operand = slot + 3); the subject table instead gives left = slot number, "
                     "right = alive."),
        subject(16, "GENDER CHECK", "GENDER OF AN ALIVE OPPONENT", "const", "gender",
                param_list=[200, 0],
                note="Right values 202 male / 203 female for this subject; the status selectors use "
                     "200/201 for the same genders."),
        subject(17, "GFORCE OBTAINED", "GFORCE OF THIS BATTLE", "const", "const",
                right_text="NOT OBTAINED YET", param_list=[200, 204]),
        subject(18, "ODIN OBTAINED", "ODIN OWNED BY {}", "target_advanced_generic", "special_byte_check",
                note="UNCONFIRMED: polarity of the right value; read as the example text has it "
                     "(0 = true, 1 = false)."),
        subject(19, "COUNTDOWN", "COUNTDOWN", "const", "int", param_list=[200, 0]),
        subject(20, "STATUS OF ALL IN TEAM", "STATUS OF ALL OF {}", "target_advanced_generic",
                "status_ai"),
    ]
    for var in list_var:
        kind = var["var_type"]
        if kind == "local":
            subjects.append(subject(var["op_code"], var["var_name"], "LOCAL VAR {} OF {}", "local_var",
                                    "int", param_list=[200, 0]))
        elif kind == "battle":
            # The left byte names whose variable it is (200 self, 203 last attacker, 220-227), so
            # it is kept through the local-variable left type instead of being forced to 200.
            subjects.append(subject(var["op_code"], var["var_name"], "BATTLE VAR {} OF {}", "local_var", "int",
                                    param_list=[200, 0],
                                    note="UNCONFIRMED: whether this id is a battle or a savemap "
                                         "variable; read as a battle variable. The owner byte is kept "
                                         "with the local-variable left type."))
        else:
            subjects.append(subject(var["op_code"], var["var_name"], "GLOBAL VAR {} OF {}", "local_var", "int",
                                    param_list=[200, 0],
                                    note="The owner byte is kept with the local-variable left type."))
    return subjects


def subject_left_10():
    return [
        {"param_id": 0, "text": ["LAST ATTACK TYPE"]},
        {"param_id": 1, "text": ["LAST ATTACKER"]},
        {"param_id": 2, "text": ["TURN COUNTER"]},
        {"param_id": 3, "text": ["LAST COMMAND TYPE"]},
        {"param_id": 4, "text": ["LAST ATTACK GF", "LAST ATTACK ID"]},
        {"param_id": 5, "text": ["LAST ATTACK ELEMENT"]},
        {"param_id": 203, "text": ["LAST ATTACKER SIDE", "LAST ATTACKER SIDE IS OWN SIDE"],
         "note": "UNCONFIRMED: the only source marks this selector 'to be tested'; it gives 200 = own "
                 "side, 201 = opposing side."},
    ]


def command_types():
    named = {int(r["command_type_id"]): r["name"] for r in read_tsv("battle_ai_command_types.tsv")}
    # Every byte value gets an entry; an undocumented id is named "Unknown <id>", the text the
    # renderer shows, so that it compiles back to the same byte.
    return [{"id": i, "data": named.get(i, "Unknown %d" % i)} for i in range(256)]


def main():
    list_var = variables()
    data = {"op_code_info": op_entries()}
    data["list_comparator"] = ["==", "<", ">", "!=", "<=", ">="]
    data["list_comparator_html"] = ["==", "&lt;", "&gt;", "!=", "&lt;=", "&gt;="]
    data["list_comparator_braskAI"] = ["==", "<", ">", "!=", "<=", ">="]
    data["list_comparator_braskAI_html"] = ["==", "&lt;", "&gt;", "!=", "&lt;=", "&gt;="]
    data["list_var"] = list_var
    data["activate_type"] = []
    data["local_var_param"] = [{"param_id": 203, "text": "LAST ATTACKER"}]
    data["scene_out_slot_id"] = [{"param_id": i, "text": "ENCOUNTER SLOT %d" % i} for i in range(8)]
    data["slot_id_enable"] = [{"param_id": i, "text": "ENCOUNTER SLOT %d" % i} for i in range(8)]
    data["assign_slot_id"] = ([{"param_id": 0, "text": "FIRST FREE MONSTER SLOT"}]
                              + [{"param_id": i, "text": "BATTLE SLOT %d" % i} for i in range(1, 8)])
    data["aptitude_list"] = [{"aptitude_id": i, "text": t} for i, t in
                             enumerate(["Strength", "Vitality", "Magic", "Spirit", "Speed", "Evade"])]
    data["list_target_char"] = CHARACTERS + ["UNUSED CHARACTER %d" % i for i in range(11, 16)]
    data.update(targets())
    data["if_subject"] = if_subjects(list_var)
    data["subject_left_10"] = subject_left_10()
    data["attack_type"] = [{"id": 0, "type": "PHYSICAL"}, {"id": 1, "type": "MAGICAL"}]
    data["command_type"] = command_types()
    data["gender_type"] = [{"id": 202, "type": "MALE"}, {"id": 203, "type": "FEMALE"}]
    data["special_byte_check"] = [{"id": 0, "data": "TRUE"}, {"id": 1, "data": "FALSE"}]
    data["battle_var_option"] = [{"id": 200, "data": "SHARED (200)"}]
    data["global_var_option"] = [{"id": 200, "data": "SHARED (200)"}]
    data["note"] = [
        "activate_type is empty: op code 0x33 takes no parameter and no activate vocabulary is "
        "documented.",
        "list_var: ids 220-228 are local, 81-87, 96-98 and 102 are the documented savemap (global) "
        "variables; every other id from 21 to 255 is listed as a battle variable - UNCONFIRMED, the "
        "battle/savemap split of those ids is not documented.",
        "aptitude_list holds the stat ids of op code 0x28 (statChange).",
        "target_slot: 200 is meaningful only for op code 0x1D (leave); 209 only for 0x35.",
        "special_byte_check is the right operand of subject 18 (Odin); its polarity is UNCONFIRMED.",
        "battle_var_option/global_var_option: shared variables have no owner; files store 200.",
    ]

    for entry in data["op_code_info"]:
        if entry["complexity"] == "simple":
            unknown = set(entry["param_type"]) - KNOWN_TYPES
            if unknown:
                sys.exit("op %d uses unknown parameter types %s" % (entry["op_code"], unknown))
    names = [e["func_name"] for e in data["op_code_info"]]
    if len(names) != len(set(names)):
        sys.exit("function names are not unique")
    for name in names:
        if name.endswith("if") and name != "if" or name.endswith("jump") and name != "jump":
            sys.exit("function name %r would be read as an if/else head" % name)
    write_json(out_path("Quillane", "Resources", "json", "ai_info.json"), data)
    print("ai_info.json: %d op entries, %d subjects, %d variables"
          % (len(data["op_code_info"]), len(data["if_subject"]), len(list_var)))


if __name__ == "__main__":
    main()
