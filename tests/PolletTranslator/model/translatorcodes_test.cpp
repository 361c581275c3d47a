/*
 * Checks how the control codes of a translated text are compared with those of its reference.
 * Plain letters, line breaks, page breaks and packed letter pairs are not counted as codes. Any
 * other difference is reported as codes missing, codes extra, both, or codes in another order,
 * together with a readable reason. It also checks reading codes straight from stored bytes, where
 * the size of the cursor stop code and whether the first byte is a raw SeeD answer both change
 * what is read.
 */
#include "translatorcodes.h"
#include "translatortestutil.h"

#include <QtTest>

using namespace translatortest;
using Result = TranslatorCodeComparison::Result;
// QTest::addColumn<Result> needs Result registered as a metatype.
Q_DECLARE_METATYPE(Result)

namespace {

// Builds an FF8Text from the encoding that zt makes of the text, so both sides are compared as
// stored codes.
FF8Text text_of(const QString& text)
{
    return FF8Text(game_data(), 0, zt(text), 0);
}

} // namespace

class TranslatorCodesTest : public QObject {
    Q_OBJECT

private slots:
    void compares_codes_data();
    void compares_codes();
    void reads_codes_as_stored_data();
    void reads_codes_as_stored();
};

void TranslatorCodesTest::compares_codes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("reason");
    QTest::newRow("equal, words differ") << "{Squall}, salut {Red}x{White}"
                                         << "{Squall}, hi {Red}x{White}" << Result::EQUAL << "";
    QTest::newRow("no codes") << "Feu"
                              << "Fire" << Result::EQUAL << "";
    // In the C++ source, \\n is a backslash and n, the text's own line break, which the comparison
    // ignores.
    QTest::newRow("line breaks re-broken") << "a\\nb {Var05}\\nc"
                                           << "ab {Var05} c" << Result::EQUAL << "";
    QTest::newRow("new page added") << "a{NewPage}b{Yellow}"
                                    << "ab{Yellow}" << Result::EQUAL << "";
    // Packed pair codes such as {in} count as their letters.
    QTest::newRow("packed pair is a letter pair") << "{in}{e }"
                                                  << "ine " << Result::EQUAL << "";
    QTest::newRow("name missing") << "Salut"
                                  << "{Squall}, hi" << Result::MISSING << "{Squall} missing";
    QTest::newRow("variable extra") << "{Var01} Gil"
                                    << "Gil" << Result::EXTRA << "{Var01} extra";
    QTest::newRow("colour swapped") << "{Red}Feu"
                                    << "{Blue}Fire" << Result::MISSING_AND_EXTRA << "{Blue} missing, {Red} extra";
    QTest::newRow("pause length changed") << "{Wait010}"
                                          << "{Wait020}" << Result::MISSING_AND_EXTRA
                                          << "{Wait020} missing, {Wait010} extra";
    QTest::newRow("one of two missing") << "{Red}x"
                                        << "{Red}a{Red}b" << Result::MISSING << "{Red} missing";
    QTest::newRow("both of two missing") << "x"
                                         << "{Red}a{Red}b{Squall}" << Result::MISSING
                                         << "2 \u00d7 {Red}, {Squall} missing";
    QTest::newRow("reordered") << "{Red}{Squall}"
                               << "{Squall}{Red}" << Result::REORDERED
                               << "codes reordered: {Red} {Squall}, the reference {Squall} {Red}";
    QTest::newRow("reordered in the middle") << "{Zell}{Blue}{Red}{White}"
                                             << "{Zell}{Red}{Blue}{White}" << Result::REORDERED
                                             << "codes reordered: {Blue} {Red}, the reference {Red} {Blue}";
    QTest::newRow("icon and cursor stop") << "{Cursor_location_id:0x20}Oui"
                                          << "{Cursor_location_id:0x20}Yes{Cross}"
                                          << Result::MISSING << "{Cross} missing";
    QTest::newRow("unknown code") << "a"
                                  << "{x1001}a" << Result::MISSING << "{x1001} missing";
}

void TranslatorCodesTest::compares_codes()
{
    QFETCH(QString, text);
    QFETCH(QString, reference);
    QFETCH(Result, result);
    QFETCH(QString, reason);
    const TranslatorCodeComparison comparison = translator_compare_codes(text_of(text), text_of(reference));
    QCOMPARE(comparison.reason, reason);
    QCOMPARE(comparison.result, result);
    // differs() is true exactly when the result is not EQUAL.
    QCOMPARE(comparison.differs(), result != Result::EQUAL);
}

void TranslatorCodesTest::reads_codes_as_stored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cursor_size");
    QTest::addColumn<bool>("first_hex_literal");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("codes in order, layout left out") << testsupport::hex("0330 02 0622 01 41 0928 00 0340") << 2 << false
                                                     << QStringList{"{Squall}", "{Yellow}", "{Wait008}"};
    // Nothing after the terminator is read.
    QTest::newRow("stops at the terminator") << testsupport::hex("41 00 0330") << 2 << false << QStringList{};
    // The same leading bytes are read as a three-byte or a two-byte stop, depending on
    // cursor_size.
    QTest::newRow("3-byte cursor stop") << testsupport::hex("0b2021 41 00") << 3 << false
                                        << QStringList{"{Cursor_location_id:0x2021}"};
    QTest::newRow("2-byte cursor stop") << testsupport::hex("0b2021 00") << 2 << false
                                        << QStringList{"{Cursor_location_id:0x20}"};
    // When first_hex_literal is set the first byte is the raw answer, so it does not start a code.
    QTest::newRow("SeeD answer byte is not a code") << testsupport::hex("03 3041 00") << 2 << true << QStringList{};
    // A code whose parameter is cut off by the end of the bytes is named as its raw byte.
    QTest::newRow("parameter missing at the end") << testsupport::hex("41 06") << 2 << false << QStringList{"{x06}"};
}

void TranslatorCodesTest::reads_codes_as_stored()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cursor_size);
    QFETCH(bool, first_hex_literal);
    QFETCH(QStringList, names);
    QStringList read;
    for (const TranslatorControlCode& code : translator_control_codes(bytes, cursor_size, first_hex_literal))
        read.append(translator_control_code_name(game_data(), code));
    QCOMPARE(read, names);
}

QTEST_GUILESS_MAIN(TranslatorCodesTest)
#include "translatorcodes_test.moc"
