/*
 * Checks the command analyser, which decodes opcode bytes into rendered text and compiles
 * parameter texts back into bytes. The tests also cover its choice lists, error classes, the if
 * context carried through a block, and decoding through a shared context. One store is loaded in
 * initTestCase, and every test reads the shipped opcode table from it; a few build an edited copy
 * instead. make decodes from bytes, compile builds from texts without decoding, and
 * compute_op_data does the decoding afterwards. LogCapture and logged catch what the model prints
 * so log lines can be checked, and error_of turns a raised error into its class name.
 * compiler_slots rebuilds the slot list a compiler would hand over, so a rendered line can be
 * compiled back and compared byte for byte.
 */
#include "command.h"

#include "commandchoices.h"
#include "commandrichtext.h"

#include "abilityfixture.h"
#include "aicodeerrors.h"
#include "gamedata.h"

#include <QJsonArray>
#include <QTemporaryFile>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

// Commands are checked against the shipped opcode table and reference lists; a modified copy of
// the table is used only where a case needs entries that the shipped table does not have.

namespace {

// Collects what the model prints on standard output while it lives.
class LogCapture {
public:
    // Points file descriptor 1 at the temporary file and keeps a duplicate of the real descriptor
    // in m_saved, so text() can put standard output back later.
    LogCapture()
    {
        m_file.open();
        // Flushing before the swap sends anything buffered earlier to the real output, not into
        // the capture file.
        std::fflush(stdout);
        m_saved = ::dup(1);
        ::dup2(m_file.handle(), 1);
    }
    // Restores standard output even when text() was never called or the captured call threw, so
    // the rest of the run does not keep writing into the temporary file.
    ~LogCapture() { text(); }
    QString text()
    {
        // Only the first call restores and reads the file; setting m_saved to -1 marks that as
        // done, and every later call returns the stored text.
        if (m_saved >= 0) {
            // Flush again so everything printed during the capture is in the file before it is
            // read back.
            std::fflush(stdout);
            ::dup2(m_saved, 1);
            ::close(m_saved);
            m_saved = -1;
            // Reads the whole capture back by file name and decodes it as UTF-8.
            QFile file(m_file.fileName());
            file.open(QIODevice::ReadOnly);
            m_text = QString::fromUtf8(file.readAll());
        }
        return m_text;
    }

private:
    // Receives the redirected output and lives as long as the capture.
    QTemporaryFile m_file;
    // Duplicate of the original descriptor 1 while the capture runs, -1 once it has been restored.
    int m_saved = -1;
    // Filled by the first text() call.
    QString m_text;
};

using Bytes = QList<int>;

// Battle texts with ids 0 to 2: op 1 with byte 1 renders "(Fire! )", and byte 3 is past the end
// and renders as an unknown battle text.
const QStringList BATTLE_TEXTS{"Hello", "Fire!", "Bye"};

using testsupport::sample_abilities;

// Returns a callable rather than the list, so the list is read at each decoding; ability_lines
// relies on the same for abilities.
BattleTextSource texts_source()
{
    return [] { return BATTLE_TEXTS; };
}

// Hands out a fresh copy of the sample ability lists at every call.
InfoStatSource abilities_source()
{
    return [] { return sample_abilities(); };
}

// Every run of text between "[" and the next "]".
QStringList bracket_params(const QString& line)
{
    QStringList out;
    qsizetype from = 0;
    for (;;) {
        // Example: "Set [varA] to [5]" gives {"varA", "5"}. An unmatched "[" ends the scan, and
        // text in parentheses is not picked up, so the ability names after a line number are left
        // out.
        const qsizetype open = line.indexOf(QLatin1Char('['), from);
        if (open < 0)
            break;
        // The search for "]" starts after the "[", so a second "[" before the "]" stays inside the
        // value.
        const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        out.append(line.mid(open + 1, close - open - 1));
        // Resumes after the closing bracket so two values never overlap.
        from = close + 1;
    }
    return out;
}

// The parameter param_slots that the code compiler prepares from a command line's bracketed values (the
// if line gets its jump distance appended, as the compiler does with the block size).
QStringList compiler_slots(const AIOpcodeTable& table, const AIOpEntry& entry, QStringList p, int if_jump)
{
    const auto n = [](int value) { return QString::number(value); };
    // For the if command the bracket values come in rendered order (subject, left, comparator,
    // right), and a part printed as fixed text has no value. This branch puts those parts back and
    // returns seven slots: subject, left, comparator, right, a zero, then the jump's low and high
    // byte.
    if (entry.op_code == 2) {
        // The jump goes last so it sits at index 4 once the left and right constants have been
        // inserted.
        p.append(n(if_jump));
        // When four values arrive and the first names a variable, the variable's op code is put in
        // front of the name.
        if (p.size() == 4 && table.find_var_op_code(p[0]))
            p.insert(0, n(*table.find_var_op_code(p[0])));
        // The subject is the variable's op code when p[0] names a variable, otherwise the number
        // in p[0].
        const std::optional<int> var = table.find_var_op_code(p[0]);
        const int subject = var ? *var : p[0].toInt();
        // Subjects above 20 get a generic variable description whose left and right texts are both
        // placeholders, so nothing is inserted for them; subjects up to 20 take the table's entry.
        AIIfSubject desc{0, "VAR Subject", "{}", "{}", "simple", "const", "int", {200}};
        if (subject <= 20)
            desc = *table.find_subject(subject);
        QString remembered;
        // A left text without a placeholder means the line showed no left value. A constant type
        // takes the description's first parameter, an empty type takes "0", and subject10 takes
        // nothing; any other type aborts the run.
        if (!desc.left_text.contains("{}")) {
            if (desc.param_left_type == "const")
                p.insert(1, n(desc.param(0)));
            else if (desc.param_left_type.isEmpty())
                p.insert(1, "0");
            else if (desc.param_left_type != "subject10")
                qFatal("unexpected left type");
        } else if (desc.param_left_type == "int_right" && desc.param_right_type == "alive") {
            // For an alive subject the left slot is shown in brackets; it is kept so it can also
            // fill the right slot.
            remembered = p[1];
        }
        // A right text that is neither a placeholder nor empty is fixed wording, so the right
        // value goes in at index 3. A constant type takes the second parameter, and an alive
        // subject takes the remembered left value, which is the form the alive compile in
        // if_rendered_parameters uses.
        if (desc.right_text != "{}" && !desc.right_text.isEmpty()) {
            if (desc.param_right_type == "const")
                p.insert(3, n(desc.param(1)));
            else if (desc.param_left_type == "int_right" && desc.param_right_type == "alive")
                p.insert(3, remembered);
            else
                qFatal("unexpected right type");
        }
        // Example: jump 272 gives the slots "16" and "1", since 272 = 1 × 256 + 16.
        const int jump = p[4].toInt();
        return {n(subject), p[1], p[2], p[3], "0", n(jump & 0xFF), n(jump >> 8)};
    }
    // A rendered jump carries one signed value, or none in the "Jump of 0 bytes" wording. Example:
    // -12 becomes 0xFFF4, which gives the slots "244" and "255"; 261 gives "5" and "1".
    if (entry.op_code == 35 && p.size() <= 1) {
        const int value = p.isEmpty() ? 0 : CommandAnalyser::twos_complement_opposite_16bit(p[0].toInt());
        return {n(value & 0xFF), n(value >> 8)};
    }
    // The element line shows a percent, and the two bytes hold 900 minus it, low byte first.
    // Example: Thunder at 100 % gives t = 800 = 0x320, so the slots are "32" and "3"; 0 % gives
    // 900 = 0x384.
    if (entry.op_code == 45 && p.size() == 2) {
        const int t = 900 - p[1].toInt();
        return {p[0], n(t % 256), n(t / 256)};
    }
    // A value count that differs from the entry's size gives an empty list, so the compile that
    // follows receives no texts.
    if (p.size() != entry.size)
        return {};
    QStringList param_slots(entry.size);
    // Values arrive in the text's order, and param_index moves value i to its byte position;
    // choice_lists_follow_byte_positions relies on the same mapping with a swapped table.
    for (int i = 0; i < entry.size; ++i)
        param_slots[entry.param_index[i]] = p[i];
    return param_slots;
}

// What the model prints on standard output during a call (nothing else may fail inside it: the
// test's own messages go to standard output too).
QString logged(const std::function<void()>& call)
{
    // If call throws, the capture's destructor still restores standard output before the error
    // moves on.
    LogCapture capture;
    call();
    return capture.text();
}

// Class name of the error a call raises, "" when it raises none; *ai_code tells whether it is of
// the AI code family.
QString error_of(const std::function<void()>& call, bool* ai_code = nullptr)
{
    // AICodeError is caught ahead of QuillaneError, so it reports its title and sets the flag; any
    // other QuillaneError reports its kind. Other exceptions are not caught here. The flag is only
    // ever set to true, so a caller that reads it must initialise it first.
    try {
        call();
    } catch (const AICodeError& error) {
        if (ai_code)
            *ai_code = true;
        return error.title();
    } catch (const QuillaneError& error) {
        return error.kind();
    }
    return QString();
}

} // namespace

