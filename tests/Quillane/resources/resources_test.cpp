// Consistency of the shipped resource files: every loader accepts them, the lists keep the
// shapes their readers rely on, the AI op table matches the command model, the card sheets hold
// every tile that card.json addresses, and the codec round-trips its own glyphs and names.
#include "gamedata.h"
#include "quillaneerrors.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <memory>

namespace {

// Returns the array stored under key. A missing key or a non-array value gives an empty array, so
// a loop over it runs zero times.
QJsonArray array_of(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toArray();
}

// Parameter types the AI command model decodes (anything else is read as a bare number).
const QSet<QString> kAiParamTypes = {
    QStringLiteral("int"),
    QStringLiteral("int_shift"),
    QStringLiteral("percent"),
    QStringLiteral("bool"),
    QStringLiteral("magic_type"),
    QStringLiteral("magic"),
    QStringLiteral("item"),
    QStringLiteral("gforce"),
    QStringLiteral("card"),
    QStringLiteral("special_action"),
    QStringLiteral("status_ai"),
    QStringLiteral("monster"),
    QStringLiteral("monster_ability"),
    QStringLiteral("ability"),
    QStringLiteral("activate"),
    QStringLiteral("slot_id_enable"),
    QStringLiteral("assign_slot_id"),
    QStringLiteral("scene_out_slot_id"),
    QStringLiteral("local_var_param"),
    QStringLiteral("local_var"),
    QStringLiteral("battle_var"),
    QStringLiteral("global_var"),
    QStringLiteral("aptitude"),
    QStringLiteral("comparator"),
    QStringLiteral("target_basic"),
    QStringLiteral("target_advanced_specific"),
    QStringLiteral("target_advanced_generic"),
    QStringLiteral("target_slot"),
    QStringLiteral("battle_text"),
    QStringLiteral("monster_line_ability"),
};
// Accepted param_left_type values for each if_subject entry. kIfRightTypes below does the same for
// param_right_type; both are checked in aiVocabulariesAreComplete.
const QSet<QString> kIfLeftTypes = {
    QStringLiteral("target_basic"),
    QStringLiteral("target_slot"),
    QStringLiteral("target_advanced_generic"),
    QStringLiteral("target_advanced_specific"),
    QStringLiteral("int"),
    QStringLiteral("int_shift"),
    QStringLiteral("int_right"),
    QStringLiteral("const"),
    QStringLiteral("local_var"),
    QStringLiteral("battle_var"),
    QStringLiteral("global_var"),
    QStringLiteral("subject10"),
};
const QSet<QString> kIfRightTypes = {
    QStringLiteral("percent"),
    QStringLiteral("alive"),
    QStringLiteral("const"),
    QStringLiteral("gender"),
    QStringLiteral("int"),
    QStringLiteral("special_byte_check"),
    QStringLiteral("status_ai"),
    QStringLiteral("target_advanced_specific"),
    QStringLiteral("target_advanced_generic"),
    QStringLiteral("text"),
    QStringLiteral("complex"),
};
// Accepted parameter types for entries of the animation sequence op table.
const QSet<QString> kAnimParamTypes = {
    QStringLiteral("anim_id"),
    QStringLiteral("ubyte"),
    QStringLiteral("sbyte"),
    QStringLiteral("int16"),
    QStringLiteral("effect_id"),
    QStringLiteral("fade_effect_id"),
};

} // namespace

// Loads the shipped game data once, then checks its JSON tables, card image sheets, item text list
// and byte/text codec against the shapes their readers expect.
class ResourcesTest : public QObject {
    Q_OBJECT

private:
    // Built by initTestCase and shared by every test slot. A load failure fails initTestCase,
    // which stops the run before any slot uses this.
    std::unique_ptr<GameData> m_data;

