// Golden outputs of the AI language: every section of a set of synthetic monsters rendered in
// every form the program shows or writes (code view, plain code, Markdown, command rows, workbook
// texts, choice lists) and compiled back to bytes, compared with outputs recorded earlier.
// Set KELVORN_WRITE_AI_GOLDEN=1 to record them again (only after checking a change is wanted).
#include "markdown.h"
#include "opcodetable.h"
#include "codeanalyser.h"
#include "commandchoices.h"
#include "commandrichtext.h"
#include "daterrors.h"
#include "diagnosticreport.h"
#include "gamedata.h"
#include "monsteranalyser.h"
#include "monsterfixture.h"
#include "testsupport.h"
#include "../../bench/monster/monsterbenchdata.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QtTest>

namespace {

// Golden files live in the source tree, so recording writes straight into tests/fixtures/aigolden.
QString golden_dir()
{
    return testsupport::source_dir() + QStringLiteral("/tests/fixtures/aigolden");
}

// Two bytes, low byte first: 300 gives 2C 01.
QByteArray le16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char((value >> 8) & 0xFF));
}

// A block of commands of every kind: any op code of the table with random parameter bytes, and
// if / jump commands with distances that land anywhere, ending in a stop.
QByteArray random_block(const AIOpcodeTable& table, quint32 seed, int count, bool wild_jumps)
{
    // Seeded, so a given seed produces the same block on every run and the recorded outputs stay
    // valid.
    QRandomGenerator random(seed);
    QByteArray out;
    const QList<AIOpEntry>& ops = table.op_entries();
    for (int i = 0; i < count; ++i) {
        const AIOpEntry& entry = ops[random.bounded(int(ops.size()))];
        // An op code 0 drawn before the last draw is skipped, so a block may hold fewer than count
        // commands; the zero byte appended after the loop ends every block.
        if (entry.op_code == 0 && i + 1 < count)
            continue;
        out.append(char(entry.op_code));
        // Op code 2 gets seven parameter bytes: three drawn from narrower ranges when tame, one
        // from any byte, one that is zero two times in three, then a little-endian distance of 0,
        // 3, 6 or 9 when tame, or 0 to 39 when wild_jumps.
        if (entry.op_code == 2) {
            out.append(char(random.bounded(wild_jumps ? 256 : 21)));
            out.append(char(random.bounded(wild_jumps ? 256 : 8)));
            out.append(char(random.bounded(wild_jumps ? 8 : 6)));
            out.append(char(random.bounded(256)));
            out.append(char(random.bounded(3) == 0 ? random.bounded(256) : 0));
            out.append(le16(wild_jumps ? random.bounded(40) : 3 * random.bounded(4)));
        } else if (entry.op_code == 35) {
            // A signed distance from -20 to 19 when wild, stored in two bytes by two's complement:
            // -4 becomes 0xFFFC, written FC FF.
            const int distance = wild_jumps ? random.bounded(-20, 20) : 0;
            out.append(le16(distance & 0xFFFF));
        } else {
            // Other commands take entry.size bytes, each from 0 to 11 three times in four and any
            // byte otherwise.
            for (int b = 0; b < entry.size; ++b)
                out.append(char(random.bounded(4) == 0 ? random.bounded(256) : random.bounded(12)));
        }
    }
    out.append('\0');
    return out;
}