// Registers the byte list with Qt's meta-type system so it can serve as a data column read by
// QFETCH.
Q_DECLARE_METATYPE(Bytes)

class CommandAnalyserTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test; every test shares the store it loads.
    void initTestCase();

    void shipped_table_has_the_required_shape();
    void every_op_code_renders_and_compiles_back_data();
    void every_op_code_renders_and_compiles_back();
    void rendering_switches_data();
    void rendering_switches();
    void unknown_values_data();
    void unknown_values();
    void choice_lists_follow_byte_positions();
    void ability_lines();
    void unknown_op_code_and_set_op_id();
    void jump_and_element_bytes();
    void parameter_texts_data();
    void parameter_texts();
    void parameter_errors_data();
    void parameter_errors();
    void twos_complement_data();
    void twos_complement();

    void if_context_chains_through_a_block();
    void if_rendered_parameters();
    void if_unknown_subject();
    void if_generic_right_target_offers_its_own_list();
    void if_compile_errors_data();
    void if_compile_errors();
    void shared_attack_names_follow_the_if_context();
    void table_follows_reloaded_data();
    void shared_context_decodes_like_single_commands_data();
    void shared_context_decodes_like_single_commands();
    void shared_context_names_an_unknown_ability_by_number();

private:
    // Decodes bytes as the command at block index 0, with the test battle texts and the sample
    // abilities.
    CommandAnalyser make(int op, const Bytes& bytes, CurrentIfType context = CurrentIfType::NONE) const
    {
        return CommandAnalyser(op, bytes, *m_data, texts_source(), abilities_source(), 0, context);
    }
    // Builds from parameter texts given in byte order and does not decode; get_text stays empty
    // until compute_op_data runs. A non-null data switches to an edited store.
    CommandAnalyser compile(int op, const QStringList& texts, const GameData* data = nullptr) const
    {
        return CommandAnalyser::from_text(op, texts, data ? *data : *m_data, texts_source(), abilities_source());
    }
    // A copy of the store whose opcode table is changed by edit.
    std::unique_ptr<GameData> modified(const std::function<void(QJsonObject&)>& edit) const
    {
        // Copies the whole store, so the shared m_data keeps the shipped table while commands
        // built on the copy read the edited JSON.
        auto copy = std::make_unique<GameData>(*m_data);
        edit(copy->ai_data_json);
        return copy;
    }

    // Null until initTestCase runs.
    std::unique_ptr<GameData> m_data;
};

void CommandAnalyserTest::initTestCase()
{
    // Loads the store named Quillane, then the AI reference data the opcode table is built from,
    // then the card data.
    m_data = std::make_unique<GameData>(QStringLiteral("Quillane"));
    m_data->load_ai_reference_data();
    m_data->load_card_data();
}

void CommandAnalyserTest::shipped_table_has_the_required_shape()
{
    const auto table = AIOpcodeTable::for_game_data(*m_data);
    const QList<AIOpEntry>& ops = table->op_entries();
    QVERIFY(!ops.isEmpty());
    // The table starts with op 0, Stop, which takes no bytes.
    QCOMPARE(ops.first().op_code, 0);
    QCOMPARE(ops.first().size, 0);
    QVERIFY(table->find_op(255));
    // Ids 0 to 63 and 255 must all exist; the round-trip rows below use every one of them.
    for (int op = 0; op < 64; ++op)
        QVERIFY2(table->find_op(op), qPrintable(QString::number(op)));
    for (const AIOpEntry& entry : ops) {
        // Only if, jump and element resistance may be complex, which are exactly the three cases
        // compiler_slots handles by hand.
        if (entry.is_complex()) {
            QVERIFY(entry.op_code == 2 || entry.op_code == 35 || entry.op_code == 45);
            continue;
        }
        // Each simple entry has one type, one byte position and one "{}" placeholder per byte,
        // which is what the generic path of compiler_slots needs.
        QCOMPARE(entry.param_type.size(), entry.size);
        QCOMPARE(entry.param_index.size(), entry.size);
        QCOMPARE(entry.text.value(0).count("{}"), entry.size);
    }
    QCOMPARE(table->find_op(2)->func_name, QStringLiteral("if"));
    QCOMPARE(table->find_op(35)->func_name, QStringLiteral("jump"));
    // Jump has two texts: the numbered form and the "Jump of 0 bytes" wording.
    QCOMPARE(table->find_op(35)->text.size(), 2);
    // The if text has five placeholders: four in the condition and the jump in the else part.
    QCOMPARE(table->find_op(2)->text.value(0).count("{}"), 5);
    const int comparators = table->list_comparator.size();
    // Both comparator lists must be the same length.
    QCOMPARE(table->list_comparator_braskAI.size(), comparators);
    // Every variable subject has an entry whose id is the variable's.
    for (const AIVariable& var : table->variables())
        QVERIFY2(table->find_subject(var.op_code), qPrintable(var.var_name));
    // The same table object serves every command of the store.
    QCOMPARE(AIOpcodeTable::for_game_data(*m_data).get(), table.get());
}