    // Maps a resource file name to the JSON object GameData loaded from it. card.json is held in
    // an optional and is dereferenced here, which relies on the check in initTestCase. An unknown
    // name gives an empty object, whose member lookup then yields an empty list.
    QJsonObject map_for(const QString& file) const
    {
        if (file == QLatin1String("magic.json")) return m_data->magic_data_json;
        if (file == QLatin1String("item.json")) return m_data->item_data_json;
        if (file == QLatin1String("gforce.json")) return m_data->gforce_data_json;
        if (file == QLatin1String("status.json")) return m_data->status_data_json;
        if (file == QLatin1String("special_action.json")) return m_data->special_action_data_json;
        if (file == QLatin1String("enemy_abilities.json")) return m_data->enemy_abilities_data_json;
        if (file == QLatin1String("monster.json")) return m_data->monster_data_json;
        if (file == QLatin1String("field.json")) return m_data->field_data_json;
        if (file == QLatin1String("card.json")) return *m_data->card_data_json;
        return {};
    }

    // Linear search of the AI op_code_info array for the entry whose op_code equals op. It returns
    // an empty object when nothing matches, which callers test with isEmpty. An entry without
    // op_code reads as 0 and would answer op 0.
    QJsonObject op_entry(int op) const
    {
        for (const QJsonValue& v : array_of(m_data->ai_data_json, "op_code_info"))
            if (v.toObject().value(QLatin1String("op_code")).toInt() == op)
                return v.toObject();
        return {};
    }

private slots:
    // Any QuillaneError from the constructor or from load_all becomes a single failure carrying
    // the error text.
    void initTestCase()
    {
        // Run from the staged folder: Quillane/ and Resources/ sit in the working directory.
        try {
            m_data = std::make_unique<GameData>(QStringLiteral("Quillane"));
            m_data->load_all();
        } catch (const QuillaneError& error) {
            QFAIL(qPrintable(QStringLiteral("loading the shipped resources failed: ") + error.what()));
        }
        // card_data_json is optional, and map_for and cardSheetsHoldEveryTile dereference it, so
        // its absence has to fail here.
        QVERIFY(m_data->card_data_json.has_value());
    }