QString digest(const QString& text)
{
    // Only the first 12 hex digits of the SHA-1 of the UTF-8 text are kept, which keeps each
    // golden line short.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

QString bytes_of(const CodeCommandList& commands)
{
    // One group per command (its id, then its op code bytes), with groups joined by " | ". Two
    // lists print the same only when their ids and bytes match, which the same-bytes line relies
    // on.
    QStringList out;
    for (const CommandAnalyser& command : commands) {
        QStringList bytes{QString::number(command.get_id())};
        for (int b : command.get_op_code())
            bytes << QString::number(b);
        out << bytes.join(QLatin1Char(' '));
    }
    return out.join(QStringLiteral(" | "));
}

QString choices_of(const CommandAnalyser& command)
{
    // Each parameter's list opens with '#' and adds "id=data;" for each choice, so even an empty
    // list changes the digest.
    QString all;
    for (const ParamChoiceList& list : CommandChoices::params(command)) {
        all += QLatin1Char('#');
        for (const ParamChoice& choice : list)
            all += QString::number(choice.id) + QLatin1Char('=') + choice.data + QLatin1Char(';');
    }
    return digest(all);
}

// The text the code view shows for a section.
QString code_view_text(const GameData& gd, const CodeCommandList& section)
{
    // Going through a QTextDocument records the text as the code view's document gives it back,
    // not as the raw string.
    QTextDocument document;
    document.setPlainText(CodeAnalyser::set_brask_ai_code_from_command(gd, section));
    return document.toPlainText();
}

QString record_text(const aisyntax::Diagnostics& diagnostics)
{
    QString out;
    // One line for each diagnostic left in the list, whether or not the call also raised.
    for (const aisyntax::Diagnostic& entry : diagnostics)
        out += QStringLiteral("recorded: ") + entry.kind + QStringLiteral(" - ") + diagnosticreport::rich_text(entry.parts) + QLatin1Char('\n');
    return out;
}

template <class F>
QString outcome(F&& run)
{
    // Returns an empty string on success. AICodeError is caught first and recorded with its title
    // and rendered parts, other QuillaneErrors with their kind and message, and any other
    // exception propagates out of the row.
    try {
        run();
        return QString();
    } catch (const AICodeError& error) {
        return QStringLiteral("raised: ") + error.title() + QStringLiteral(" - ") + diagnosticreport::rich_text(error.parts) + QLatin1Char('\n');
    } catch (const QuillaneError& error) {
        return QStringLiteral("raised: ") + error.kind() + QStringLiteral(" - ") + error.message() + QLatin1Char('\n');
    }
}

} // namespace

class AIGoldenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void monsters_data();
    void monsters();

private:
    QString render(const QByteArray& file) const;
    std::unique_ptr<GameData> m_game_data;
};

void AIGoldenTest::initTestCase()
{
    // One store serves all rows, loaded once with every table, as the renderers need.
    m_game_data = std::make_unique<GameData>(QStringLiteral("Quillane"));
    m_game_data->load_all();
}

QString AIGoldenTest::render(const QByteArray& file) const
{
    const GameData& gd = *m_game_data;
    MonsterAnalyser monster(gd);
    QString out;
    // If the loader refuses the file, the golden text is just the raised line.
    out += outcome([&] {
        monster.load_bytes(file, QStringLiteral("c0m001.dat"));
        monster.analyse_loaded_data(gd);
    });
    if (!out.isEmpty())
        return out;
    const QList<CommandList>& sections = monster.battle_script_data.ai_data;
    for (int k = 0; k < MonsterAnalyser::NB_AI_SECTION; ++k) {
        const CommandList& section = sections[k];
        out += QStringLiteral("==== section %1 commands\n").arg(k);
        for (const CommandAnalyser& command : section)
            out += bytes_of({command}) + QStringLiteral(" || ") + CommandRichText::text(command) + QStringLiteral(" || ") + command.get_text(false) + QStringLiteral(" || ") + command.get_text(false) + QStringLiteral(" || ") + choices_of(command) + QLatin1Char('\n');
        out += QStringLiteral("==== section %1 code view\n").arg(k);
        out += code_view_text(gd, section) + QLatin1Char('\n');
        out += QStringLiteral("==== section %1 plain\n").arg(k);
        const QString plain = AIMarkdown::plain_code_from_commands(gd, section);
        out += plain;
        out += QStringLiteral("==== section %1 compiled\n").arg(k);
        CodeCommandList compiled;
        aisyntax::Diagnostics diagnostics;
        // Compiles the plain code back. On a raise the assignment never happens, so compiled stays
        // empty and same bytes reads no unless the section is empty too.
        out += outcome(
            [&] { compiled = CodeAnalyser::compute_brask_ai_code_to_command(gd, monster, plain, diagnostics); });
        out += record_text(diagnostics);
        out += bytes_of(compiled) + QLatin1Char('\n');
        // The round-trip check: yes only when every command id and byte compiled from the plain
        // code matches the loaded section.
        out += QStringLiteral("same bytes: ") + (bytes_of(compiled) == bytes_of(section) ? "yes" : "no") + QLatin1Char('\n');
    }
    out += QStringLiteral("==== markdown\n");
    const QString md = AIMarkdown::md_from_ai_data(gd, sections);
    out += md;
    out += QStringLiteral("==== markdown imported\n");
    // Starts as a copy of the loaded sections, and its bytes are printed even when the import
    // raised, so whatever the import left in it is recorded.
    QList<CodeCommandList> imported = sections;
    aisyntax::Diagnostics diagnostics;
    out += outcome([&] { AIMarkdown::ai_data_from_md(md, gd, CodeMonsterData::of(monster), imported, diagnostics); });
    out += record_text(diagnostics);
    for (const CodeCommandList& section : imported)
        out += bytes_of(section) + QLatin1Char('\n');
    return out;
}