void CommandAnalyserTest::every_op_code_renders_and_compiles_back_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("line");

    int count = 0;
    // Rows carry a running number because several share an op and the start of a line; the line is
    // cut to 60 characters to keep row names short.
    auto row = [&](int op, const Bytes& bytes, const QString& line, int context = static_cast<int>(CurrentIfType::NONE)) {
        QTest::addRow("%d: op %d %s", ++count, op, qPrintable(line.left(60))) << op << bytes << context << line;
    };

    row(0, {}, "Stop");
    row(1, {1}, "Print battle text [1] (Fire! )");
    row(3, {1}, "Prepare magic [Fire]");
    row(4, {203}, "Target [LAST ATTACKER]");
    row(4, {18}, "Target [Blobra]");
    row(4, {3}, "Target [Quistis]");
    row(5, {12}, "Prepare animation sequence [12]");
    row(6, {}, "Launch the prepared action");
    row(7, {8}, "Prepare monster ability [Ray Bomb (id 8)]");
    row(8, {}, "Die");
    row(9, {3}, "Set the hit reaction to animation sequence [3]");
    row(10, {}, "No operation (0x0A)");
    row(11, {0, 1, 2},
        "Use one ability line at random among [0] (Low - Physical attack | Med - Physical attack | High - Physical "
        "attack ), [1] (Low - Ray Bomb (id 8) | Med - Ray Bomb (id 8) | High - Ray Bomb (id 8) ) and [2] (Low - "
        "Fire | Med - Phoenix Down | High - None )");
    row(12, {253}, "Use ability line [253] (None) ");
    row(13, {9}, "No operation, ignored byte [9]");
    row(14, {220, 203}, "Set local variable [varA] to [LAST ATTACKER]");
    row(14, {227, 17}, "Set local variable [varH] to [17]");
    row(15, {30, 5}, "Set battle variable [BattleVar30] to [5]");
    row(15, {5, 5}, "Set battle variable [var5] to [5]");
    row(16, {}, "No operation (0x10)");
    row(17, {81, 1}, "Set global variable [GlobalVar81] to [1]");
    row(18, {221, 2}, "Add to local variable [varB] the value [2]");
    row(19, {30, 255}, "Add to battle variable [BattleVar30] the value [255]");
    row(20, {}, "No operation (0x14)");
    row(21, {85, 3}, "Add to global variable [GlobalVar85] the value [3]");
    row(22, {}, "Recover full HP");
    row(23, {1}, "Set the escape flag of the battle to [True]");
    row(23, {0}, "Set the escape flag of the battle to [False]");
    row(24, {0}, "Print battle text [0] (Hello ) at the message speed setting");
    row(25, {0}, "Do nothing, ignored byte [0]");
    row(26, {2}, "Print battle text [2] (Bye ) and wait until it is shown");
    row(27, {3, 1}, "Bring [ENCOUNTER SLOT 3] into battle with entrance value [1]");
    row(28, {2}, "Wait until [2] queued texts are shown");
    row(29, {200}, "Make [SELF (LEAVE ONLY)] leave the battle");
    row(30, {2}, "Special action [Fire]");
    row(31, {4}, "Bring [ENCOUNTER SLOT 4] into battle");
    row(32, {1}, "Wait until [1] queued texts are shown (fast)");
    row(33, {}, "Unknown command 0x21");
    row(34, {1, 20}, "Print battle text [1] (Fire! ) after a delay of [20]");
    // The bytes are a little-endian 16-bit value: 0xFFF4 read as signed is -12.
    row(35, {0xF4, 0xFF}, "Jump [-12] bytes");
    row(35, {0, 0}, "Jump of 0 bytes");
    row(35, {5, 1}, "Jump [261] bytes");
    row(36, {}, "Fill the ATB bar");
    row(37, {2}, "Set the scan text to battle text [2] (Bye )");
    row(38, {201, 0, 3, 0},
        "Target the members of [ALLY TEAM] whose status check [==] [Darkness (Blind)] holds (fourth byte [0])");
    row(39, {4, 1}, "Set status [Silence] on self: [True]");
    // The percent byte holds tenths: 7 shows as 70 %.
    row(40, {2, 7}, "Set stat [Magic] to [70] %");
    row(41, {}, "Make the previous ability draw a magic");
    row(42, {}, "Cast the drawn magic");
    row(43, {5}, "Target [BATTLE SLOT 5]");
    row(44, {}, "Vanish without a death sequence");
    // 0x0320 = 800 and 900 − 800 = 100 %; 0x0384 = 900 gives 0 %.
    row(45, {2, 0x20, 0x03}, "Set [Thunder] resistance: [100] % of magic damage taken");
    row(45, {7, 0x84, 0x03}, "Set [Holy] resistance: [0] % of magic damage taken");
    row(46, {}, "Make the previous ability remove a random magic");
    row(47, {}, "Become targetable");
    row(48, {}, "Become untargetable");
    row(49, {6}, "Give GF [Carbuncle]");
    row(50, {}, "Set the preparing-a-summon flag");
    row(51, {}, "Queue an activate task");
    row(52, {2}, "Enable [ENCOUNTER SLOT 2]");
    row(53, {209}, "Finish the entrance of [LAST MONSTER BROUGHT IN]");
    row(54, {}, "Make Gilgamesh available");
    row(55, {3}, "Give card [Red Bat]");
    row(56, {7}, "Give item [Phoenix Down]");
    row(57, {}, "Game over");
    row(58, {4}, "Make [BATTLE SLOT 4] targetable");
    row(59, {1, 0}, "Bring [ENCOUNTER SLOT 1] into [FIRST FREE MONSTER SLOT]");
    row(60, {0x10, 0xFF}, "Add to current HP the signed 16-bit value of low byte [16] and high byte [255]");
    row(61, {}, "Give Proof of Omega");
    row(62, {}, "No operation (0x3E)");
    row(63, {}, "No operation (0x3F)");
    row(255, {}, "Unknown command");

    // The if command, one row per kind of subject (the line up to the jump part).
    const QString id = "If with Subject ID ";
    // If bytes are subject, left, comparator, right as low and high byte, then jump as low and
    // high byte; row 359 has right 0x012C = 300 and jump 0x0123 = 291.
    row(2, {0, 200, 1, 5, 0, 10, 0}, id + "[0], HP OF [SELF] [<] [50] %");
    row(2, {1, 201, 4, 3, 0, 8, 0}, id + "[1], HP OF ANY OF [ALLY TEAM] [<=] [30] %");
    row(2, {2, 2, 0, 0, 0, 4, 0}, id + "[2], RANDOM VALUE BETWEEN 0 AND [2] [==] [0]");
    row(2, {2, 10, 2, 0x2C, 0x01, 0x23, 0x01}, id + "[2], RANDOM VALUE BETWEEN 0 AND [10] [>] [300]");
    row(2, {3, 200, 0, 76, 0, 3, 0}, id + "[3], COMBAT SCENE [==] [76]");
    row(2, {4, 203, 0, 1, 0, 3, 0}, id + "[4], STATUS OF [LAST ATTACKER] [==] [Poison]");
    row(2, {5, 200, 3, 5, 0, 3, 0}, id + "[5], STATUS OF ANY OF [ENEMY TEAM] [!=] [Berserk]");
    row(2, {6, 201, 2, 1, 0, 3, 0}, id + "[6], NUMBER OF ALIVE MEMBERS OF [ALLY TEAM] [>] [1]");
    row(2, {7, 4, 0, 9, 0, 3, 0}, id + "[7], SUBJECT 7 WITH LEFT VALUE [4] [==] [9]");
    row(2, {9, 200, 0, 3, 0, 3, 0}, id + "[9], TARGET ALIVE [==] [Quistis]");
    row(2, {10, 0, 0, 1, 0, 3, 0}, id + "[10], [LAST ATTACK TYPE] [==] [MAGICAL]");
    row(2, {10, 1, 0, 203, 0, 3, 0}, id + "[10], [LAST ATTACKER] [==] [LAST ATTACKER]");
    row(2, {10, 2, 5, 3, 0, 3, 0}, id + "[10], [TURN COUNTER] [>=] [3]");
    row(2, {10, 3, 0, 4, 0, 3, 0}, id + "[10], [LAST COMMAND TYPE] [==] [Item]");
    // Without a context, 70 names Carbuncle. A G-force name compiles to its id plus 64 (see
    // shared_attack_names_follow_the_if_context), and Carbuncle is G-force 6 in row 337.
    row(2, {10, 4, 0, 70, 0, 3, 0}, id + "[10], [LAST ATTACK GF] [==] [Carbuncle]");
    // The context picks the list for subject 10 with left 4: under item, 5 is X-Potion; under
    // magic, 1 is Fire; under special action, 2 is Fire; under G-force or no context, 3 stays a
    // number.
    row(2, {10, 4, 0, 5, 0, 3, 0}, id + "[10], [LAST ATTACK ID] [==] [X-Potion]", int(CurrentIfType::ITEM));
    row(2, {10, 4, 0, 1, 0, 3, 0}, id + "[10], [LAST ATTACK ID] [==] [Fire]", int(CurrentIfType::MAGIC));
    row(2, {10, 4, 0, 2, 0, 3, 0}, id + "[10], [LAST ATTACK ID] [==] [Fire]", int(CurrentIfType::SPECIAL_ACTION));
    row(2, {10, 4, 0, 3, 0, 3, 0}, id + "[10], [LAST ATTACK ID] [==] [3]", int(CurrentIfType::GFORCE));
    row(2, {10, 4, 0, 3, 0, 3, 0}, id + "[10], [LAST ATTACK ID] [==] [3]");
    row(2, {10, 5, 0, 6, 0, 3, 0}, id + "[10], [LAST ATTACK ELEMENT] [==] [Water]");
    row(2, {10, 203, 0, 200, 0, 3, 0}, id + "[10], [LAST ATTACKER SIDE IS OWN SIDE] [==] [SELF]");
    row(2, {10, 203, 0, 20, 0, 3, 0}, id + "[10], [LAST ATTACKER SIDE] [==] [4]");
    row(2, {14, 200, 5, 30, 0, 3, 0}, id + "[14], LEVEL OF [ENEMY TEAM] [>=] [30]");
    // For the alive subject, right byte 3 renders as slot 0; if_rendered_parameters shows right
    // byte 5 rendering as slot 2.
    row(2, {15, 200, 0, 3, 0, 3, 0}, id + "[15], MONSTER IN SLOT [0] [==] ALIVE");
    row(2, {16, 200, 0, 202, 0, 3, 0}, id + "[16], GENDER OF AN ALIVE OPPONENT [==] [MALE]");
    row(2, {17, 200, 0, 204, 0, 3, 0}, id + "[17], GFORCE OF THIS BATTLE [==] NOT OBTAINED YET");
    row(2, {18, 200, 0, 1, 0, 3, 0}, id + "[18], ODIN OWNED BY [ENEMY TEAM] [==] [FALSE]");
    row(2, {19, 200, 1, 10, 0, 3, 0}, id + "[19], COUNTDOWN [<] [10]");
    row(2, {20, 201, 0, 3, 0, 3, 0}, id + "[20], STATUS OF ALL OF [ALLY TEAM] [==] [Darkness (Blind)]");
    // Subjects above 20 are variables: they render by variable name, and the left byte names the
    // variable's owner.
    row(2, {21, 203, 0, 5, 0, 3, 0}, id + "[BattleVar21], BATTLE VAR BattleVar21 OF [LAST ATTACKER] [==] [5]");
    row(2, {81, 200, 2, 1, 0, 3, 0}, id + "[GlobalVar81], GLOBAL VAR GlobalVar81 OF [SELF] [>] [1]");
    row(2, {227, 200, 1, 64, 0, 3, 0}, id + "[varH], LOCAL VAR varH OF [SELF] [<] [64]");
    row(2, {220, 18, 0, 1, 0, 3, 0}, id + "[varA], LOCAL VAR varA OF [Blobra] [==] [1]");
    row(2, {220, 3, 0, 1, 0, 3, 0}, id + "[varA], LOCAL VAR varA OF [Quistis] [==] [1]");
}

