/*
 * Tests RemasterDatManager on remastered card name .dat files in two layouts. CARD_NAME is a
 * 2-byte count, one 2-byte offset per entry (0 for an entry without text), then zero-terminated
 * texts. CARD_NAME2 is a single 2-byte offset (0 for none) followed by its text. The helpers zt,
 * le16 and card_names_file build these bytes. The tests check the type picked from a file name,
 * byte-for-byte write-back of unedited files with trailing bytes, offsets that move after an edit,
 * and ValueError messages for bad files, which leave the data loaded before in place.
 */
#include "outputcapture.h"
#include "quillaneerrors.h"
#include "remasterdatmanager.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Default-constructed and never loaded; the tests only use it to encode text.
const GameData& game_data()
{
    static const GameData store;
    return store;
}

// The encoded text plus the zero byte that ends each text in these files.
QByteArray zt(const QString& text)
{
    return game_data().translate_str_to_hex(text) + QByteArray(1, '\0');
}

// Keeps the low 16 bits, low byte first: 0x400 gives 00 04. Any higher bits are dropped.
QByteArray le16(qint64 value)
{
    QByteArray out(2, '\0');
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>((value >> 8) & 0xFF);
    return out;
}

// The first layout: count, offsets from the start of the file (0 for the entries listed in
// `no_text`), then the pieces back to back.
QByteArray card_names_file(const QList<QByteArray>& pieces, int nb_entries, const QList<int>& no_text = {})
{
    // The first text starts right after the count and the table. With 3 entries, start = 2 + 6 =
    // 8, so entry 0 holds 8 and entry 1 holds 8 plus the size of piece 0.
    QByteArray table = le16(nb_entries), block;
    const qint64 start = 2 + 2 * nb_entries;
    int piece = 0;
    for (int entry = 0; entry < nb_entries; ++entry) {
        // Entries listed in no_text take no piece, so pieces are used in order only by entries
        // that have text.
        if (no_text.contains(entry)) {
            table += le16(0);
            continue;
        }
        table += le16(start + block.size());
        // pieces.value gives an empty array once the pieces run out, so an entry past the last
        // piece points at the end of the block.
        block += pieces.value(piece++);
    }
    return table + block;
}

QStringList texts_of(const RemasterDatManager& manager)
{
    QStringList out;
    for (const auto& text : manager.get_text_section()->get_text_list())
        out.append(text->get_str());
    return out;
}

} // namespace

class RemasterDatManagerTest : public QObject {
    Q_OBJECT

private slots:
    void type_from_file_name_data();
    void type_from_file_name();
    void unedited_file_is_written_back_byte_for_byte_data();
    void unedited_file_is_written_back_byte_for_byte();
    void edit_moves_the_later_offsets();
    void bad_file_is_refused_data();
    void bad_file_is_refused();
};

void RemasterDatManagerTest::type_from_file_name_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<RemasterCardType>("type");
    QTest::addColumn<bool>("logged");
    // The folder part is ignored; only the file name decides the type.
    QTest::newRow("names") << "/game/off_cards_names_fr.dat" << RemasterCardType::CARD_NAME << false;
    QTest::newRow("second layout") << "off_cards_names2_en.dat" << RemasterCardType::CARD_NAME2 << false;
    // An unknown name falls back to CARD_NAME and logs it, which the test reads from the captured
    // output.
    QTest::newRow("other file") << "cards.dat" << RemasterCardType::CARD_NAME << true;
}

void RemasterDatManagerTest::type_from_file_name()
{
    QFETCH(QString, name);
    QFETCH(RemasterCardType, type);
    QFETCH(bool, logged);
    OutputCapture log;
    QCOMPARE(RemasterDatManager::remaster_type_from_file_name(name), type);
    QCOMPARE(log.text().contains("Unexpected file name: cards.dat"), logged);
}

void RemasterDatManagerTest::unedited_file_is_written_back_byte_for_byte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RemasterCardType>("type");
    QTest::addColumn<QStringList>("texts");
    const QList<QByteArray> names{zt("Geezard"), zt("Funguar"), zt("Bite Bug")};
    QTest::newRow("names back to back") << card_names_file(names, 3) << RemasterCardType::CARD_NAME
                                        << QStringList{"Geezard", "Funguar", "Bite Bug"};
    // Entry 1 holds offset 0 and yields no text, so four entries still show three texts.
    QTest::newRow("entry without text") << card_names_file(names, 4, {1}) << RemasterCardType::CARD_NAME
                                        << QStringList{"Geezard", "Funguar", "Bite Bug"};
    // Two characters plus the terminator make the text part odd in length.
    QTest::newRow("odd length") << card_names_file({zt("ab")}, 1) << RemasterCardType::CARD_NAME
                                << QStringList{"ab"};
    QTest::newRow("bytes after the last text") << card_names_file(names, 3) + QByteArray("\x01\x02\xFF", 3)
                                               << RemasterCardType::CARD_NAME
                                               << QStringList{"Geezard", "Funguar", "Bite Bug"};
    // zt("") is a lone zero byte: an empty last text, followed by two more bytes that must survive
    // the save.
    QTest::newRow("bytes after an empty last text") << card_names_file({zt("ab"), zt("")}, 2) + QByteArray("\0\x07", 2)
                                                    << RemasterCardType::CARD_NAME << QStringList{"ab", ""};
    QTest::newRow("second layout") << le16(2) + zt("Quistis") << RemasterCardType::CARD_NAME2
                                   << QStringList{"Quistis"};
    // Only the text at the one offset is read; "Seifer" is kept as trailing bytes.
    QTest::newRow("second layout, more after its text") << le16(2) + zt("Quistis") + zt("Seifer")
                                                        << RemasterCardType::CARD_NAME2 << QStringList{"Quistis"};
    // Offset 0 means no text, and the two bytes after it are still written back.
    QTest::newRow("second layout, no text") << le16(0) + QByteArray("\x10\x20", 2) << RemasterCardType::CARD_NAME2
                                            << QStringList{};
}

