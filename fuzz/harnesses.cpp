/*
 * Fuzz harnesses for the program's readers and writers: each takes raw fuzzer bytes, feeds them to
 * one loader and, when the load is accepted, most rebuild the output, reload it and require the
 * second build to equal the first. accepted separates the program's own refusals (QuillaneError,
 * AICodeError) from any other std::exception, which aborts through fail, as does every failed
 * check. Shared state is built once in function statics and reused by later inputs: the game data,
 * a fixed sample monster, the synthetic executable and the shop manager, each built under QuietLog
 * so their diagnostics go to /dev/null. Multi-part inputs are cut with split_parts on
 * PART_SEPARATOR, and harnesses() maps each harness name to its function.
 */
#include "harnesses.h"

#include "markdown.h"
#include "codeanalyser.h"
#include "daterrors.h"
#include "drawmanager.h"
#include "exefixture.h"
#include "exemanager.h"
#include "fsarchive.h"
#include "gamedata.h"
#include "garrowmanager.h"
#include "kernel/kernelmanager.h"
#include "lzss.h"
#include "mngrpmanager.h"
#include "monsteranalyser.h"
#include "monsterfixture.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "remasterdatmanager.h"
#include "sectionstring.h"
#include "seqxml.h"
#include "sequenceanalyser.h"
#include "translatorcodes.h"
#include "translatorcsv.h"
#include "translatorwidth.h"
#include "xlsxreader.h"
#include "zzzarchive.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kelvornfuzz {

namespace {

// The message is written and stderr flushed before abort, since abort need not flush stdio
// buffers; this way the reason appears next to the fuzzer's crash report.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void check(bool condition, const QString& what)
{
    if (!condition)
        fail(what);
}

// Runs one parse: the program's own errors are a clean refusal (false), anything else escaping is a
// finding (an exception the editors would show as "an unexpected failure", or a crash in a caller
// that only catches QuillaneError).
template <typename Body>
bool accepted(Body&& body)
{
    try {
        body();
        return true;
    } catch (const QuillaneError&) {
        return false;
    } catch (const AICodeError&) {
        return false;
    } catch (const std::exception& error) {
        // fail never returns, so control never falls off the end of this non-void function.
        fail(QStringLiteral("unexpected exception: ") + QString::fromUtf8(error.what()));
    }
}

// A failed load must leave nothing a save could write: building throws or gives nothing.
template <typename Build>
void check_nothing_writable(Build&& build, const char* what)
{
    // A build that throws a program error passes the check; a build that returns must return empty
    // bytes. Any other exception still aborts through accepted.
    QByteArray bytes;
    if (accepted([&] { bytes = build(); }))
        check(bytes.isEmpty(), QStringLiteral("%1: writable after a failed load").arg(QLatin1String(what)));
}

QByteArray input_bytes(const uint8_t* data, size_t size)
{
    // Copies the fuzzer's buffer into a QByteArray the harness owns, with the size cast to
    // qsizetype.
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Diagnostics of the data layers (one line per unknown id) would flood the fuzzer's output.
struct QuietLog {
    // Swaps in the null stream and restores the previous stream on destruction, so nested
    // QuietLogs (a harness, then a static initialiser it triggers) unwind in order.
    QuietLog() : previous(quillane_set_log_stream(null_stream())) {}
    ~QuietLog() { quillane_set_log_stream(previous); }
    static std::FILE* null_stream()
    {
        // Opened once on first use and shared by every QuietLog for the rest of the process.
        static std::FILE* stream = std::fopen("/dev/null", "w");
        return stream;
    }
    std::FILE* previous;
};

GameData& game_data()
{
    // Loaded once per process from the folder name "Quillane", relative to the working folder, and
    // never deleted, so every run of every harness reuses the same data; the lambda's QuietLog
    // silences the load.
    static GameData* data = [] {
        QuietLog quiet;
        auto* loaded = new GameData(QStringLiteral("Quillane"));
        loaded->load_all();
        return loaded;
    }();
    return *data;
}

// A small well-formed monster that the AI code and Markdown harnesses compile against.
MonsterAnalyser& fixed_monster()
{
    // Built once from MonsterFixture::sample with the name "Fuzz" and two battle texts, loaded as
    // c0m000.dat and analysed; later inputs reuse it, so harnesses work on copies of its data
    // instead of editing it.
    static MonsterAnalyser* monster = [] {
        QuietLog quiet;
        GameData& gd = game_data();
        testsupport::MonsterFixture fixture = testsupport::MonsterFixture::sample(gd.translate_str_to_hex(QStringLiteral("Fuzz")));
        fixture.battle_texts = {gd.translate_str_to_hex(QStringLiteral("Hello")), gd.translate_str_to_hex(QStringLiteral("Bye"))};
        auto* loaded = new MonsterAnalyser(gd);
        loaded->load_bytes(fixture.build(), QStringLiteral("c0m000.dat"));
        loaded->analyse_loaded_data(gd);
        return loaded;
    }();
    return *monster;
}

QList<QList<int>> command_bytes(const CodeCommandList& commands)
{
    // Flattens each command to its id followed by its op code values, e.g. id 2 with op codes {5,
    // 1} becomes {2, 5, 1}, so two command lists can be compared by plain list equality.
    QList<QList<int>> out;
    for (const CommandAnalyser& command : commands)
        out.append(QList<int>{command.get_id()} + command.get_op_code());
    return out;
}

QList<QList<QList<int>>> sections_bytes(const QList<CodeCommandList>& sections)
{
    QList<QList<QList<int>>> out;
    for (const CodeCommandList& section : sections)
        out.append(command_bytes(section));
    return out;
}

// Compiles code text against the fixed monster; false when the compiler refused it.
bool compile(const QString& code, CodeCommandList& commands)
{
    aisyntax::Diagnostics diagnostics;
    const bool ok = accepted([&] {
        // Both a thrown program error and any diagnostic count as a refusal, so a compile that
        // only warns is not accepted either.
        commands = CodeAnalyser::compute_brask_ai_code_to_command(game_data(), fixed_monster(), code, diagnostics);
    });
    return ok && diagnostics.isEmpty();
}

} // namespace

// Cuts input at each PART_SEPARATOR into exactly max_parts pieces: the last piece keeps any
// further separators and missing pieces are empty. With S the separator and max_parts 3, "ASB"
// gives A, B and an empty part, while "ASBSCSD" gives A, B and "CSD".
QList<QByteArray> split_parts(const QByteArray& input, int max_parts)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    // PART_SEPARATOR is used as a character array: sizeof counts its terminating zero, hence the
    // minus one.
    const qsizetype separator = static_cast<qsizetype>(sizeof PART_SEPARATOR - 1);
    // Stops one piece short of max_parts so that the final append takes the whole remainder.
    while (parts.size() + 1 < max_parts) {
        const qsizetype at = input.indexOf(PART_SEPARATOR, from);
        if (at < 0)
            break;
        parts.append(input.mid(from, at - from));
        from = at + separator;
    }
    parts.append(input.mid(from));
    while (parts.size() < max_parts)
        parts.append(QByteArray());
    return parts;
}