void CommandAnalyserTest::every_op_code_renders_and_compiles_back()
{
    QFETCH(int, op);
    QFETCH(Bytes, bytes);
    QFETCH(int, context);
    QFETCH(QString, line);
    const auto if_context = static_cast<CurrentIfType>(context);

    const CommandAnalyser command = make(op, bytes, if_context);
    const QString code = command.get_text(false, false, true);
    // Only the condition before "|" is compared here, because the jump after it is fed to
    // compiler_slots from bytes 5 and 6; the full text is compared after compiling.
    const QString shown = op == 2 ? code.section('|', 0, 0) : code;
    QCOMPARE(shown, line);
    // One op byte plus one byte per parameter.
    QCOMPARE(command.get_size(), 1 + bytes.size());

    const auto table = AIOpcodeTable::for_game_data(*m_data);
    // The jump comes from bytes 5 and 6, low byte first, because the compared part does not show
    // it.
    const QStringList param_slots = compiler_slots(*table, *table->find_op(op), bracket_params(shown),
                                                   op == 2 ? bytes[5] + 256 * bytes[6] : 0);
    CommandAnalyser compiled = compile(op, param_slots);
    QCOMPARE(compiled.get_op_code().size(), bytes.size());
    QCOMPARE(compiled.get_size(), command.get_size());
    QCOMPARE(compiled.get_text(false), QString()); // no rendering before the next decoding
    // Decodes under the row's context, since the context chooses which names apply.
    compiled.compute_op_data(if_context);
    QCOMPARE(compiled.get_op_code(), bytes);
    QCOMPARE(compiled.get_text(false, false, true), code);
    // The jump value must survive the round trip as well.
    QCOMPARE(compiled.get_jump_value(), command.get_jump_value());
}

void CommandAnalyserTest::rendering_switches_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("with_size");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("for_code");
    QTest::addColumn<bool>("with_comment");
    QTest::addColumn<QString>("text");

    // Byte 253 is the "None" line; the size counts the op byte, so three parameters make 4 bytes.
    QTest::newRow("plain with size") << 11 << Bytes{0, 0, 253} << "" << true << false << false << true
                                     << "Use one ability line at random among 0 (Low - Physical attack | Med - Physical "
                                        "attack | High - Physical attack ), 0 (Low - Physical attack | Med - Physical "
                                        "attack | High - Physical attack ) and 253 (None)  (size:4bytes)";
    QTest::newRow("raw keeps placeholders") << 40 << Bytes{2, 7} << "" << false << true << false << true
                                            << "Set stat {} to {} %";
    // The comment is placed right after the size, behind "//", and keeps its own leading space.
    QTest::newRow("comment appended") << 40 << Bytes{2, 7} << " keep it" << true << false << true << true
                                      << "Set stat [Magic] to [70] % (size:3bytes)// keep it";
    // LEFT_OUT drops the comment, and without for_code the values lose their brackets.
    QTest::newRow("comment switched off") << 40 << Bytes{2, 7} << "note" << false << false << false << false
                                          << "Set stat Magic to 70 %";
}

void CommandAnalyserTest::rendering_switches()
{
    QFETCH(int, op);
    QFETCH(Bytes, bytes);
    QFETCH(QString, comment);
    QFETCH(bool, with_size);
    QFETCH(bool, raw);
    QFETCH(bool, for_code);
    QFETCH(bool, with_comment);
    QFETCH(QString, text);

    // Built directly because make cannot pass a comment.
    CommandAnalyser command(op, bytes, *m_data, texts_source(), abilities_source(), 0, CurrentIfType::NONE, comment);
    QCOMPARE(command.get_text(with_size, raw, for_code,
                              with_comment ? CommandAnalyser::Comment::SHOWN : CommandAnalyser::Comment::LEFT_OUT),
             text);
}

void CommandAnalyserTest::unknown_values_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("choices"); // -1: the full list plus the unknown value as the last choice

    // Shown with their number, which compiles back to the same byte, and offered as a choice.
    QTest::newRow("magic") << 3 << Bytes{250} << "UNKNOWN MAGIC 250" << -1;
    QTest::newRow("item") << 56 << Bytes{250} << "UNKNOWN ITEM 250" << -1;
    QTest::newRow("gforce") << 49 << Bytes{16} << "UNKNOWN GFORCE 16" << -1;
    QTest::newRow("card") << 55 << Bytes{200} << "UNKNOWN CARD 200" << -1;
    QTest::newRow("status above the last id") << 39 << Bytes{250, 0} << "UNKNOWN STATUS AI 250" << -1;
    QTest::newRow("status gap below the last id") << 39 << Bytes{100, 0} << "UNKNOWN STATUS AI 100" << -1;
    QTest::newRow("slot id enable") << 52 << Bytes{9} << "UNKNOWN SLOT ID ENABLE 9" << -1;
    QTest::newRow("assign slot id") << 59 << Bytes{1, 9} << "UNKNOWN ASSIGN SLOT ID 9" << -1;
    QTest::newRow("scene out slot id") << 31 << Bytes{9} << "UNKNOWN SCENE OUT SLOT ID 9" << -1;
    QTest::newRow("target") << 4 << Bytes{230} << "UNKNOWN TARGET 230" << -1;
    // Byte 3 is past the three battle texts, yet the list stays empty and no unknown entry is
    // added.
    QTest::newRow("battle text") << 1 << Bytes{3} << "UNKNOWN BATTLE TEXT 3" << 0;
    // The element list keeps its 8 entries; the unknown value is not appended.
    QTest::newRow("element") << 45 << Bytes{8, 0, 0} << "UNKNOWN ELEMENT TYPE 8" << 8;
    // A bool byte other than 0 or 1 renders as its bare number.
    QTest::newRow("bool other than 0 and 1") << 23 << Bytes{7} << "7" << -1;
}

void CommandAnalyserTest::unknown_values()
{
    QFETCH(int, op);
    QFETCH(Bytes, bytes);
    QFETCH(QString, shown);
    QFETCH(int, choices);

    const CommandAnalyser command = make(op, bytes);
    // Op 59 keeps its slot id in the second byte; every other row checks the first.
    const int position = op == 59 ? 1 : 0;
    QCOMPARE(command.get_text_param().value(position), shown);
    const ParamChoiceList list = CommandChoices::params(command).value(position);
    if (choices >= 0) {
        QCOMPARE(list.size(), choices);
    } else {
        QVERIFY(list.size() > 1);
        // The unknown value is appended last, with its rendered text as the choice data.
        QCOMPARE(list.last(), (ParamChoice{bytes[position], shown}));
    }
}

void CommandAnalyserTest::choice_lists_follow_byte_positions()
{
    // A test table whose prepare-magic command takes (magic, target) with the magic in byte 1.
    auto data = modified([](QJsonObject& ai) {
        QJsonArray ops = ai["op_code_info"].toArray();
        QJsonObject op = ops[3].toObject();
        op["size"] = 2;
        op["param_type"] = QJsonArray{"magic", "target_basic"};
        op["param_index"] = QJsonArray{1, 0};
        op["text"] = "Prepare {} on {}";
        ops[3] = op;
        ai["op_code_info"] = ops;
    });
    const auto table = AIOpcodeTable::for_game_data(*data);
    CommandAnalyser command(3, {200, 1}, *data);
    // Byte 1 = 1 is Fire and byte 0 = 200 is SELF.
    QCOMPARE(command.get_text(false), QStringLiteral("Prepare Fire on SELF"));
    QCOMPARE(CommandChoices::params(command).size(), 2);
    // Choice lists follow byte order: byte 0 gets the target list and byte 1 the magic list.
    QCOMPARE(CommandChoices::params(command)[0], table->target_basic.choices());
    QCOMPARE(CommandChoices::params(command)[1], table->magic.choices());
    // from_text also takes its texts in byte order, not in rendered order.
    QCOMPARE(CommandAnalyser::from_text(3, {"SELF", "Fire"}, *data).get_op_code(), (Bytes{200, 1}));

    // The shipped table: if choices per byte, a variable command's lists.
    const CommandAnalyser if_command = make(2, {4, 200, 0, 1, 0, 3, 0});
    // An if has one list per byte: 256 subjects, the left targets, 6 comparators, 84 statuses for
    // subject 4's right operand, and no list for the right high byte or the two jump bytes.
    QCOMPARE(CommandChoices::params(if_command).size(), 7);
    QCOMPARE(CommandChoices::params(if_command)[0].size(), 256);
    QCOMPARE(CommandChoices::params(if_command)[1], AIOpcodeTable::for_game_data(*m_data)->target_advanced_specific.choices());
    QCOMPARE(CommandChoices::params(if_command)[2].size(), 6);
    QCOMPARE(CommandChoices::params(if_command)[3].size(), 84);
    for (int i = 4; i < 7; ++i)
        QVERIFY(CommandChoices::params(if_command)[i].isEmpty());
    const CommandAnalyser var = make(14, {220, 17});
    // The local variables start at 220 with varA. The value list covers all 256 bytes, naming
    // known targets such as 203 and showing other bytes by number.
    QCOMPARE(CommandChoices::params(var)[0].size(), 9);
    QCOMPARE(CommandChoices::params(var)[0].first(), (ParamChoice{220, "varA"}));
    QCOMPARE(CommandChoices::params(var)[1].size(), 256);
    QCOMPARE(CommandChoices::params(var)[1][203], (ParamChoice{203, "LAST ATTACKER"}));
    QCOMPARE(CommandChoices::params(var)[1][17], (ParamChoice{17, "17"}));
    // op_ids offers 65 choices, the first being op 0, Stop.
    QCOMPARE(CommandChoices::op_ids(var.table()).size(), 65);
    QCOMPARE(CommandChoices::op_ids(var.table()).first(), (ParamChoice{0, "Stop"}));
}