void AIGoldenTest::monsters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    const GameData& gd = *m_game_data;
    const std::shared_ptr<const AIOpcodeTable> table = AIOpcodeTable::for_game_data(gd);
    // Every generated monster uses the sample fixture with three battle texts (the last holding <
    // and &) and replaces all five AI blocks with padded code seeded by n*10+k; for example,
    // monster 17 block 3 uses seed 173 and 14+9=23 draws.
    auto monster = [&](int n) {
        testsupport::MonsterFixture fixture = testsupport::MonsterFixture::sample(gd.translate_str_to_hex("Golden"));
        fixture.battle_texts = {gd.translate_str_to_hex("Hello {Squall}"), gd.translate_str_to_hex("Second"),
                                gd.translate_str_to_hex("x < y & z")};
        for (int k = 0; k < 5; ++k) {
            const quint32 seed = quint32(n * 10 + k);
            QByteArray code;
            // Monsters 0 to 7 use the bench generator, 8 to 15 tame random blocks, and 16 to 23
            // wild jumps.
            if (n < 8)
                code = monsterbench::ai_code(seed, 12 + k * 4);
            else if (n < 16)
                code = random_block(*table, seed, 14 + k * 3, false);
            else
                code = random_block(*table, seed, 14 + k * 3, true);
            fixture.ai_blocks[k] = testsupport::padded_block(code);
        }
        return fixture.build();
    };
    // Rows are named monster00 to monster23, zero-padded to two digits, and each name is also the
    // name of its golden file.
    for (int n = 0; n < 24; ++n)
        QTest::newRow(qPrintable(QStringLiteral("monster%1").arg(n, 2, 10, QLatin1Char('0'))))
            << QStringLiteral("monster%1").arg(n, 2, 10, QLatin1Char('0')) << monster(n);

    // The fuzz seeds' monster files and the stored monster reproducers.
    testsupport::MonsterFixture sample = testsupport::MonsterFixture::sample(gd.translate_str_to_hex("Bite Bug"));
    // Built the same way as in seed_inputs, so the fuzz seeds' monster files are covered by golden
    // outputs.
    QTest::newRow("seed-sample") << QStringLiteral("seed-sample") << sample.build();
    testsupport::MonsterFixture with_ai = sample;
    with_ai.ai_blocks[1] = testsupport::hex("04 c8 02 02 02 00 00 00 05 00 03 01 23 00 00 00 00 00 00 00");
    with_ai.ai_blocks[2] = testsupport::padded_block(testsupport::hex("04 c9 01 01"));
    with_ai.battle_texts = {gd.translate_str_to_hex("Hello {Squall}"), gd.translate_str_to_hex("Second")};
    QTest::newRow("seed-ai") << QStringLiteral("seed-ai") << with_ai.build();
    const QDir corpus(testsupport::source_dir() + QStringLiteral("/tests/fuzz-corpus/monster_file"));
    // Sorted by name so rows come in the same order on every run; each corpus file gets its own
    // golden file.
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(QStringLiteral("corpus-") + name))
            << QStringLiteral("corpus-") + name << testsupport::read_file(corpus.filePath(name));
}

void AIGoldenTest::monsters()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    const QString actual = render(file);
    const QString path = golden_dir() + QLatin1Char('/') + name + QStringLiteral(".txt");
    // Recording mode writes the output and returns without comparing.
    if (qEnvironmentVariableIsSet("KELVORN_WRITE_AI_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    const QString expected = QString::fromUtf8(testsupport::read_file(path));
    if (actual == expected)
        return;
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList e = expected.split(QLatin1Char('\n'));
    // Reports only the first differing line, numbered from 1. value() gives an empty string past
    // the end of the shorter text, so an extra or missing trailing line is reported too.
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i)
        if (a.value(i) != e.value(i))
            QFAIL(qPrintable(QStringLiteral("%1 line %2\n expected: %3\n actual:   %4")
                                 .arg(name)
                                 .arg(i + 1)
                                 .arg(e.value(i), a.value(i))));
}

QTEST_GUILESS_MAIN(AIGoldenTest)
#include "aigolden_test.moc"