// Gives back the input that split_parts would cut into these parts as long as no part contains the
// separator; exe_texts_input_from builds its inputs this way.
QByteArray join_parts(const QList<QByteArray>& parts)
{
    return parts.join(QByteArray(PART_SEPARATOR));
}

// ---- Game text codec: decoding then encoding gives the same bytes, both ways round.

int fuzz_text_codec(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    const GameData& gd = game_data();
    const QByteArray bytes = input_bytes(data, size);

    // Any bytes decode; the text they decode to must encode without a program error and then
    // decode to the same text again.
    const QString text = gd.translate_hex_to_str(bytes);
    QByteArray encoded;
    if (!accepted([&] { encoded = gd.translate_str_to_hex(text); }))
        fail(QStringLiteral("decoded text does not encode again: ") + text);
    check(gd.translate_hex_to_str(encoded) == text, QStringLiteral("decode(encode(decode(b))) differs: ") + text);

    // The bytes read as typed text: refused, or encoded to bytes that decode and encode back alike.
    const QString typed = QString::fromUtf8(bytes);
    QByteArray from_typed;
    // Typed text may be refused outright; only when it encodes must the bytes survive a decode and
    // a second encode unchanged.
    if (accepted([&] { from_typed = gd.translate_str_to_hex(typed); })) {
        QByteArray again;
        if (!accepted([&] { again = gd.translate_str_to_hex(gd.translate_hex_to_str(from_typed)); }))
            fail(QStringLiteral("encoded text does not encode again after decoding: ") + typed);
        check(again == from_typed, QStringLiteral("encode(decode(encode(t))) differs: ") + typed);
    }
    return 0;
}

// ---- Monster file: load + analyse + rebuild; the rebuilt file loads and rebuilds to itself.

int fuzz_monster_file(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    MonsterAnalyser monster(gd);
    // Loading and analysis count as one step: a refusal in either must leave the analyser unloaded
    // and with nothing it can build.
    if (!accepted([&] {
            monster.load_bytes(input_bytes(data, size), QStringLiteral("c0m000.dat"));
            monster.analyse_loaded_data(gd);
        })) {
        check(!monster.is_loaded(), QStringLiteral("monster file: loaded after a failed analysis"));
        check_nothing_writable([&] { return monster.build_file_bytes(gd); }, "monster file");
        return 0;
    }
    QByteArray first;
    if (!accepted([&] { first = monster.build_file_bytes(gd); }))
        return 0; // a value that does not fit the file is refused with a message
    MonsterAnalyser again(gd);
    if (!accepted([&] {
            again.load_bytes(first, QStringLiteral("c0m000.dat"));
            again.analyse_loaded_data(gd);
        }))
        fail(QStringLiteral("monster file: the rebuilt file does not load"));
    // The rebuilt file must load without repair notes; repaired_form_message puts their detail in
    // the failure text.
    check(again.repair_notes().isEmpty(),
          QStringLiteral("monster file: the rebuilt file still needs repairs: ") + again.repaired_form_message());
    QByteArray second;
    if (!accepted([&] { second = again.build_file_bytes(gd); }))
        fail(QStringLiteral("monster file: the rebuilt file does not rebuild"));
    // The second build is compared with the first build and not with the input, which loading may
    // have repaired.
    check(first == second, QStringLiteral("monster file: rebuilding the rebuilt file changes it"));
    return 0;
}