void CommandAnalyserTest::ability_lines()
{
    const CommandAnalyser row = make(12, {2});
    const ParamChoiceList choices = CommandChoices::params(row)[0];
    QCOMPARE(choices.size(), 4);
    QCOMPARE(choices[2], (ParamChoice{2, "Low - Fire | Med - Phoenix Down | High - None"}));
    QCOMPARE(choices.last(), (ParamChoice{253, "None"}));

    std::optional<CommandAnalyser> beyond;
    // A line past the last one logs a message and renders as None; logged keeps that message off
    // the test output and lets it be checked.
    const QString log = logged([&] { beyond.emplace(make(12, {5})); });
    QCOMPARE(beyond->get_text(false, false, true), QStringLiteral("Use ability line [5] (None) "));
    QVERIFY(log.contains("Unexpected line ability 5, last one should be 2"));

    // The monster's current tables are read at every decoding.
    MonsterAbilityLists lists = sample_abilities();
    // The ability source captures lists by reference, so edits made after construction show up at
    // the next decoding.
    CommandAnalyser live(12, {1}, *m_data, {}, [&lists] { return lists; });
    lists.abilities_low[1] = AbilityEntry{2, 0, 1};
    live.set_op_code({1});
    QVERIFY(live.get_text(false).contains("(Low - Fire | Med - Ray Bomb (id 8)"));

    // No monster: every level is empty and the row says so.
    std::optional<CommandAnalyser> bare;
    // With no sources at all, each of the three levels logs a missing ability.
    const QString empty_log = logged([&] { bare.emplace(12, Bytes{0}, *m_data); });
    QCOMPARE(bare->get_text(false), QStringLiteral("Use ability line 0 (Low - None | Med - None | High - None )"));
    QVERIFY(empty_log.contains("No ability low found\nNo ability med found\nNo ability high found"));

    // An ability slot beyond its reference list is named by its number.
    lists.abilities_med[0] = AbilityEntry{4, 0, 900};
    live.set_op_code({0});
    QVERIFY2(live.get_text(false).contains("Med - UNKNOWN ITEM 900 |"), qPrintable(live.get_text(false)));
}

void CommandAnalyserTest::unknown_op_code_and_set_op_id()
{
    std::optional<CommandAnalyser> unknown;
    // Unknown id 99 keeps its id, takes no parameter bytes and logs a message.
    const QString log = logged([&] { unknown.emplace(make(99, {})); });
    CommandAnalyser& command = *unknown;
    QCOMPARE(command.get_text(), QStringLiteral("Unknown command (size:1bytes)"));
    QCOMPARE(command.get_id(), 99);
    QVERIFY(log.contains("No op_code defined for op_id: 99"));

    command.set_op_id(11);
    // Switching to op 11 resizes the bytes to that op's three, all zero.
    QCOMPARE(command.get_op_code(), (Bytes{0, 0, 0}));
    QCOMPARE(command.get_size(), 4);
    QVERIFY(command.get_text().endsWith(" (size:4bytes)"));
    command.set_if_index(2);
    QCOMPARE(command.get_if_index(), 2);
    // Setting new bytes resets the if index to 0.
    command.set_op_code({1, 1, 1});
    QCOMPARE(command.get_if_index(), 0);

    // A command whose block ended before its parameters cannot be shown.
    QCOMPARE(error_of([&] { make(40, {2}); }), QStringLiteral("IndexError"));
    // Values the lists lack are shown by number.
    QCOMPARE(make(38, {200, 9, 3, 0}).get_text_param().value(1), QStringLiteral("UNKNOWN OPERATOR 9"));
    QCOMPARE(make(40, {9, 1}).get_text_param().value(0), QStringLiteral("UNKNOWN APTITUDE 9"));
}

void CommandAnalyserTest::jump_and_element_bytes()
{
    // 0xFFF4 read as signed 16-bit is -12.
    const CommandAnalyser back = make(35, {0xF4, 0xFF});
    QCOMPARE(back.get_jump_value(), -12);
    QCOMPARE(back.get_text(false), QStringLiteral("Jump -12 bytes"));
    // Jump gives one empty choice list per byte.
    QCOMPARE(CommandChoices::params(back), (QList<ParamChoiceList>{{}, {}}));
    const CommandAnalyser zero = make(35, {0, 0});
    QCOMPARE(zero.get_jump_value(), 0);
    // A zero jump uses the "Jump of 0 bytes" text, which has no parameter.
    QVERIFY(zero.get_text_param().isEmpty());
    // An if takes its jump from bytes 5 and 6: 0x0110 = 272.
    QCOMPARE(make(2, {2, 2, 0, 0, 0, 0x10, 0x01}).get_jump_value(), 272);
    // Any command other than jump and if reports 0.
    QCOMPARE(make(40, {2, 7}).get_jump_value(), 0);

    const CommandAnalyser element = make(45, {2, 0x20, 0x03});
    // The bytes 0x20 and 0x03 form the single percent parameter, 100.
    QCOMPARE(element.get_text_param(), (QStringList{"Thunder", "100"}));
    QCOMPARE(CommandChoices::params(element).size(), 2);
    // Byte 0 offers the 8 elements; the percent bytes have no list.
    QCOMPARE(CommandChoices::params(element)[0].size(), 8);
    QVERIFY(CommandChoices::params(element)[1].isEmpty());
}

void CommandAnalyserTest::parameter_texts_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QString>("log");

    // Percent texts are divided by ten and rounded down: 75 gives 7.
    QTest::newRow("percent truncates") << 40 << QStringList{"Magic", "75"} << Bytes{2, 7} << "";
    QTest::newRow("bool any case") << 23 << QStringList{"true"} << Bytes{1} << "";
    QTest::newRow("bool false") << 23 << QStringList{"FaLsE"} << Bytes{0} << "";
    // A text other than true or false, in any case, compiles to 1 and is logged upper-cased.
    QTest::newRow("bool other text")
        << 23 << QStringList{"no"} << Bytes{1} << "Unexpected bool value: NO, should be True or False. Considering True";
    QTest::newRow("local var param number without text") << 14 << QStringList{"varA", "17"} << Bytes{220, 17} << "";
    // A local variable value given as a number compiles to that number, whether or not a target is
    // named by it (203) or not (17).
    QTest::newRow("local var param number with text") << 14 << QStringList{"varA", "203"} << Bytes{220, 203} << "";
    QTest::newRow("local var param text") << 14 << QStringList{"varA", "LAST ATTACKER"} << Bytes{220, 203} << "";
    QTest::newRow("variable without a name") << 15 << QStringList{"var5", "1"} << Bytes{5, 1} << "";
    QTest::newRow("magic by number") << 3 << QStringList{"3"} << Bytes{3} << "";
    // Numbers the lists lack, bare or in the form they are shown in, and a bool shown as a number.
    QTest::newRow("magic number not in the list") << 3 << QStringList{"200"} << Bytes{200} << "";
    QTest::newRow("unknown item form") << 56 << QStringList{"UNKNOWN ITEM 250"} << Bytes{250} << "";
    QTest::newRow("unknown target form") << 4 << QStringList{"UNKNOWN TARGET 230"} << Bytes{230} << "";
    QTest::newRow("scene out slot by number") << 31 << QStringList{"9"} << Bytes{9} << "";
    QTest::newRow("battle text past the texts") << 1 << QStringList{"UNKNOWN BATTLE TEXT 40"} << Bytes{40} << "";
    QTest::newRow("bool as a number") << 23 << QStringList{"7"} << Bytes{7} << "";
    QTest::newRow("target by number") << 4 << QStringList{"203"} << Bytes{203} << "";
    QTest::newRow("slot id enable by number") << 52 << QStringList{"6"} << Bytes{6} << "";
    QTest::newRow("jump bytes kept") << 35 << QStringList{"244", "255"} << Bytes{0xF4, 0xFF} << "";
    QTest::newRow("element") << 45 << QStringList{"Thunder", "32", "3"} << Bytes{2, 0x20, 0x03} << "";
    // An unknown op id compiles as stop, with no parameter bytes.
    QTest::newRow("unknown op id assumes stop") << 99 << QStringList{} << Bytes{} << "Didn't find op id: 99, assuming stop";
    // Op 201 exists only in the edited table below, and its one parameter has the unknown type
    // mystery.
    QTest::newRow("unknown type read as a number")
        << 201 << QStringList{"12"} << Bytes{12} << "Text data analysis - Unknown type mystery, considering a int";
}

