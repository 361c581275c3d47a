// Seed inputs of every harness, laid out by the test suite's own fixture builders (no game files).
#include "seeds.h"

#include "markdown.h"
#include "codeanalyser.h"
#include "exefixture.h"
#include "fsfixture.h"
#include "gamedata.h"
#include "harnesses.h"
#include "installfixture.h"
#include "kernelfixture.h"
#include "lzss.h"
#include "mngrpfixture.h"
#include "monsteranalyser.h"
#include "monsterfixture.h"
#include "quillanelog.h"
#include "seqxml.h"
#include "shopfixture.h"
#include "tdwfixture.h"
#include "testsupport.h"
#include "translatorcsv.h"

#include <memory>

namespace kelvornfuzz {

namespace {

// Two bytes, low byte first: le16(2) gives 02 00 and 0x1234 gives 34 12; bits above 0xFFFF are
// lost.
QByteArray le16(int value)
{
    QByteArray out(2, '\0');
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>((value >> 8) & 0xFF);
    return out;
}

} // namespace

QList<Seed> seed_inputs(GameData& gd)
{
    QList<Seed> seeds;
    // Each seed is stored under its harness name, which seedmain turns into the folder it is
    // written to.
    auto add = [&](const char* harness, const QString& name, const QByteArray& bytes) {
        seeds.append({QString::fromLatin1(harness), name, bytes});
    };
    // Turns text into the game's byte form with gd's tables, which is why seed_inputs needs a
    // fully loaded store.
    auto enc = [&](const QString& text) { return gd.translate_str_to_hex(text); };

    // Text codec: texts with letters, control codes and packed pairs.
    add("text_codec", "squall", enc(QStringLiteral("Squall")));
    add("text_codec", "controls", enc(QStringLiteral("It's {Squall}, the {x0e05} in line\nTwo")));
    // Unlike the two seeds above, this one is the typed text itself rather than its encoded bytes.
    add("text_codec", "typed", QByteArray("Hello {Rinoa} 12%"));

    // Monster files: the sample, one whose enemy turn holds an if block and texts.
    testsupport::MonsterFixture monster = testsupport::MonsterFixture::sample(enc(QStringLiteral("Bite Bug")));
    add("monster_file", "sample", monster.build());
    // A copy, so the sample seed and the sequences taken from monster at the end keep the
    // unchanged fixture.
    testsupport::MonsterFixture with_ai = monster;
    with_ai.ai_blocks[1] = testsupport::hex("04 c8 02 02 02 00 00 00 05 00 03 01 23 00 00 00 00 00 00 00");
    with_ai.ai_blocks[2] = testsupport::padded_block(testsupport::hex("04 c9 01 01"));
    with_ai.battle_texts = {enc(QStringLiteral("Hello {Squall}")), enc(QStringLiteral("Second"))};
    add("monster_file", "ai", with_ai.build());

    // AI code and Markdown, rendered from that monster.
    {
        // Loads the with_ai file the way the program would, renders each AI section as plain code
        // (one ai_code seed per section, named section0, section1 and so on), then renders all
        // sections as one Markdown seed.
        MonsterAnalyser analysed(gd);
        analysed.load_bytes(with_ai.build(), QStringLiteral("c0m001.dat"));
        analysed.analyse_loaded_data(gd);
        for (int section = 0; section < MonsterAnalyser::NB_AI_SECTION; ++section) {
            const QString code =
                AIMarkdown::plain_code_from_commands(gd, analysed.battle_script_data.ai_data[section]);
            add("ai_code", QStringLiteral("section%1").arg(section), code.toUtf8());
        }
        add("ai_markdown", "sections", AIMarkdown::md_from_ai_data(gd, analysed.battle_script_data.ai_data).toUtf8());
    }

    // Workbooks: sheet XML alone (laid into a workbook by the harness) and a whole workbook.
    const QByteArray sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>12.5</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row>"
        "<row><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"str\"><f>A1</f><v>7:Name</v></c></row>"
        "</sheetData></worksheet>";
    // The same sheet XML is used twice: once alone, for the harness to wrap, and once already
    // wrapped in a one-sheet workbook.
    add("xlsx_reader", "sheet", sheet);
    add("xlsx_reader", "workbook", xlsx_one_sheet_workbook(sheet));

    add("kernel", "standard", kernelfixture::build_kernel(gd).bytes);

    const testsupport::mngrp::Archive archive = testsupport::mngrp::standard_archive(gd, 256, 2);
    // mngrphd comes first, then mngrp, joined with PART_SEPARATOR as split_parts expects.
    add("menu_archive", "standard", join_parts({archive.mngrphd, archive.mngrp}));

    // The std::nullopt between the two names gives the section an entry with no text.
    add("namedic", "names",
        testsupport::mngrp::string_section({enc(QStringLiteral("Squall")) + '\0', std::nullopt, enc(QStringLiteral("Rinoa")) + '\0'}));

    const testsupport::ExeFixture exe = testsupport::ExeFixture::standard(gd, gd.exe_data_json);
    // Takes 256 bytes of each of the fixture executable's tables, in the layout that
    // fuzz_exe_texts reads.
    add("exe_texts", "tables", exe_texts_input_from(exe.bytes(), 256));

    // The two card-name seeds differ in their first byte, 0 and 1; the second seed follows that
    // byte with a little-endian count of 2 and the two zero-ended names.
    add("remaster_card_names", "first_layout",
        QByteArray(1, '\0') + testsupport::mngrp::string_section({enc(QStringLiteral("Geezard")) + '\0', enc(QStringLiteral("Funguar")) + '\0'}));
    add("remaster_card_names", "second_layout",
        QByteArray(1, '\1') + le16(2) + enc(QStringLiteral("Quistis")) + '\0' + enc(QStringLiteral("Seifer")) + '\0');

    // Each archive seed joins its three files in the order fi, fl, fs.
    const FsTriple plain = testsupport::fs_fixture_archive(
        {{QStringLiteral("c:\\ff8\\data\\eng\\a.txt"), QByteArray("hello hello hello"), 1},
         {QStringLiteral("c:\\ff8\\data\\eng\\b.bin"), QByteArray("\x00\x01\x02", 3), 0}});
    add("fs_archive", "plain", join_parts({plain.fi, plain.fl, plain.fs}));
    const FsTriple field = testsupport::fs_fixture_field_archive({{QStringLiteral("bccent12"), {enc(QStringLiteral("Hi"))}}});
    add("fs_archive", "field", join_parts({field.fi, field.fl, field.fs}));

    add("lzss", "literal", testsupport::fs_fixture_literal_lzss(QByteArray("abcdefghijabcdefghij")));
    add("lzss", "packed", lzss::compress(QByteArray("the the the the the the the end")));
    // This triple is used twice: joined as an fs_archive seed, and below, as the main archive
    // files inside a zzz container.
    const FsTriple remaster = testsupport::fs_fixture_archive({{QStringLiteral("C:\\ff8\\Data\\x\\kernel.bin"), QByteArray("Squall ").repeated(20), 2}});
    add("fs_archive", "lz4", join_parts({remaster.fi, remaster.fl, remaster.fs}));
    // The zero-length music file gives the container a member with no bytes.
    add("zzz_container", "archive_and_music",
        testsupport::zzz_fixture({{QStringLiteral("data\\lang-en\\main.fi"), remaster.fi},
                                  {QStringLiteral("data\\lang-en\\main.fl"), remaster.fl},
                                  {QStringLiteral("data\\lang-en\\main.fs"), remaster.fs},
                                  {QStringLiteral("data\\music\\empty.ogg"), QByteArray()}}));

    add("shop", "standard", shopfixture::shop_file());
    // Passes its own rows and the bytes TAIL instead of the fixture's defaults.
    add("shop", "unknown_ids", shopfixture::shop_file({{0, 0, 0xFF, 0x00}, {19, 15, 0x00, 0x7F}}, QByteArray("TAIL")));

    // One zero byte comes before the CSV, which is exported from three sample translator views
    // whose texts begin with Edited.
    add("translation_csv", "export",
        QByteArray(1, '\0') + translatorcsv::translation_csv(sample_views(gd, QStringLiteral("Edited")).views));

    add("sysfnt_tdw", "uniform", tdwfixture::build_tdw());
    add("sysfnt_tdw", "varied", tdwfixture::build_tdw({{0x20, 3}, {0x41, 15}, {0xFF, 0}}, 7, 4));

    // Two CSV dialects: pipes with CRLF line ends here, and below, semicolons with LF and a § pair
    // around a value.
    add("draw_csv", "rows", QByteArray("Draw ID|Magic ID|High Yield|Refill\r\n1|5|0|1\r\n2|63|1|0\r\n256|0|0|0\r\n"));
    add("draw_csv", "semicolons", QByteArray("Draw ID;Magic ID;High Yield;Refill\n3;§12§;1;1\n"));

    // Sequence XML is written from the unaltered sample monster's sequences, each with 0 as its
    // third field.
    QList<SeqAnimEntry> sequences;
    for (const auto& sequence : monster.sequences)
        sequences.append({sequence.id, sequence.data, 0});
    add("sequence_xml", "sample", SeqXml::to_xml(sequences));
    add("sequence_decoder", "simple", QByteArray("\x03\x01\x02\x03\xA2", 5));
    add("sequence_decoder", "sound", QByteArray("\x10\xA3\x01\x02\x03\xA0\x05\xE6\x01\xA2", 10));
    return seeds;
}

} // namespace kelvornfuzz