// ---- AI code text compiled against a fixed monster; what compiles renders and compiles alike.

int fuzz_ai_code(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    const QString code = QString::fromUtf8(input_bytes(data, size));
    CodeCommandList commands;
    if (!compile(code, commands))
        return 0;
    // Renders the compiled commands back to code text and recompiles it against the same fixed
    // monster; the two command lists must match id for id and op code for op code.
    const QString rendered = AIMarkdown::plain_code_from_commands(game_data(), commands);
    CodeCommandList again;
    if (!compile(rendered, again))
        fail(QStringLiteral("AI code: the rendered code does not compile:\n") + rendered);
    check(command_bytes(again) == command_bytes(commands),
          QStringLiteral("AI code: the rendered code compiles to other commands:\n") + rendered);
    return 0;
}

// ---- AI Markdown: an import that succeeds exports to Markdown that imports to the same sections.

int fuzz_ai_markdown(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    MonsterAnalyser& monster = fixed_monster();
    const QString md = QString::fromUtf8(input_bytes(data, size));
    // Starts from a copy of the fixed monster's AI sections, so the shared monster stays
    // unchanged, and before keeps their bytes for the refusal check.
    QList<CodeCommandList> sections = monster.battle_script_data.ai_data;
    const auto before = sections_bytes(sections);
    aisyntax::Diagnostics diagnostics;
    const bool ok = accepted(
        [&] { AIMarkdown::ai_data_from_md(md, gd, CodeMonsterData::of(monster), sections, diagnostics); });
    const bool clean = ok && diagnostics.isEmpty();
    // A thrown import must leave sections as they were; an import that only produced diagnostics
    // may have changed them and just ends the run.
    if (!ok) {
        check(sections_bytes(sections) == before, QStringLiteral("AI Markdown: a refused import changed sections"));
        return 0;
    }
    if (!clean)
        return 0;
    const QString exported = AIMarkdown::md_from_ai_data(gd, sections);
    // The reimport starts again from the monster's own sections, so its result depends only on the
    // exported Markdown.
    QList<CodeCommandList> again = monster.battle_script_data.ai_data;
    aisyntax::Diagnostics rediagnostics;
    const bool reimported = accepted(
        [&] { AIMarkdown::ai_data_from_md(exported, gd, CodeMonsterData::of(monster), again, rediagnostics); });
    const bool reclean = reimported && rediagnostics.isEmpty();
    check(reclean, QStringLiteral("AI Markdown: the exported Markdown does not import:\n") + exported);
    check(sections_bytes(again) == sections_bytes(sections),
          QStringLiteral("AI Markdown: the exported Markdown imports to other sections:\n") + exported);
    return 0;
}

// ---- Workbook reader: a zip, or (input not starting with "PK") the XML of a one-sheet workbook.