void CommandAnalyserTest::parameter_texts()
{
    QFETCH(int, op);
    QFETCH(QStringList, texts);
    QFETCH(Bytes, bytes);
    QFETCH(QString, log);

    // Every row compiles against this edited table, including rows that are not about op 201.
    auto data = modified([](QJsonObject& ai) {
        QJsonArray ops = ai["op_code_info"].toArray();
        ops.append(QJsonObject{{"op_code", 201}, {"short_text", "Mystery"}, {"func_name", "mystery"}, {"size", 1}, {"complexity", "simple"}, {"param_type", QJsonArray{"mystery"}}, {"param_index", QJsonArray{0}}, {"param_list", QJsonArray{}}, {"text", "Mystery {}"}});
        ai["op_code_info"] = ops;
    });
    std::optional<CommandAnalyser> command;
    const QString captured = logged([&] { command.emplace(compile(op, texts, data.get())); });
    QCOMPARE(command->get_op_code(), bytes);
    QCOMPARE(command->get_size(), 1 + bytes.size());
    // Rows with an empty log text do not check the capture.
    if (!log.isEmpty())
        QVERIFY2(captured.contains(log), qPrintable(captured));
}

void CommandAnalyserTest::parameter_errors_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("error");

    QTest::newRow("magic") << 3 << QStringList{"Firaz"} << "ParamMagicIdError";
    QTest::newRow("element") << 45 << QStringList{"Wood", "0", "0"} << "ParamMagicTypeError";
    QTest::newRow("item") << 56 << QStringList{"Potion++"} << "ParamItemError";
    QTest::newRow("gforce") << 49 << QStringList{"Odin"} << "ParamGfError";
    QTest::newRow("card") << 55 << QStringList{"Joker"} << "ParamCardError";
    QTest::newRow("special action") << 30 << QStringList{"Blizzard Storm"} << "ParamSpecialActionError";
    QTest::newRow("status") << 39 << QStringList{"Sleepy", "True"} << "ParamStatusAIError";
    QTest::newRow("slot id enable") << 52 << QStringList{"SLOT 9"} << "ParamSlotIdEnableError";
    QTest::newRow("assign slot id") << 59 << QStringList{"ENCOUNTER SLOT 1", "SLOT NINE"} << "ParamAssignSlotIdError";
    QTest::newRow("scene out slot") << 31 << QStringList{"NOWHERE"} << "ParamSceneOutSlotIdError";
    QTest::newRow("local var param") << 14 << QStringList{"varA", "lots"} << "ParamLocalVarParamError";
    // A number that does not fit a byte fails as a conversion, just as the name "lots" on the row
    // above fails as a local variable parameter.
    QTest::newRow("local var param beyond a byte") << 14 << QStringList{"varA", "300"} << "ParamConversionError";
    QTest::newRow("unknown form of another type") << 56 << QStringList{"Potion 250"} << "ParamItemError";
    QTest::newRow("comparator") << 38 << QStringList{"ALLY TEAM", "=<", "Poison", "0"} << "ComparatorError";
    QTest::newRow("target basic") << 4 << QStringList{"NOBODY"} << "ParamTargetBasicError";
    QTest::newRow("target generic") << 38 << QStringList{"SELF", "==", "Poison", "0"} << "ParamTargetGenericError";
    QTest::newRow("target slot") << 43 << QStringList{"BATTLE SLOT 9"} << "ParamTargetSlotError";
    QTest::newRow("int") << 5 << QStringList{"twelve"} << "ParamConversionError";
    // 256 is one past the largest byte value and -1 is below zero; both fail.
    QTest::newRow("int beyond a byte") << 5 << QStringList{"256"} << "ParamConversionError";
    QTest::newRow("negative int") << 5 << QStringList{"-1"} << "ParamConversionError";
    QTest::newRow("percent") << 40 << QStringList{"Magic", "lots"} << "ParamConversionError";
    QTest::newRow("percent beyond a byte") << 40 << QStringList{"Magic", "2560"} << "ParamConversionError";
    QTest::newRow("monster ability") << 7 << QStringList{"Ray Bomb"} << "ParamConversionError";
    QTest::newRow("aptitude") << 40 << QStringList{"Luck", "10"} << "ParamConversionError";
    QTest::newRow("variable") << 15 << QStringList{"varZ", "1"} << "ParamConversionError";
    QTest::newRow("battle text by name") << 1 << QStringList{"third"} << "ParamConversionError";
    QTest::newRow("ability line") << 12 << QStringList{"first"} << "ParamConversionError";
    // Fewer texts than the entry's two bytes raise ValueError.
    QTest::newRow("missing texts") << 40 << QStringList{"Magic"} << "ValueError";
}

void CommandAnalyserTest::parameter_errors()
{
    QFETCH(int, op);
    QFETCH(QStringList, texts);
    QFETCH(QString, error);

    QString raised;
    bool ai_code = false;
    // logged keeps any message compile prints off the test output.
    logged([&] { raised = error_of([&] { compile(op, texts); }, &ai_code); });
    QCOMPARE(raised, error);
    // Errors of the AI code family become the compiler's diagnostics; the others go to the caller only.
    QCOMPARE(ai_code,
             (error.startsWith("Param") && error != "ParamConversionError") || error == "ComparatorError");
}

void CommandAnalyserTest::twos_complement_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("signed_value");

    // 0xFFF4 is 65524, and 65524 − 65536 = -12.
    QTest::newRow("-12") << 0xFFF4 << 16 << -12;
    QTest::newRow("largest positive") << 0x7FFF << 16 << 32767;
    QTest::newRow("smallest negative") << 0x8000 << 16 << -32768;
    // Only the low 8 bits count: 0x1FF keeps 0xFF, which is -1.
    QTest::newRow("8 bits") << 0x1FF << 8 << -1;
    // 0x10005 keeps its low 16 bits, 0x0005.
    QTest::newRow("high bits dropped") << 0x10005 << 16 << 5;
}

void CommandAnalyserTest::twos_complement()
{
    QFETCH(int, value);
    QFETCH(int, bits);
    QFETCH(int, signed_value);
    QCOMPARE(CommandAnalyser::twos_complement(value, bits), signed_value);
    // The reverse turns a signed value back into its 16-bit pattern, which must equal the input
    // masked to 16 bits.
    if (bits == 16)
        QCOMPARE(CommandAnalyser::twos_complement_opposite_16bit(signed_value), value & 0xFFFF);
    // Inputs wrap modulo 65536: -65536 gives 0, and 70000 − 65536 = 4464.
    QCOMPARE(CommandAnalyser::twos_complement_opposite_16bit(-65536), 0);
    QCOMPARE(CommandAnalyser::twos_complement_opposite_16bit(70000), 4464);
}