    void listsArePositionEqualsId_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("member");
        // File and member pairs whose arrays must be indexed by id. Each row is named by joining
        // them with a space, for example "magic.json magic_type".
        const char* rows[][2] = {
            {"magic.json", "magic"},
            {"magic.json", "magic_type"},
            {"item.json", "items"},
            {"gforce.json", "gforce"},
            {"status.json", "status"},
            {"special_action.json", "special_action"},
            {"enemy_abilities.json", "abilities"},
            {"monster.json", "monster"},
            {"field.json", "field"},
            {"card.json", "card_info"},
        };
        for (const auto& row : rows)
            QTest::newRow((QString::fromLatin1(row[0]) + QLatin1Char(' ') + QString::fromLatin1(row[1])).toLatin1())
                << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }

    // Each listed array must be non-empty. Entry i must have id i and a non-empty name, and that
    // name must be unique within the list except for field.
    void listsArePositionEqualsId()
    {
        QFETCH(QString, file);
        QFETCH(QString, member);
        // An unknown file or a missing member yields an empty array, which the next check rejects
        // instead of letting the loop pass with nothing to check.
        const QJsonArray list = map_for(file).value(member).toArray();
        QVERIFY(!list.isEmpty());
        QSet<QString> names;
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject entry = list[i].toObject();
            // The default of -1 makes a missing or non-numeric id fail even at position 0, where a
            // default of 0 would match.
            QCOMPARE(entry.value(QLatin1String("id")).toInt(-1), i);
            const QString name = entry.value(QLatin1String("name")).toString();
            QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("empty name at %1").arg(i)));
            if (member != QLatin1String("field")) // field names are place names shared by many rooms
                QVERIFY2(!names.contains(name), qPrintable(QStringLiteral("duplicate name ") + name));
            names.insert(name);
        }
    }

    void fixedListShapes()
    {
        QStringList stats;
        for (const QJsonValue& v : array_of(m_data->stat_data_json, "stat"))
            stats << v.toObject().value(QLatin1String("name")).toString();
        // Compared as an exact sequence: the seven stat names in this order.
        QCOMPARE(stats, (QStringList{"hp", "str", "vit", "mag", "spr", "spd", "eva"}));

        // Fixed sizes: 8 magic types and 20 status entries.
        QCOMPARE(array_of(m_data->magic_data_json, "magic_type").size(), 8);
        QCOMPARE(array_of(m_data->status_data_json, "status").size(), 20);

        // Starting at -1 lets a first id of 0 pass. Strictly ascending ids must then end at 255 or
        // less, so every id fits in one byte.
        int previous = -1;
        for (const QJsonValue& v : array_of(m_data->status_data_json, "status_ai")) {
            const int id = v.toObject().value(QLatin1String("id")).toInt();
            QVERIFY2(id > previous, "status_ai ids must ascend");
            previous = id;
        }
        QVERIFY(previous <= 255);

        QSet<QString> type_names;
        for (const QJsonValue& v : array_of(m_data->enemy_abilities_data_json, "abilities_type"))
            type_names.insert(v.toObject().value(QLatin1String("name")).toString());
        // The ability type names looked up by text must all be present.
        for (const char* name : {"Magic", "Item", "Custom", "Seifer"})
            QVERIFY2(type_names.contains(QLatin1String(name)), name);

        for (const QJsonValue& v : array_of(m_data->monster_data_json, "monster")) {
            const QJsonObject monster = v.toObject();
            // A monster's entity_id is its list id plus 16; for example, monster 0 must have
            // entity_id 16.
            QCOMPARE(monster.value(QLatin1String("entity_id")).toInt(), monster.value(QLatin1String("id")).toInt() + 16);
        }
    }

    // Checks the AI op table. Op 0 must be present first with size 0. Ops 2 (if), 35 (jump) and 45
    // are the only complex ones among 0 to 63. Every simple op in that range needs a known type
    // and a byte position for each of its size bytes, plus one {} placeholder per byte in its
    // text.
    void aiOpTableMatchesCommandModel()
    {
        const QJsonArray ops = array_of(m_data->ai_data_json, "op_code_info");
        QVERIFY(!ops.isEmpty());
        const QJsonObject first = ops.first().toObject();
        QCOMPARE(first.value(QLatin1String("op_code")).toInt(), 0);
        QCOMPARE(first.value(QLatin1String("size")).toInt(), 0);
        // Op 255 must exist; ops 64 to 254 are not checked here.
        QVERIFY(!op_entry(255).isEmpty());
        QCOMPARE(op_entry(2).value(QLatin1String("func_name")).toString(), QStringLiteral("if"));
        QCOMPARE(op_entry(35).value(QLatin1String("func_name")).toString(), QStringLiteral("jump"));
        // The if command takes 7 bytes and its text has five {} holes. jump's text is an array of
        // two parts rather than one string.
        QCOMPARE(op_entry(2).value(QLatin1String("size")).toInt(), 7);
        QCOMPARE(op_entry(2).value(QLatin1String("text")).toString().count(QStringLiteral("{}")), 5);
        QCOMPARE(op_entry(35).value(QLatin1String("text")).toArray().size(), 2);

        QSet<QString> func_names;
        // Each op from 0 to 63 must exist, and each must have a func_name that no other op in that
        // range uses.
        for (int op = 0; op < 64; ++op) {
            const QJsonObject entry = op_entry(op);
            QVERIFY2(!entry.isEmpty(), qPrintable(QStringLiteral("no entry for op code %1").arg(op)));
            const QString func = entry.value(QLatin1String("func_name")).toString();
            QVERIFY2(!func_names.contains(func), qPrintable(QStringLiteral("function name used twice: ") + func));
            func_names.insert(func);
            // Only these three ops are marked complex, and they skip the byte layout checks. Every
            // other op in range must be marked simple.
            const bool complex = op == 2 || op == 35 || op == 45;
            QCOMPARE(entry.value(QLatin1String("complexity")).toString(),
                     complex ? QStringLiteral("complex") : QStringLiteral("simple"));
            if (complex)
                continue;
            // The default of -1 keeps a missing size from matching empty parameter arrays.
            const int size = entry.value(QLatin1String("size")).toInt(-1);
            const QJsonArray types = entry.value(QLatin1String("param_type")).toArray();
            const QJsonArray index = entry.value(QLatin1String("param_index")).toArray();
            QCOMPARE(types.size(), size);
            QCOMPARE(index.size(), size);
            // There are exactly size indices and every byte from 0 to size-1 appears, so the
            // indices are a permutation. For example, size 3 with [2,0,1] passes, but [0,0,1]
            // fails on byte 2.
            QSet<int> positions;
            for (const QJsonValue& i : index)
                positions.insert(i.toInt(-1));
            for (int i = 0; i < size; ++i)
                QVERIFY2(positions.contains(i), qPrintable(QStringLiteral("op %1: byte %2 has no parameter").arg(op).arg(i)));
            for (const QJsonValue& t : types)
                QVERIFY2(kAiParamTypes.contains(t.toString()),
                         qPrintable(QStringLiteral("op %1: unknown parameter type ").arg(op) + t.toString()));
            // The text needs one {} placeholder per parameter byte.
            QCOMPARE(entry.value(QLatin1String("text")).toString().count(QStringLiteral("{}")), size);
        }
    }

    void aiVocabulariesAreComplete()
    {
        const QJsonObject ai = m_data->ai_data_json;
        // The plain comparator list sets the length that the three other renderings must match, so
        // one index picks the same comparator in each.
        const int comparators = array_of(ai, "list_comparator").size();
        QVERIFY(comparators > 0);
        for (const char* key : {"list_comparator_html", "list_comparator_braskAI", "list_comparator_braskAI_html"})
            QCOMPARE(array_of(ai, key).size(), comparators);

        // Subjects are keyed by subject_id. A missing id reads as -1 and is still stored, so a
        // second missing id fails as a duplicate.
        QHash<int, QJsonObject> subjects;
        for (const QJsonValue& v : array_of(ai, "if_subject")) {
            const QJsonObject s = v.toObject();
            const int id = s.value(QLatin1String("subject_id")).toInt(-1);
            QVERIFY2(!subjects.contains(id), qPrintable(QStringLiteral("subject %1 twice").arg(id)));
            subjects.insert(id, s);
            QVERIFY2(kIfLeftTypes.contains(s.value(QLatin1String("param_left_type")).toString()),
                     qPrintable(QStringLiteral("subject %1: left type").arg(id)));
            QVERIFY2(kIfRightTypes.contains(s.value(QLatin1String("param_right_type")).toString()),
                     qPrintable(QStringLiteral("subject %1: right type").arg(id)));
            // Every subject's param_list must hold at least two entries.
            QVERIFY(s.value(QLatin1String("param_list")).toArray().size() >= 2);
        }
        // Subject ids 0 to 20 must all be present; ids outside that range may also exist.
        for (int id = 0; id <= 20; ++id)
            QVERIFY2(subjects.contains(id), qPrintable(QStringLiteral("no subject %1").arg(id)));
        QSet<QString> var_names;
        for (const QJsonValue& v : array_of(ai, "list_var")) {
            const QJsonObject var = v.toObject();
            // Each variable's op_code must be a known subject id. Its var_name must be unique, and
            // its var_type must be local, battle or global.
            QVERIFY(subjects.contains(var.value(QLatin1String("op_code")).toInt()));
            const QString name = var.value(QLatin1String("var_name")).toString();
            QVERIFY2(!var_names.contains(name), qPrintable(name));
            var_names.insert(name);
            const QString kind = var.value(QLatin1String("var_type")).toString();
            QVERIFY(kind == QLatin1String("local") || kind == QLatin1String("battle") || kind == QLatin1String("global"));
        }
        // A missing subject 15 gives an empty object from QHash::value, so this comparison fails
        // in that case too.
        QVERIFY(subjects.value(15).value(QLatin1String("complexity")).toString() == QLatin1String("complex"));

        // Target texts are compiled back by text: within one list (characters and monsters
        // included) no text may stand for two values.
        for (const char* key : {"target_basic", "target_advanced_specific", "target_advanced_generic"}) {
            // texts is rebuilt for each of the three lists. The character texts and monster names
            // are therefore checked against each other again on every pass.
            QSet<QString> texts;
            for (const QJsonValue& v : array_of(ai, "list_target_char"))
                texts.insert(v.toString());
            for (const QJsonValue& v : array_of(m_data->monster_data_json, "monster")) {
                const QString name = v.toObject().value(QLatin1String("name")).toString();
                QVERIFY2(!texts.contains(name), qPrintable(QStringLiteral("target text twice: ") + name));
                texts.insert(name);
            }
            for (const QJsonValue& v : array_of(ai, key)) {
                const QJsonObject target = v.toObject();
                const QString text = target.value(QLatin1String("text")).toString();
                QVERIFY2(!texts.contains(text), qPrintable(QStringLiteral("target text twice: ") + text));
                texts.insert(text);
                // Target entries must carry no param_type. A missing key reads as an empty string,
                // which compares equal to QString().
                QCOMPARE(target.value(QLatin1String("param_type")).toString(), QString());
            }
        }
        // Every command type byte has an entry, so no value of the file can fail the lookup.
        QCOMPARE(array_of(ai, "command_type").size(), 256);
    }

    // Checks the animation sequence op table. Op codes must be 0 or at least 0x80, and each needs
    // as many byte indices as types, all of them known types. Some parameter lists must also hold
    // the ids that are looked up directly.
    void animSequenceTableHasRequiredEntries()
    {
        const QJsonObject anim = m_data->anim_sequence_data_json;
        QSet<int> ops;
        for (const QJsonValue& v : array_of(anim, "op_code_info")) {
            const QJsonObject entry = v.toObject();
            const int op = entry.value(QLatin1String("op_code")).toInt(-1);
            // A missing op_code reads as -1 and fails, as does any code from 1 to 0x7F.
            QVERIFY2(op == 0 || op >= 0x80, qPrintable(QStringLiteral("op %1").arg(op)));
            ops.insert(op);
            const QJsonArray types = entry.value(QLatin1String("param_type")).toArray();
            QCOMPARE(entry.value(QLatin1String("param_index")).toArray().size(), types.size());
            for (const QJsonValue& t : types)
                QVERIFY2(kAnimParamTypes.contains(t.toString()), qPrintable(t.toString()));
        }
        QVERIFY(ops.contains(0));
        // Collects the param_id values of one named list; a missing param_id reads as -1.
        auto ids = [&](const char* key) {
            QSet<int> out;
            for (const QJsonValue& v : array_of(anim, key))
                out.insert(v.toObject().value(QLatin1String("param_id")).toInt(-1));
            return out;
        };
        QVERIFY(ids("sound_channel_flag").contains(4));
        QVERIFY(ids("sound_channel_flag").contains(1));
        QVERIFY(ids("sound_channel_flag").contains(0xFFFF));
        QVERIFY(ids("special_change_current_value_params").contains(0x80));
        QVERIFY(ids("e5_special_params").contains(0x80));
        QVERIFY(anim.contains(QLatin1String("sound_id_from_category")));
    }

    // Kernel sections must be numbered 1, 2, 3 and so on by position. Each text section must link
    // to an earlier data section, and every other section must be data.
    void archiveDescriptionsAreOrdered()
    {
        const QJsonArray kernel = array_of(m_data->kernel_data_json, "sections");
        QHash<int, int> kinds;
        for (int i = 0; i < kernel.size(); ++i) {
            const QJsonObject s = kernel[i].toObject();
            QCOMPARE(s.value(QLatin1String("id")).toInt(), i + 1);
            const int type = s.value(QLatin1String("type")).toInt();
            kinds.insert(i + 1, type);
            if (type == int(SectionType::FF8_TEXT)) {
                const int linked = s.value(QLatin1String("section_id_data_linked")).toInt();
                // Section i+1 may link only to sections 1 to i, all already recorded in kinds. For
                // example, section 5 (i = 4) may link to 1 to 4 but not to itself.
                QVERIFY(linked >= 1 && linked <= i);
                QCOMPARE(kinds.value(linked), int(SectionType::DATA));
                const int factor = s.value(QLatin1String("compressibility_factor")).toInt(-1);
                // The compressibility factor must lie in 0 to 3; a missing value reads as -1 and
                // fails.
                QVERIFY(factor >= 0 && factor <= 3);
            } else {
                QCOMPARE(type, int(SectionType::DATA));
            }
        }

        // index_seen counts complex-string index sections, and every text box must come after
        // exactly one of them. tables and messages count table and message sections.
        int index_seen = 0, tables = 0, messages = 0;
        for (const QJsonValue& v : array_of(m_data->mngrp_data_json, "sections")) {
            const int type = v.toObject().value(QLatin1String("data_type")).toInt(-1);
            QVERIFY2(type > 0, "every data_type converts to a section kind");
            if (type == int(SectionType::MNGRP_MAP_COMPLEX_STRING))
                ++index_seen;
            if (type == int(SectionType::MNGRP_TEXTBOX))
                QVERIFY2(index_seen == 1, "the text box index comes before the text boxes");
            if (type == int(SectionType::MNGRP_M00BIN))
                ++tables;
            if (type == int(SectionType::MNGRP_M00MSG))
                QVERIFY2(++messages <= tables, "each refining message section follows its table");
        }
        // Exactly five table sections and five message sections are required.
        QCOMPARE(tables, 5);
        QCOMPARE(messages, 5);

        // The exe description must list en among its confirmed languages and give scan_data_offset
        // an offset_size of 2.
        QVERIFY(m_data->exe_data_json.value(QLatin1String("confirmed_languages")).toArray().contains(QStringLiteral("en")));
        QCOMPARE(m_data->exe_data_json.value(QLatin1String("scan_data_offset")).toObject().value(QLatin1String("offset_size")).toInt(), 2);
    }

    // Reads Resources/item.txt relative to the working directory. Each line must be a hex id, one
    // '<' and a non-empty name, with ids and names unique across the file.
    void itemListIsWellFormed()
    {
        QFile file(QStringLiteral("Resources/item.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // A trailing newline would make split yield an empty last line, which fails the line
        // format check.
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        QSet<QString> names;
        QSet<int> ids;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char('<'));
            // A size of exactly 2 rejects lines that have no '<' or more than one.
            QVERIFY2(parts.size() == 2 && !parts[1].isEmpty(), qPrintable(QStringLiteral("bad line: ") + line));
            bool ok = false;
            // Parsed in base 16, so "1A" gives 26. A non-hex id sets ok to false and fails the
            // check.
            const int id = parts[0].toInt(&ok, 16);
            QVERIFY2(ok && !ids.contains(id), qPrintable(line));
            ids.insert(id);
            QVERIFY2(!names.contains(parts[1]), qPrintable(QStringLiteral("duplicate item name ") + parts[1]));
            names.insert(parts[1]);
        }
    }

    // Each row pairs a sheet with the card.json list addressing it and the tile edge in pixels.
    void cardSheetsHoldEveryTile_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("tile");
        QTest::newRow("types") << QStringLiteral("text_0.png") << QStringLiteral("card_type") << 128;
        QTest::newRow("cards") << QStringLiteral("cards_00.png") << QStringLiteral("card_info") << 64;
        QTest::newRow("remaster") << QStringLiteral("cards_00_remaster.png") << QStringLiteral("card_info") << 256;
        QTest::newRow("sundrel") << QStringLiteral("cards_00_sundrel.png") << QStringLiteral("card_info") << 256;
    }

    void cardSheetsHoldEveryTile()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, member);
        QFETCH(int, tile);
        // A missing or unreadable file gives a null image, which the next check rejects.
        const QImage image(m_data->resource_folder_image + QLatin1Char('/') + sheet);
        QVERIFY(!image.isNull());
        // Both sheet dimensions must be whole multiples of the tile edge.
        QCOMPARE(image.width() % tile, 0);
        QCOMPARE(image.height() % tile, 0);
        const QJsonArray entries = m_data->card_data_json->value(member).toArray();
        QSet<QPair<int, int>> cells;
        for (const QJsonValue& v : entries) {
            const QJsonObject e = v.toObject();
            const int x = e.value(QLatin1String("img_x")).toInt(-1), y = e.value(QLatin1String("img_y")).toInt(-1);
            QVERIFY(x >= 0 && y >= 0);
            // Cell (x, y) covers pixels x*tile up to (x+1)*tile. For example, with tile 64, x = 3
            // needs a width of at least 256.
            QVERIFY2((x + 1) * tile <= image.width() && (y + 1) * tile <= image.height(),
                     qPrintable(QStringLiteral("tile %1,%2 outside %3").arg(x).arg(y).arg(sheet)));
            // No two entries may address the same cell.
            QVERIFY2(!cells.contains({x, y}), "two entries share a tile");
            cells.insert({x, y});
        }
        const CardImages& images = m_data->card_images;
        // Picks the cut tile list for this row. card_type uses the type tiles and tile 64 the
        // plain card tiles. Of the two 256 sheets, the file name tells remaster from sundrel.
        const CardTiles& cut = member == QLatin1String("card_type")        ? images.card_type_img
                               : tile == 64                                ? images.card_info_img
                               : sheet.contains(QLatin1String("remaster")) ? images.card_info_img_remaster
                                                                           : images.card_info_img_sundrel;
        // GameData must have cut one tile per entry, each tile by tile pixels in size.
        QCOMPARE(cut.size(), entries.size());
        for (qsizetype i = 0; i < cut.size(); ++i)
            QCOMPARE(cut.value(i).size(), QSize(tile, tile));
    }

    void codecRoundTripsEveryGlyph()
    {
        // The table maps each byte value to its text. Byte 0 is skipped by the loop below, and
        // bytes 1 and 2 are the page break and the two-character line break.
        const QStringList& table = m_data->translate_hex_to_str_table;
        QCOMPARE(table.size(), 256);
        QCOMPARE(table[1], QStringLiteral("{NewPage}"));
        QCOMPARE(table[2], QStringLiteral("\\n"));
        QSet<QString> seen;
        // Non-empty texts must be unique so that encoding by text is unambiguous. Multi-character
        // texts other than byte 2 must be braced tokens.
        for (int byte = 1; byte < 256; ++byte) {
            const QString& entry = table[byte];
            if (!entry.isEmpty()) {
                QVERIFY2(!seen.contains(entry), qPrintable(QStringLiteral("glyph twice: ") + entry));
                seen.insert(entry);
                if (entry.size() > 1 && byte != 2)
                    QVERIFY2(entry.startsWith(QLatin1Char('{')) && entry.endsWith(QLatin1Char('}')), qPrintable(entry));
            }
            // Every single byte, glyph or raw escape, must decode and encode back to itself.
            const QByteArray bytes(1, char(byte));
            const QString text = m_data->translate_hex_to_str(bytes);
            QCOMPARE(m_data->translate_str_to_hex(text), bytes);
        }
        // Byte 0x3C is the comma. The 11-character sample must encode to 11 bytes, one per
        // character.
        QCOMPARE(table[0x3C], QStringLiteral(","));
        QCOMPARE(m_data->translate_str_to_hex(QStringLiteral("Squall, go!")).size(), 11);
    }

    // Each row gives a sysfnt name list, the control byte that introduces it, and how many names
    // the list holds.
    void codecRoundTripsEveryName_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("count");
        QTest::newRow("Characters") << QStringLiteral("Characters") << 0x03 << 14;
        QTest::newRow("Icons") << QStringLiteral("Icons") << 0x05 << 62;
        QTest::newRow("Colors") << QStringLiteral("Colors") << 0x06 << 16;
        QTest::newRow("GuardianForce") << QStringLiteral("GuardianForce") << 0x0C << 16;
        QTest::newRow("Locations") << QStringLiteral("Locations") << 0x0E << 8;
    }

    void codecRoundTripsEveryName()
    {
        QFETCH(QString, member);
        QFETCH(int, code);
        QFETCH(int, count);
        const QJsonArray names = m_data->sysfnt_data_json.value(member).toArray();
        QCOMPARE(names.size(), count);
        // Builds the parameter byte for name k. Characters use 0x30 to 0x3A for the first eleven
        // names, then 0x40, 0x50 and 0x60. Guardian forces start at 0x60 and the other lists at
        // 0x20. For example, Icons name 5 is the bytes 05 25.
        for (int k = 0; k < count; ++k) {
            int param = 0;
            switch (code) {
            case 0x03:
                if (k < 11)
                    param = 0x30 + k;
                else
                    param = k == 11 ? 0x40 : (k == 12 ? 0x50 : 0x60);
                break;
            case 0x0C: param = 0x60 + k; break;
            default: param = 0x20 + k; break;
            }
            const QByteArray bytes = QByteArray(1, char(code)) + QByteArray(1, char(param));
            const QString text = m_data->translate_hex_to_str(bytes);
            // The two bytes must decode to the name wrapped in braces.
            QCOMPARE(text, QLatin1Char('{') + names[k].toString() + QLatin1Char('}'));
            // Encoding that braced text must give back the same two bytes.
            QCOMPARE(m_data->translate_str_to_hex(text), bytes);
        }
    }
};

QTEST_GUILESS_MAIN(ResourcesTest)
#include "resources_test.moc"