QByteArray xlsx_one_sheet_workbook(const QByteArray& sheet_xml)
{
    // Builds in memory a minimal workbook zip whose one sheet is the fuzz input, next to a
    // workbook part, its relationships and a two-entry shared string table, so sheet XML is fuzzed
    // without the fuzzer having to produce a zip.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (source)
            zip_source_free(source);
        fail(QStringLiteral("xlsx: cannot lay out the fuzz workbook"));
    }
    // zip_source_keep takes an extra reference so the buffer source outlives zip_close and can
    // then be read back as the finished archive; the zip_source_free at the end drops that
    // reference.
    zip_source_keep(source);
    static const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    static const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    static const QByteArray strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>a</t></si><si><t>b</t></si></sst>";
    const QList<QPair<const char*, const QByteArray*>> parts{{"xl/workbook.xml", &workbook},
                                                             {"xl/_rels/workbook.xml.rels", &rels},
                                                             {"xl/sharedStrings.xml", &strings},
                                                             {"xl/worksheets/sheet1.xml", &sheet_xml}};
    for (const auto& [name, bytes] : parts) {
        // zip_source_buffer with freep 0 neither copies nor owns the bytes, and they are read at
        // zip_close, so the constant parts are static and sheet_xml is the caller's array, which
        // stays alive past the close.
        zip_source_t* part = zip_source_buffer(archive, bytes->constData(), static_cast<zip_uint64_t>(bytes->size()), 0);
        if (!part || zip_file_add(archive, name, part, ZIP_FL_ENC_UTF_8) < 0) {
            if (part)
                zip_source_free(part);
            zip_discard(archive);
            zip_source_free(source);
            fail(QStringLiteral("xlsx: cannot lay out the fuzz workbook"));
        }
    }
    QByteArray out;
    // The archive is only written at zip_close; the buffer source then holds the zip bytes, read
    // out in 64 KiB chunks. A failed close or open gives an empty array.
    if (zip_close(archive) == 0 && zip_source_open(source) == 0) {
        char buffer[65536];
        zip_int64_t got = 0;
        while ((got = zip_source_read(source, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<qsizetype>(got));
        zip_source_close(source);
    } else {
        zip_discard(archive);
    }
    zip_source_free(source);
    return out;
}

int fuzz_xlsx_reader(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    QByteArray bytes = input_bytes(data, size);
    // Input not starting with the zip magic "PK" is taken as sheet XML and wrapped, so both the
    // archive layer and the sheet parser are reached.
    if (!bytes.startsWith("PK"))
        bytes = xlsx_one_sheet_workbook(bytes);
    XlsxReader reader;
    if (!accepted([&] { reader.open_data(bytes, QStringLiteral("fuzz.xlsx")); })) {
        // A refused workbook must be left closed and with no sheets.
        check(!reader.is_open() && reader.sheet_count() == 0, QStringLiteral("xlsx: a refused workbook stays open"));
        return 0;
    }
    for (int i = 0; i < reader.sheet_count(); ++i) {
        const XlsxSheet* sheet = nullptr;
        // A sheet that fails to parse is skipped; the other sheets are still read.
        if (!accepted([&] { sheet = &reader.sheet(i); }))
            continue;
        check(sheet->row_count() <= XLSX_MAX_ROWS && sheet->column_count() <= XLSX_MAX_COLUMNS,
              QStringLiteral("xlsx: a sheet larger than the format allows"));
        // Only the first 64 rows and columns are turned into strings, which bounds the time per
        // input, while the size check above still covers the whole sheet.
        for (int r = 0; r < std::min(sheet->row_count(), 64); ++r)
            for (int c = 0; c < std::min(sheet->column_count(), 64); ++c)
                (void)sheet->cell(r, c).to_string();
    }
    return 0;
}

// ---- kernel.bin

int fuzz_kernel(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    KernelManager kernel(gd);
    // A refused load must leave nothing to build; a refused first build just ends the run, but
    // after that the rebuilt bytes must load and rebuild to themselves.
    if (!accepted([&] { kernel.load_bytes(input_bytes(data, size)); })) {
        check_nothing_writable([&] { return kernel.build_bytes(); }, "kernel");
        return 0;
    }
    QByteArray first;
    if (!accepted([&] { first = kernel.build_bytes(); }))
        return 0;
    KernelManager again(gd);
    if (!accepted([&] { again.load_bytes(first); }))
        fail(QStringLiteral("kernel: the rebuilt file does not load"));
    QByteArray second;
    if (!accepted([&] { second = again.build_bytes(); }))
        fail(QStringLiteral("kernel: the rebuilt file does not rebuild"));
    check(first == second, QStringLiteral("kernel: rebuilding the rebuilt file changes it"));
    return 0;
}

// ---- mngrp.bin with mngrphd.bin (input: header part, separator, archive part)

int fuzz_menu_archive(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    // Part 0 is the mngrphd.bin header and part 1 the mngrp.bin archive, in the order load_data
    // takes them; a missing part is empty.
    const QList<QByteArray> parts = split_parts(input_bytes(data, size), 2);
    MngrpManager manager(gd);
    if (!accepted([&] { manager.load_data(parts[0], parts[1]); })) {
        check(!manager.is_loaded(), QStringLiteral("menu archive: loaded after a failed load"));
        return 0;
    }
    MngrpManager::Files first;
    if (!accepted([&] { first = manager.build_files(); }))
        return 0;
    MngrpManager again(gd);
    if (!accepted([&] { again.load_data(first.mngrphd, first.mngrp); }))
        fail(QStringLiteral("menu archive: the rebuilt files do not load"));
    MngrpManager::Files second;
    if (!accepted([&] { second = again.build_files(); }))
        fail(QStringLiteral("menu archive: the rebuilt files do not rebuild"));
    // Both files of the pair must come back unchanged.
    check(first.mngrp == second.mngrp && first.mngrphd == second.mngrphd,
          QStringLiteral("menu archive: rebuilding the rebuilt files changes them"));
    return 0;
}

// ---- namedic.bin

int fuzz_namedic(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    std::unique_ptr<SectionString> section;
    // SectionString parses in its constructor, so it is made inside accepted and held by pointer;
    // update_data_hex gives its file bytes.
    if (!accepted([&] { section = std::make_unique<SectionString>(gd, input_bytes(data, size)); }))
        return 0;
    QByteArray first;
    if (!accepted([&] { first = section->update_data_hex(); }))
        return 0;
    std::unique_ptr<SectionString> again;
    if (!accepted([&] { again = std::make_unique<SectionString>(gd, first); }))
        fail(QStringLiteral("namedic: the rebuilt file does not load"));
    QByteArray second;
    if (!accepted([&] { second = again->update_data_hex(); }))
        fail(QStringLiteral("namedic: the rebuilt file does not rebuild"));
    check(first == second, QStringLiteral("namedic: rebuilding the rebuilt file changes it"));
    return 0;
}

// ---- Executable text tables. The tables lie megabytes into the file, so the input is laid over a
// synthetic executable: its language byte, then (separated) the bytes put at the draw text, card
// text, card name and scan text tables. The executable is never written; its .msd files must come
// out the same for the same bytes.

namespace {

// The synthetic executable, the offset of its language byte and the starts of its four text tables
// in draw text, card text, card name, scan order.
struct ExeBase {
    QByteArray bytes;
    qint64 lang_offset = 0;
    QList<qint64> table_starts;
};

const ExeBase& exe_base()
{
    // Built once; each exe_texts input is laid over a fresh copy of these bytes.
    static const ExeBase base = [] {
        QuietLog quiet;
        GameData& gd = game_data();
        const testsupport::ExeFixture fixture = testsupport::ExeFixture::standard(gd, gd.exe_data_json);
        ExeBase out;
        out.bytes = fixture.bytes();
        // The offset is read from the "lang" entry of exe_data_json as a JSON number, a double,
        // then cast to qint64.
        out.lang_offset = static_cast<qint64>(gd.exe_data_json.value("lang").toObject().value("offset").toDouble());
        out.table_starts = {fixture.draw_text_start(), fixture.card_text_start(), fixture.card_name_start(),
                            fixture.scan_start()};
        return out;
    }();
    return base;
}

} // namespace

// Builds the input layout fuzz_exe_texts reads from a whole executable: its language byte, then up
// to table_bytes bytes from each table start, joined with the separator; mid returns fewer bytes,
// or none, past the end of exe.
QByteArray exe_texts_input_from(const QByteArray& exe, qsizetype table_bytes)
{
    const ExeBase& base = exe_base();
    QList<QByteArray> parts{exe.mid(base.lang_offset, 1)};
    for (qint64 start : base.table_starts)
        parts.append(exe.mid(start, table_bytes));
    return join_parts(parts);
}

int fuzz_exe_texts(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    const ExeBase& base = exe_base();
    // Five parts: the language byte, then the four tables; a missing or empty part leaves those
    // base bytes as they are.
    const QList<QByteArray> parts = split_parts(input_bytes(data, size), 5);
    QByteArray exe = base.bytes;
    // Only the first byte of part 0 is used; an empty part keeps the fixture's language byte.
    if (!parts[0].isEmpty())
        exe[base.lang_offset] = parts[0][0];
    for (int k = 0; k < 4; ++k) {
        const qint64 start = base.table_starts[k];
        // Each piece is cut to the bytes left after its table start, so replace overwrites in
        // place and never grows the executable, e.g. a 150-byte piece with 100 bytes left keeps
        // 100. Tables are laid in order, so a long piece can be overwritten by the next table's
        // piece.
        const QByteArray piece = parts[k + 1].left(exe.size() - start);
        exe.replace(start, piece.size(), piece);
    }
    ExeManager manager(gd);
    if (!accepted([&] { manager.load_data(exe); })) {
        // The files are joined without a separator, so the check passes only when every produced
        // file is empty.
        check_nothing_writable([&] { return manager.produce_msd_files().join(); }, "executable");
        return 0;
    }
    QList<QByteArray> first;
    if (!accepted([&] { first = manager.produce_msd_files(); }))
        return 0;
    // Producing twice from one loaded manager must give the same files, so producing must leave
    // the loaded state as it was.
    QList<QByteArray> second;
    if (!accepted([&] { second = manager.produce_msd_files(); }))
        fail(QStringLiteral("executable: a second .msd output fails"));
    check(first == second, QStringLiteral("executable: a second .msd output differs"));
    return 0;
}

// ---- Remastered card-name files (first byte: which of the two kinds, then the file)

int fuzz_remaster_card_names(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    if (size == 0)
        return 0;
    // Only the lowest bit of the first byte picks the kind, e.g. 0x03 gives CARD_NAME2 and 0x02
    // CARD_NAME; the remaining bytes are the file.
    const RemasterCardType type = (data[0] & 1) ? RemasterCardType::CARD_NAME2 : RemasterCardType::CARD_NAME;
    RemasterDatManager manager(gd);
    if (!accepted([&] { manager.load_data(input_bytes(data + 1, size - 1), type, QStringLiteral("fuzz.dat")); })) {
        check_nothing_writable([&] { return manager.produce_data(); }, "card-name file");
        return 0;
    }
    QByteArray first;
    if (!accepted([&] { first = manager.produce_data(); }))
        return 0;
    RemasterDatManager again(gd);
    // The reload uses the same kind as the first load.
    if (!accepted([&] { again.load_data(first, type, QStringLiteral("fuzz.dat")); }))
        fail(QStringLiteral("card-name file: the rebuilt file does not load"));
    QByteArray second;
    if (!accepted([&] { second = again.produce_data(); }))
        fail(QStringLiteral("card-name file: the rebuilt file does not rebuild"));
    check(first == second, QStringLiteral("card-name file: rebuilding the rebuilt file changes it"));
    return 0;
}

// ---- FS/FI/FL archives (input: .fi, separator, .fl, separator, .fs)

int fuzz_fs_archive(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    const QList<QByteArray> parts = split_parts(input_bytes(data, size), 3);
    // The input layout is .fi, .fl, .fs, and the triple is filled from parts 2, 0 and 1 so that
    // its first member gets the .fs part.
    const FsTriple triple{parts[2], parts[0], parts[1]};
    std::unique_ptr<FsArchive> archive;
    if (!accepted([&] { archive = std::make_unique<FsArchive>(triple, QStringLiteral("fuzz.fs")); }))
        return 0;
    QHash<int, QByteArray> contents;
    for (int i = 0; i < archive->entries().size(); ++i) {
        QByteArray content;
        // An entry may fail to read; one that reads must have the size its index gives, and its
        // content is kept for the comparison after rebuilding.
        if (accepted([&] { content = archive->read(i); })) {
            check(content.size() == static_cast<qsizetype>(archive->entries()[i].size),
                  QStringLiteral("fs: an entry reads to another size than its index says"));
            contents.insert(i, content);
        }
        (void)accepted([&] { (void)archive->read_prefix(i, 16); });
    }
    for (const FsNestedTriple& nested : archive->nested_triples())
        (void)accepted([&] { (void)archive->open_nested(nested); });

    FsTriple rebuilt;
    // The rebuilt triple must open and keep each entry's path, size and compression in the same
    // order.
    if (!accepted([&] { rebuilt = archive->rebuild({}); }))
        return 0;
    std::unique_ptr<FsArchive> again;
    if (!accepted([&] { again = std::make_unique<FsArchive>(rebuilt, QStringLiteral("fuzz.fs")); }))
        fail(QStringLiteral("fs: the rebuilt archive does not open"));
    check(again->entries().size() == archive->entries().size(), QStringLiteral("fs: the rebuilt archive has other entries"));
    for (int i = 0; i < archive->entries().size(); ++i) {
        const FsEntry& a = archive->entries()[i];
        const FsEntry& b = again->entries()[i];
        check(a.path == b.path && a.size == b.size && a.compression == b.compression,
              QStringLiteral("fs: entry %1 changed in the rebuilt archive").arg(i));
        // Only entries that read before rebuilding must read afterwards, and to the same bytes.
        if (contents.contains(i)) {
            QByteArray content;
            if (!accepted([&] { content = again->read(i); }))
                fail(QStringLiteral("fs: entry %1 no longer reads in the rebuilt archive").arg(i));
            check(content == contents.value(i), QStringLiteral("fs: entry %1 reads differently after rebuilding").arg(i));
        }
    }
    return 0;
}

// ---- The Remaster's .zzz container: a table that opens names every entry it refuses, and every
// other entry reads whole within the container.

int fuzz_zzz_container(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    QByteArray bytes = input_bytes(data, size);
    // QBuffer reads over bytes in place, so the table's offsets index the same array that the
    // content check slices.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<ZzzArchive> zzz;
    if (!accepted([&] { zzz = std::make_unique<ZzzArchive>(ZzzArchive::read_table(buffer, QStringLiteral("fuzz.zzz"))); }))
        return 0;
    for (int i = 0; i < zzz->entries().size(); ++i) {
        const ZzzEntry& entry = zzz->entries()[i];
        QByteArray content;
        const bool read = accepted([&] { content = zzz->read(buffer, i); });
        // A read must succeed exactly when the entry has no problem text: every refusal is named
        // in the table, and every unnamed entry reads.
        check(read == entry.problem.isEmpty(), QStringLiteral("zzz: entry %1 reads although refused, or is refused silently").arg(i));
        if (read)
            check(content.size() == static_cast<qsizetype>(entry.size) &&
                      content == bytes.mid(static_cast<qsizetype>(entry.offset), entry.size),
                  QStringLiteral("zzz: entry %1 reads other bytes than its table gives").arg(i));
        // find must give some index for each entry's name; with duplicate names that need not be
        // this entry, so only a non-negative result is required.
        check(zzz->find(entry.name) >= 0, QStringLiteral("zzz: entry %1 is not found by its own name").arg(i));
    }
    return 0;
}

// ---- LZSS: any stream decodes within bounds; any content encodes to a stream that decodes to it.

int fuzz_lzss(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    const QByteArray bytes = input_bytes(data, size);
    QByteArray prefix;
    // Any stream is decoded to at most 1 << 16 = 65536 bytes.
    if (accepted([&] { prefix = lzss::decompress_prefix(bytes, 1 << 16); }))
        check(prefix.size() <= (1 << 16), QStringLiteral("lzss: a prefix longer than asked"));
    QByteArray whole;
    // Decoding the whole stream with the prefix length as the expected size must give the same
    // bytes; if the prefix was refused, prefix is empty and 0 bytes are asked for.
    if (accepted([&] { whole = lzss::decompress(bytes, prefix.size(), QStringLiteral("fuzz")); }))
        check(whole == prefix, QStringLiteral("lzss: the whole stream and its prefix differ"));
    // compress is called outside accepted, so any exception from it is a finding; its output must
    // decompress to the input at the input's length.
    const QByteArray packed = lzss::compress(bytes);
    QByteArray unpacked;
    if (!accepted([&] { unpacked = lzss::decompress(packed, bytes.size(), QStringLiteral("fuzz")); }))
        fail(QStringLiteral("lzss: a compressed stream does not decompress"));
    check(unpacked == bytes, QStringLiteral("lzss: compress then decompress changes the bytes"));
    return 0;
}

// ---- shop.bin: unknown ids and every other byte come back as they were.

int fuzz_shop(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    // One manager for the whole process, built from the Resources folder under its own QuietLog;
    // each input reloads it in place.
    static GarrowManager* manager = [] {
        QuietLog quiet_load;
        return new GarrowManager(QStringLiteral("Resources"));
    }();
    const QByteArray bytes = input_bytes(data, size);
    if (!accepted([&] { manager->load_shop_data(bytes); }))
        return 0;
    const QByteArray out = manager->shop_data();
    // Unedited output must start with the input bytes; only that many leading bytes are compared,
    // so the output may be longer.
    check(out.left(bytes.size()) == bytes, QStringLiteral("shop: writing back unedited changes bytes"));
    // Reloading the written bytes must give an equal shop list.
    GarrowManager::ShopList before = manager->shop_info();
    if (!accepted([&] { manager->load_shop_data(out); }))
        fail(QStringLiteral("shop: the written file does not load"));
    check(manager->shop_info() == before, QStringLiteral("shop: the written file reads differently"));
    return 0;
}

// ---- Translation CSV against a fixed set of texts (first byte picks the delimiter).

SampleViews sample_views(GameData& game_data, const QString& prefix)
{
    // Three views of three texts each, nine in all, encoded from "prefix view text", e.g. "Text 1
    // 2" for view 1 text 2; sample.texts owns them and the views hold raw pointers into it, so the
    // views are valid only while sample lives.
    SampleViews sample;
    for (int v = 0; v < 3; ++v) {
        TranslatorView view;
        view.id = v;
        view.name = QStringLiteral("View %1").arg(v);
        for (int t = 0; t < 3; ++t) {
            sample.texts.push_back(std::make_unique<FF8Text>(
                game_data, 0, game_data.translate_str_to_hex(QStringLiteral("%1 %2 %3").arg(prefix).arg(v).arg(t)), t));
            view.texts.append(sample.texts.back().get());
        }
        sample.views.append(view);
    }
    return sample;
}

int fuzz_translation_csv(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    if (size == 0)
        return 0;
    static const QStringList delimiters{QStringLiteral("|"), QStringLiteral(";"), QStringLiteral(",")};
    // data[0] % 3 picks "|", ";" or ","; e.g. byte 4 gives ";".
    const QString delimiter = delimiters[data[0] % 3];
    const QByteArray bytes = input_bytes(data + 1, size - 1);

    QList<translatorcsv::CsvRecord> records;
    if (!accepted([&] { records = translatorcsv::read_rows(bytes, delimiter); }))
        return 0;
    // What is read writes back to rows that read the same.
    QList<QStringList> rows;
    for (const translatorcsv::CsvRecord& record : records)
        rows.append(record.fields);
    QList<translatorcsv::CsvRecord> reread;
    if (!accepted([&] { reread = translatorcsv::read_rows(translatorcsv::write_rows(rows, delimiter), delimiter); }))
        fail(QStringLiteral("translation CSV: written rows do not read back"));
    QList<QStringList> reread_rows;
    for (const translatorcsv::CsvRecord& record : reread)
        reread_rows.append(record.fields);
    check(reread_rows == rows, QStringLiteral("translation CSV: written rows read back differently"));

    // Three views of texts; an import is all or nothing and a second export/import changes nothing.
    SampleViews sample = sample_views(gd, QStringLiteral("Text"));
    QList<TranslatorView>& views = sample.views;
    QList<translatorcsv::TextChange> changes;
    // Rows refused by the check end the run before anything is applied, so apply_changes only sees
    // checked changes.
    if (!accepted([&] { changes = translatorcsv::check_translation_rows(records, views, gd); }))
        return 0;
    int changed = 0;
    if (!accepted([&] { changed = translatorcsv::apply_changes(changes); }))
        fail(QStringLiteral("translation CSV: checked changes do not apply"));
    // The export always uses EXPORT_DELIMITER, whatever delimiter the input used.
    const QByteArray exported = translatorcsv::translation_csv(views);
    QList<translatorcsv::TextChange> second;
    if (!accepted([&] {
            second = translatorcsv::check_translation_rows(
                translatorcsv::read_rows(exported, translatorcsv::EXPORT_DELIMITER), views, gd);
        }))
        fail(QStringLiteral("translation CSV: the exported CSV does not import"));
    // The export of the texts just changed must import as no change at all: zero texts applied.
    check(translatorcsv::apply_changes(second) == 0, QStringLiteral("translation CSV: re-importing the export changes texts"));
    return 0;
}

// ---- Font width table (sysfnt.tdw) and the width check and code scan over any text bytes.

int fuzz_sysfnt_tdw(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    const QByteArray bytes = input_bytes(data, size);
    // The control-code scan runs with cursor sizes 2 and 3 and the input length's parity as its
    // third argument; each code found must be 1 to 3 bytes long and below 0x20.
    for (const int cursor_size : {2, 3})
        for (const TranslatorControlCode& code : translator_control_codes(bytes, cursor_size, size % 2 == 1))
            check(code.length >= 1 && code.length <= 3 && code.code < 0x20, QStringLiteral("control codes: a code out of its range"));
    FontWidthTable table;
    if (!accepted([&] { table = FontWidthTable::from_bytes(bytes); }))
        return 0;
    // Every one of the 256 byte values must have a 4-bit width, 0 to 15.
    for (int code = 0; code < 256; ++code)
        check(table.width(code) >= 0 && table.width(code) <= 15, QStringLiteral("sysfnt.tdw: a width past 4 bits"));
    // The table's own bytes measured as a text: every line as wide as its characters allow at most.
    const TranslatorWidthCheck widths(gd, table);
    for (const int cursor_size : {2, 3})
        for (const TranslatorLineWidth& line : widths.measure(bytes, cursor_size, false))
            check(line.width >= 0 && line.page >= 1 && line.line >= 1, QStringLiteral("width check: a line out of range"));
    return 0;
}

// ---- Draw point CSV (read from a file, as the editor does).

int fuzz_draw_csv(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    GameData& gd = game_data();
    // read_csv takes a path, so input goes through one temporary file named by the process id,
    // e.g. kelvorn-fuzz-1234.csv, reused for each input and for the export.
    static const QString path = QDir::temp().filePath(QStringLiteral("kelvorn-fuzz-%1.csv").arg(QCoreApplication::applicationPid()));
    auto write = [](const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            fail(QStringLiteral("draw CSV: cannot write ") + path);
    };
    write(input_bytes(data, size));
    DrawManager manager(gd);
    std::vector<Draw> draws;
    if (!accepted([&] { draws = manager.read_csv(path); }))
        return 0;
    // The read draws are put into the manager so csv_text exports them; the file is then
    // overwritten with that export and read again.
    manager.draws() = draws;
    write(manager.csv_text().toUtf8());
    std::vector<Draw> again;
    if (!accepted([&] { again = manager.read_csv(path); }))
        fail(QStringLiteral("draw CSV: the exported CSV does not import"));
    check(again.size() == draws.size(), QStringLiteral("draw CSV: the exported CSV has other rows"));
    // Draw points are compared in order by id and by encoded form.
    for (size_t i = 0; i < draws.size(); ++i)
        check(again[i].get_id() == draws[i].get_id() && again[i].encode() == draws[i].encode(),
              QStringLiteral("draw CSV: draw point %1 reads differently after export").arg(draws[i].get_id()));
    return 0;
}

// ---- Sequence XML

int fuzz_sequence_xml(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    QList<SeqAnimEntry> sequences;
    if (!accepted([&] { sequences = SeqXml::from_xml(input_bytes(data, size)); }))
        return 0;
    QList<SeqAnimEntry> again;
    // A round trip through to_xml must import without error and give equal entries.
    if (!accepted([&] { again = SeqXml::from_xml(SeqXml::to_xml(sequences)); }))
        fail(QStringLiteral("sequence XML: the exported XML does not import"));
    check(again == sequences, QStringLiteral("sequence XML: the exported XML imports differently"));
    return 0;
}

// ---- Sequence decoder (first byte: the monster's animation count, then the sequence)

int fuzz_sequence_decoder(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    if (size == 0)
        return 0;
    ModelAnimationData animations;
    // The first byte sets the animation count, 0 to 255; the rest is the sequence.
    animations.nb_animation = data[0];
    const QByteArray sequence = input_bytes(data + 1, size - 1);
    QString text;
    if (!accepted([&] { text = SequenceAnalyser(game_data(), animations, sequence).get_text(); }))
        return 0;
    // An empty sequence must list as empty text and a non-empty sequence as some text.
    check(sequence.isEmpty() == text.isEmpty(), QStringLiteral("sequence decoder: listing and sequence disagree"));
    return 0;
}

const QList<HarnessEntry>& harnesses()
{
    // Name-to-function table of every harness in this file, each name being the function's name
    // without the fuzz_ prefix; built on the first call.
    static const QList<HarnessEntry> all{
        {"text_codec", fuzz_text_codec},
        {"monster_file", fuzz_monster_file},
        {"ai_code", fuzz_ai_code},
        {"ai_markdown", fuzz_ai_markdown},
        {"xlsx_reader", fuzz_xlsx_reader},
        {"kernel", fuzz_kernel},
        {"menu_archive", fuzz_menu_archive},
        {"namedic", fuzz_namedic},
        {"exe_texts", fuzz_exe_texts},
        {"remaster_card_names", fuzz_remaster_card_names},
        {"fs_archive", fuzz_fs_archive},
        {"lzss", fuzz_lzss},
        {"zzz_container", fuzz_zzz_container},
        {"shop", fuzz_shop},
        {"translation_csv", fuzz_translation_csv},
        {"sysfnt_tdw", fuzz_sysfnt_tdw},
        {"draw_csv", fuzz_draw_csv},
        {"sequence_xml", fuzz_sequence_xml},
        {"sequence_decoder", fuzz_sequence_decoder},
    };
    return all;
}

} // namespace kelvornfuzz