void CommandAnalyserTest::if_context_chains_through_a_block()
{
    // The enum values are pinned: MAGIC is 0 and NONE is 4.
    QCOMPARE(static_cast<int>(CurrentIfType::MAGIC), 0);
    QCOMPARE(static_cast<int>(CurrentIfType::NONE), 4);

    // Last command type 4 (item), then tests of the last attack's id, separated by other commands.
    QList<CommandAnalyser> block{make(2, {10, 3, 0, 4, 0, 3, 0}), make(40, {2, 7}), make(2, {10, 4, 0, 5, 0, 3, 0}),
                                 make(2, {10, 4, 0, 70, 0, 3, 0})};
    CurrentIfType context = CurrentIfType::NONE;
    // compute_op_data returns the context for the next command, so the loop carries it forward by
    // hand.
    for (CommandAnalyser& command : block)
        context = command.compute_op_data(context);
    // Command type 4 in the first if sets the item context, and the stat command passes it on
    // unchanged.
    QCOMPARE(context, CurrentIfType::ITEM);
    QCOMPARE(block[0].get_text_param()[3], QStringLiteral("Item"));
    QCOMPARE(block[1].get_current_if_type(), CurrentIfType::ITEM);
    QCOMPARE(block[2].get_text_param()[3], QStringLiteral("X-Potion"));
    // Under the item context the right operand offers all 199 items.
    QCOMPARE(CommandChoices::params(block[2])[3].size(), 199);
    // 70 still names Carbuncle under the item context; that list starts at 64 with Quezacotl.
    QCOMPARE(block[3].get_text_param()[3], QStringLiteral("Carbuncle"));
    QCOMPARE(CommandChoices::params(block[3])[3].first(), (ParamChoice{64, "Quezacotl"}));

    // Command type decides the context: 1 gives special action, 2 and 6 give magic, 254 gives
    // G-force.
    const QList<std::pair<int, CurrentIfType>> types{{1, CurrentIfType::SPECIAL_ACTION}, {2, CurrentIfType::MAGIC}, {6, CurrentIfType::MAGIC}, {254, CurrentIfType::GFORCE}};
    for (const auto& [type, expected] : types)
        QCOMPARE(make(2, {10, 3, 0, type, 0, 3, 0}).get_current_if_type(), expected);
    CurrentIfType unchanged = CurrentIfType::NONE;
    const QString log = logged([&] {
        // Type 8 maps to no context, so it logs a message and keeps the incoming context.
        unchanged = make(2, {10, 3, 0, 8, 0, 3, 0}, CurrentIfType::ITEM).get_current_if_type();
    });
    QCOMPARE(unchanged, CurrentIfType::ITEM);
    QVERIFY(log.contains("Unknown condition type for subject 10 op code 3: 8"));

    // Under the G-force context a value below 64 is a number, offered with the plain G-force ids.
    const CommandAnalyser gf = make(2, {10, 4, 0, 3, 0, 3, 0}, CurrentIfType::GFORCE);
    // Under G-force the choices use plain ids from 0; with no context there are none.
    QCOMPARE(CommandChoices::params(gf)[3].first(), (ParamChoice{0, "Quezacotl"}));
    QVERIFY(CommandChoices::params(make(2, {10, 4, 0, 3, 0, 3, 0}))[3].isEmpty());
    // A command type without a name.
    QCOMPARE(make(2, {10, 3, 0, 3, 0, 3, 0}).get_text_param()[3], QStringLiteral("Unknown 3"));
}

void CommandAnalyserTest::if_rendered_parameters()
{
    // A constant left part is not a parameter; the jump is the last one.
    QCOMPARE(make(2, {3, 200, 0, 76, 0, 3, 0}).get_text_param(), (QStringList{"3", "==", "76", "3"}));
    // Subject 10 keeps its left value.
    QCOMPARE(make(2, {10, 2, 5, 3, 0, 9, 0}).get_text_param(), (QStringList{"10", "TURN COUNTER", ">=", "3", "9"}));
    // Alive: the left value lives in the right operand; the jump placeholder gets the empty right value.
    const CommandAnalyser alive = make(2, {15, 200, 0, 5, 0, 12, 0});
    // Right byte 5 renders as slot 2, and row 380's byte 3 as slot 0, so the right byte holds the
    // slot plus 3.
    QCOMPARE(alive.get_text_param(), (QStringList{"15", "2", "==", "", "12"}));
    QCOMPARE(alive.get_text(false), QStringLiteral("If with Subject ID 15, MONSTER IN SLOT 2 == ALIVE|Else jump  bytes"));
    // Compiling slot 2 in the right position gives 5 again, and the left byte comes out as 200.
    QCOMPARE(compile(2, {"15", "2", "==", "2", "0", "12", "0"}).get_op_code(), (Bytes{15, 200, 0, 5, 0, 12, 0}));
    // Percent right operand.
    QCOMPARE(make(2, {0, 200, 0, 9, 0, 3, 0}).get_text(false, false, true).section('|', 0, 0),
             QStringLiteral("If with Subject ID [0], HP OF [SELF] [==] [90] %"));
    // 95 % rounds down to the byte 9.
    QCOMPARE(compile(2, {"0", "SELF", "==", "95", "0", "3", "0"}).get_op_code(), (Bytes{0, 200, 0, 9, 0, 3, 0}));
    // Side of the last attacker.
    QCOMPARE(compile(2, {"10", "LAST ATTACKER SIDE", "==", "4", "0", "3", "0"}).get_op_code(),
             (Bytes{10, 203, 0, 20, 0, 3, 0}));
    QCOMPARE(compile(2, {"10", "LAST ATTACKER SIDE", "==", "SELF", "0", "3", "0"}).get_op_code(),
             (Bytes{10, 203, 0, 200, 0, 3, 0}));
    // The side operand offers 144 choices.
    QCOMPARE(CommandChoices::params(make(2, {10, 203, 0, 20, 0, 3, 0}))[3].size(), 144);
    // The whole left text typed inside the brackets is accepted for a number.
    QCOMPARE(compile(2, {"2", "RANDOM VALUE BETWEEN 0 AND 7", "<", "3", "0", "3", "0"}).get_op_code(),
             (Bytes{2, 7, 1, 3, 0, 3, 0}));
    // A local variable's owner that is no target falls back to self.
    Bytes owner;
    // The owner slot "varH" is not a target, so compile logs a message and uses SELF, 200.
    const QString log = logged([&] { owner = compile(2, {"227", "varH", "<", "64", "0", "3", "0"}).get_op_code(); });
    QCOMPARE(owner, (Bytes{227, 200, 1, 64, 0, 3, 0}));
    QVERIFY(log.contains("Local var option varH not found in possible value list"));
}

void CommandAnalyserTest::if_unknown_subject()
{
    auto data = modified([](QJsonObject& ai) {
        QJsonArray subjects = ai["if_subject"].toArray();
        // Drops the entry at array index 99, so subject 99 has no description in this copy.
        subjects.removeAt(99);
        ai["if_subject"] = subjects;
    });
    std::optional<CommandAnalyser> command;
    const QString log = logged([&] { command.emplace(2, Bytes{99, 5, 0, 7, 0, 3, 0}, *data); });
    // An unknown subject renders as "UNKNOWN SUBJECT", with no left value shown and the right
    // value in brackets.
    QCOMPARE(command->get_text(false), QStringLiteral("If with Subject ID 99, UNKNOWN SUBJECT == [7]|Else jump 3 bytes"));
    // The left byte's list holds only that byte, labelled UNUSED.
    QCOMPARE(CommandChoices::params(*command)[1], (ParamChoiceList{{5, "UNUSED"}}));
    QVERIFY(log.contains("Unexpected subject id: 99"));
    QString raised;
    const QString compile_log = logged([&] {
        // Compiling the same subject fails as a conversion and logs its own message.
        raised = error_of([&] { CommandAnalyser::from_text(2, {"99", "5", "==", "7", "0", "3", "0"}, *data); });
    });
    QCOMPARE(raised, QStringLiteral("ParamConversionError"));
    QVERIFY(compile_log.contains("Unexpected subject ID: 99"));
}

void CommandAnalyserTest::if_generic_right_target_offers_its_own_list()
{
    // No shipped subject has a generic target on the right; a test table gives subject 7 one.
    auto data = modified([](QJsonObject& ai) {
        QJsonArray subjects = ai["if_subject"].toArray();
        QJsonObject subject = subjects[7].toObject();
        subject["param_right_type"] = "target_advanced_generic";
        subjects[7] = subject;
        ai["if_subject"] = subjects;
    });
    const CommandAnalyser command(2, {7, 4, 0, 201, 0, 3, 0}, *data);
    // Right byte 201 renders as ALLY TEAM under the edited subject.
    QCOMPARE(command.get_text_param()[3], QStringLiteral("ALLY TEAM"));
    QCOMPARE(CommandChoices::params(command)[3], AIOpcodeTable::for_game_data(*data)->target_advanced_generic.choices());
    QCOMPARE(compile(2, {"7", "4", "==", "ALLY TEAM", "0", "3", "0"}, data.get()).get_op_code(),
             (Bytes{7, 4, 0, 201, 0, 3, 0}));
}

void CommandAnalyserTest::if_compile_errors_data()
{
    QTest::addColumn<QStringList>("param_slots");
    QTest::addColumn<QString>("error");

    // Each row has one bad slot; every other slot is valid.
    QTest::newRow("specific left target") << QStringList{"0", "NOBODY", "==", "5", "0", "3", "0"}
                                          << "ParamTargetSpecificError";
    // Subject 1 rejects SELF on the left, and the error raised is the specific-target one.
    QTest::newRow("generic left target") << QStringList{"1", "SELF", "==", "5", "0", "3", "0"}
                                         << "ParamTargetSpecificError";
    QTest::newRow("comparator") << QStringList{"2", "2", "=<", "5", "0", "3", "0"} << "ComparatorError";
    QTest::newRow("status") << QStringList{"4", "SELF", "==", "Sleepy", "0", "3", "0"} << "ParamStatusAIError";
    QTest::newRow("specific right target") << QStringList{"9", "200", "==", "NOBODY", "0", "3", "0"}
                                           << "ParamTargetSpecificError";
    QTest::newRow("gender") << QStringList{"16", "200", "==", "OTHER", "0", "3", "0"} << "ParamConversionError";
    QTest::newRow("odin polarity") << QStringList{"18", "ENEMY TEAM", "==", "MAYBE", "0", "3", "0"}
                                   << "ParamConversionError";
    QTest::newRow("right number") << QStringList{"2", "2", "==", "many", "0", "3", "0"} << "ParamConversionError";
    // 65536 does not fit the 16-bit right operand.
    QTest::newRow("right beyond 16 bits") << QStringList{"2", "2", "==", "65536", "0", "3", "0"}
                                          << "ParamConversionError";
    QTest::newRow("left beyond a byte") << QStringList{"2", "300", "==", "1", "0", "3", "0"} << "ParamConversionError";
    QTest::newRow("subject") << QStringList{"varZ", "200", "==", "1", "0", "3", "0"} << "ParamConversionError";
    // A jump low byte of 256 does not fit a byte.
    QTest::newRow("jump byte") << QStringList{"2", "2", "==", "1", "0", "256", "0"} << "ParamConversionError";
}