void RemasterDatManagerTest::unedited_file_is_written_back_byte_for_byte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(RemasterCardType, type);
    QFETCH(QStringList, texts);
    QTemporaryDir folder;
    const QString path = folder.filePath("off_cards_names.dat");
    QVERIFY(testsupport::write_file(path, bytes));
    RemasterDatManager manager(game_data());
    manager.load_file(path, type);
    QCOMPARE(texts_of(manager), texts);
    // The section takes its name from the file name of the path.
    QCOMPARE(manager.get_section()->get_name(), QStringLiteral("off_cards_names.dat"));
    QCOMPARE(manager.get_text_section()->get_id(), 0);
    manager.save_file(path);
    QCOMPARE(testsupport::read_file(path), bytes);
}

void RemasterDatManagerTest::edit_moves_the_later_offsets()
{
    RemasterDatManager manager(game_data());
    manager.load_data(card_names_file({zt("Geezard"), zt("Funguar"), zt("Bite Bug")}, 4, {1}),
                      RemasterCardType::CARD_NAME, "off_cards_names.dat");
    manager.get_text_section()->get_text_list()[0]->set_str(QStringLiteral("Gz"));
    // The later offsets are recomputed for the shorter text, while entry 1 stays 0.
    QCOMPARE(manager.produce_data(), card_names_file({zt("Gz"), zt("Funguar"), zt("Bite Bug")}, 4, {1}));

    manager.load_data(le16(2) + zt("Quistis") + zt("Seifer"), RemasterCardType::CARD_NAME2, "off_cards_names2.dat");
    manager.get_text_section()->get_text_list()[0]->set_str(QStringLiteral("Instructor Trepe"));
    // The bytes after the text follow the longer text unchanged.
    QCOMPARE(manager.produce_data(), le16(2) + zt("Instructor Trepe") + zt("Seifer"));
}

void RemasterDatManagerTest::bad_file_is_refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RemasterCardType>("type");
    QTest::addColumn<QString>("message");
    const QByteArray names = card_names_file({zt("Geezard"), zt("Funguar")}, 2);
    // One byte cannot even hold the 2-byte count.
    QTest::newRow("one byte") << QByteArray(1, '\x02') << RemasterCardType::CARD_NAME << "too short (1 bytes)";
    // A count of 3 needs a table ending at byte 8, but the data is only 5 bytes long.
    QTest::newRow("ends inside its table") << le16(3) + le16(8) + QByteArray(1, '\x0A') << RemasterCardType::CARD_NAME
                                           << "the data ends inside the table";
    // Bytes 4–5 are entry 1's offset; it is replaced by 0x400, past the end of the file.
    QTest::newRow("offset past the end") << names.left(4) + le16(0x400) + names.mid(6) << RemasterCardType::CARD_NAME
                                         << "entry 1 holds offset 0x400";
    // With two entries the table spans bytes 2 to 5, so offset 2 points inside it.
    QTest::newRow("offset into its own table") << names.left(2) + le16(2) + names.mid(4)
                                               << RemasterCardType::CARD_NAME << "entry 0 holds offset 0x2";
    // The two offsets are swapped, so entry 0 points after entry 1.
    QTest::newRow("texts out of order") << names.left(2) + names.mid(4, 2) + names.mid(2, 2) + names.mid(6)
                                        << RemasterCardType::CARD_NAME << "texts out of order";
    // 0x9 lies beyond the 5 bytes of this file: 2 for the offset and 3 for "ab" with its
    // terminator.
    QTest::newRow("second layout past the end") << le16(9) + zt("ab") << RemasterCardType::CARD_NAME2
                                                << "entry 0 holds offset 0x9";
}

void RemasterDatManagerTest::bad_file_is_refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(RemasterCardType, type);
    QFETCH(QString, message);
    RemasterDatManager manager(game_data());
    // A good file is loaded first, so the test can show a refused load keeps it.
    const QByteArray good = card_names_file({zt("Squall")}, 1);
    manager.load_data(good, RemasterCardType::CARD_NAME, "off_cards_names.dat");
    try {
        manager.load_data(bytes, type, "off_cards_names.dat");
        QFAIL("the file was accepted");
    } catch (const ValueError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // Both the texts and the produced bytes are those of the earlier good file.
    QCOMPARE(texts_of(manager), QStringList{"Squall"});
    QCOMPARE(manager.produce_data(), good);
}

QTEST_GUILESS_MAIN(RemasterDatManagerTest)
#include "remasterdatmanager_test.moc"