void CommandAnalyserTest::if_compile_errors()
{
    QFETCH(QStringList, param_slots);
    QFETCH(QString, error);
    QString raised;
    logged([&] { raised = error_of([&] { compile(2, param_slots); }); });
    QCOMPARE(raised, error);
}

void CommandAnalyserTest::shared_attack_names_follow_the_if_context()
{
    // "Fire" is both a magic (id 1) and a special action (id 2): after a test of the Attack command
    // the name is the special action's, after a test of the Magic command the magic's.
    const QStringList param_slots{"10", "LAST ATTACK ID", "==", "Fire", "0", "3", "0"};
    CommandAnalyser special = compile(2, param_slots);
    // Before decoding, "Fire" compiles to the magic id, 1.
    QCOMPARE(special.get_op_code()[3], 1);
    // Decoding under special action moves the byte to 2, the special action's id.
    special.compute_op_data(CurrentIfType::SPECIAL_ACTION);
    QCOMPARE(special.get_op_code(), (Bytes{10, 4, 0, 2, 0, 3, 0}));
    QCOMPARE(special.get_text_param()[3], QStringLiteral("Fire"));
    // Once decoded, the bytes stand: a later context change shows them, it does not move them.
    special.compute_op_data(CurrentIfType::MAGIC);
    QCOMPARE(special.get_op_code()[3], 2);

    CommandAnalyser magic = compile(2, param_slots);
    magic.compute_op_data(CurrentIfType::MAGIC);
    // Under magic or no context the byte stays 1.
    QCOMPARE(magic.get_op_code()[3], 1);
    CommandAnalyser no_context = compile(2, param_slots);
    no_context.compute_op_data(CurrentIfType::NONE);
    QCOMPARE(no_context.get_op_code()[3], 1);
    // A G-force name always gives its id + 64.
    QCOMPARE(compile(2, {"10", "LAST ATTACK GF", "==", "Eden", "0", "3", "0"}).get_op_code()[3], 79);
}

void CommandAnalyserTest::table_follows_reloaded_data()
{
    // A local copy, so the edit never reaches m_data.
    GameData data(*m_data);
    const CommandAnalyser before(3, {1}, data);
    QCOMPARE(before.get_text(false), QStringLiteral("Prepare magic Fire"));
    QJsonObject magic = data.magic_data_json;
    QJsonArray names = magic["magic"].toArray();
    // Replaces the entry at index 1 with id 1 named Flame.
    names[1] = QJsonObject{{"id", 1}, {"name", "Flame"}};
    magic["magic"] = names;
    data.magic_data_json = magic;
    // A command built on the same store after the edit reads the new name.
    CommandAnalyser after(3, {1}, data);
    QCOMPARE(after.get_text(false), QStringLiteral("Prepare magic Flame"));
}

namespace {

// Everything a decoded command shows, as one text.
QString decoded_state(const CommandAnalyser& command)
{
    QStringList out;
    // Flags 0 to 15 cover all eight combinations of size, raw and for-code, once as plain text and
    // once as rich text with a fixed colour.
    for (int flags = 0; flags < 16; ++flags)
        out.append(flags & 8 ? CommandRichText::text(command, "#123456", flags & 1, flags & 2, flags & 4)
                             : command.get_text(flags & 1, flags & 2, flags & 4));
    out.append(command.get_text_param());
    for (const CommandAnalyser::AddedText& added : command.get_added_texts())
        out << QString::number(added.id) << added.text << QString::number(added.line_break_after);
    for (const ParamChoiceList& choices : CommandChoices::params(command)) {
        // The marker separates the lists, so two commands whose entries are split differently
        // still give different texts.
        out.append(QStringLiteral("choices"));
        for (const ParamChoice& choice : choices)
            out << QString::number(choice.id) << choice.data;
    }
    // Size, jump value, if context and op id count close the record.
    out << QString::number(command.get_size()) << QString::number(command.get_jump_value())
        << QString::number(static_cast<int>(command.get_current_if_type()))
        << QString::number(CommandChoices::op_ids(command.table()).size());
    return out.join(QLatin1Char('|'));
}

} // namespace

void CommandAnalyserTest::shared_context_decodes_like_single_commands_data()
{
    QTest::addColumn<bool>("with_monster");
    QTest::newRow("monster texts and abilities") << true;
    QTest::newRow("no monster data") << false;
}

void CommandAnalyserTest::shared_context_decodes_like_single_commands()
{
    // Every op code with a spread of byte values, decoded as one block with a shared context and
    // one command at a time: the same commands, the same log lines, the same errors.
    QFETCH(bool, with_monster);
    // Without monster data both sources are default-constructed and empty.
    const BattleTextSource texts = with_monster ? texts_source() : BattleTextSource();
    const InfoStatSource abilities = with_monster ? abilities_source() : InfoStatSource();
    const auto table = AIOpcodeTable::for_game_data(*m_data);
    QList<std::pair<int, Bytes>> block;
    // Every op entry is paired with 11 byte values, with all of a command's bytes set to the same
    // value; this reaches list ends such as 0, 253 and 255 and values the lists lack.
    for (const AIOpEntry& entry : table->op_entries())
        for (int value : {0, 1, 2, 3, 4, 5, 16, 200, 203, 253, 255})
            block.append({entry.op_code, Bytes(entry.size, value)});

    auto decode_block = [&](CommandDecodingContext* context) {
        QStringList states;
        CurrentIfType if_context = CurrentIfType::NONE;
        for (int i = 0; i < block.size(); ++i) {
            // A decoding error is recorded as its kind and message, so failures must match as
            // well; the context then stays as it was for the next command.
            try {
                // The block index i is passed in both forms as the command's position.
                const CommandAnalyser command = context
                                                    ? CommandAnalyser(block[i].first, block[i].second, *context, i, if_context)
                                                    : CommandAnalyser(block[i].first, block[i].second, *m_data, texts, abilities, i, if_context);
                // The next command decodes in the context this one leaves.
                if_context = command.get_current_if_type();
                states.append(decoded_state(command));
            } catch (const QuillaneError& error) {
                states.append(error.kind() + QLatin1Char(':') + error.message());
            }
        }
        return states;
    };
    QStringList alone;
    // The block is decoded once command by command and once through a shared context, with the
    // logs captured separately.
    const QString alone_log = logged([&] { alone = decode_block(nullptr); });
    CommandDecodingContext context(*m_data, texts, abilities);
    QStringList shared;
    const QString shared_log = logged([&] { shared = decode_block(&context); });
    QCOMPARE(shared.size(), alone.size());
    for (int i = 0; i < alone.size(); ++i)
        QCOMPARE(shared[i], alone[i]);
    // The logs must be identical: the shared context must not drop or add any message.
    QCOMPARE(shared_log, alone_log);
    // Only without monster data are missing abilities logged.
    QCOMPARE(alone_log.contains("No ability low found"), !with_monster);
    QVERIFY(alone.join('\n').contains(with_monster ? "Low - Fire | Med - Phoenix Down" : "Low - None | Med - None"));
}

void CommandAnalyserTest::shared_context_names_an_unknown_ability_by_number()
{
    MonsterAbilityLists lists = sample_abilities();
    lists.abilities_med[0] = AbilityEntry{4, 0, 900};
    // A shared context with no battle texts, whose ability source reads lists by reference.
    CommandDecodingContext context(*m_data, {}, [&lists] { return lists; });
    // Decoding twice through the same context names the unknown item by number each time.
    for (int i = 0; i < 2; ++i)
        QVERIFY(CommandAnalyser(12, {0}, context).get_text(false).contains("Med - UNKNOWN ITEM 900 |"));
    // Other commands of the block are unaffected.
    QCOMPARE(CommandAnalyser(3, {1}, context).get_text(false), QStringLiteral("Prepare magic Fire"));
}

// Test main without a GUI application; the moc include is needed because the Q_OBJECT class is
// defined in this file.
QTEST_GUILESS_MAIN(CommandAnalyserTest)
#include "commandanalyser_test.moc"
