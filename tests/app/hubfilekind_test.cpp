/*
 * Tests how hub_file_kind classifies a file from its name, its first HUB_FILE_HEAD_SIZE bytes and
 * its size, and which editor indexes hub_editors_for offers for each kind and name.
 * kind_and_editors runs every row twice, once on bytes in memory and once through the path
 * overload on a file written to a temporary folder, so the two must agree. Monster detection is
 * checked from both sides: a monster-pattern name is accepted with any bytes, other names only
 * when the header's offsets fit the file size.
 */
#include "hubfilekind.h"

#include "bytesio.h"
#include "monsterfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A monster file header: the section count, the offsets and the end offset, then `size` bytes in all.
QByteArray monster_header(const QList<quint32>& offsets, qsizetype size)
{
    QByteArray bytes;
    // The count is one less than the offsets given, as the last offset is the end; for {16, 396,
    // 460} the count is 2, then three offsets, 16 bytes in all, which is also where the first
    // section starts.
    bytesio::append_le(bytes, static_cast<quint64>(offsets.size() - 1), 4);
    for (quint32 offset : offsets)
        bytesio::append_le(bytes, offset, 4);
    // Padded with zeros up to size, or left as is when the header alone is longer.
    bytes.resize(std::max(size, bytes.size()), '\0');
    return bytes;
}

} // namespace

class HubFileKindTest : public QObject {
    Q_OBJECT
private slots:
    void kind_and_editors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("editors");
        const QByteArray monster = testsupport::MonsterFixture::sample().build();
        // An MZ signature followed by zeros, 64 bytes in all.
        const QByteArray exe = QByteArray("MZ\x90\x00", 4) + QByteArray(60, '\0');
        // All 0xff bytes: read as a section count, this is far too large, which the huge section
        // count row relies on.
        const QByteArray garbage(100, '\xff');
        // The trigger entity: two sections, offsets 16 and 396, end 460.
        const QByteArray trigger = monster_header({16, 396, 460}, 460);

        // A monster-pattern name adds editor 2, which the same bytes under another name do not
        // get.
        QTest::newRow("monster file") << "c0m012.dat" << monster << int(HubFileKind::MONSTER) << QList<int>{0, 5, 2, 1};
        QTest::newRow("monster name, any bytes") << "C0M200.DAT" << garbage << int(HubFileKind::MONSTER)
                                                 << QList<int>{0, 5, 2, 1};
        QTest::newRow("monster under another name") << "boss.dat" << monster << int(HubFileKind::MONSTER)
                                                    << QList<int>{0, 5, 1};
        QTest::newRow("trigger entity layout") << "trigger.bin" << trigger << int(HubFileKind::MONSTER)
                                               << QList<int>{0, 5, 1};
        // End offset 461 against 460 bytes is one past the end, enough to refuse.
        QTest::newRow("end offset past the file") << "broken.bin" << monster_header({16, 396, 461}, 460)
                                                  << int(HubFileKind::UNKNOWN) << QList<int>{};
        // An offset lower than the one before it is refused.
        QTest::newRow("offsets going back") << "broken.bin" << monster_header({16, 15, 460}, 460)
                                            << int(HubFileKind::UNKNOWN) << QList<int>{};
        QTest::newRow("huge section count") << "broken.bin" << garbage << int(HubFileKind::UNKNOWN) << QList<int>{};
        QTest::newRow("card names") << "off_cards_names_en.dat" << garbage << int(HubFileKind::CARD_NAMES)
                                    << QList<int>{2};
        // Any other .dat name falls to card names, even with no bytes at all.
        QTest::newRow("other .dat is card names to the translator") << "names.dat" << QByteArray()
                                                                    << int(HubFileKind::CARD_NAMES) << QList<int>{2};
        QTest::newRow("kernel") << "KERNEL.BIN" << garbage << int(HubFileKind::KERNEL) << QList<int>{2};
        QTest::newRow("namedic") << "namedic.bin" << garbage << int(HubFileKind::NAMEDIC) << QList<int>{2};
        QTest::newRow("menu archive") << "mngrp.bin" << garbage << int(HubFileKind::MENU_ARCHIVE) << QList<int>{2};
        // The header file alone has no editor; its refusal points to mngrp.bin.
        QTest::newRow("menu header alone") << "mngrphd.bin" << garbage << int(HubFileKind::MENU_HEADER) << QList<int>{};
        // An executable named like the game's also gets editor 2; the same bytes under another
        // name only 4 and 6.
        QTest::newRow("executable") << "FF8_EN.exe" << exe << int(HubFileKind::EXECUTABLE) << QList<int>{2, 4, 6};
        QTest::newRow("executable under another name") << "ff8.bak" << exe << int(HubFileKind::EXECUTABLE)
                                                       << QList<int>{4, 6};
        QTest::newRow("field archive") << "field.fs" << garbage << int(HubFileKind::FIELD_ARCHIVE) << QList<int>{2};
        QTest::newRow("field texts") << "bccent12.msd" << garbage << int(HubFileKind::FIELD_TEXTS) << QList<int>{2};
        QTest::newRow("world archive") << "world.fs" << garbage << int(HubFileKind::WORLD_ARCHIVE) << QList<int>{2};
        QTest::newRow("shop") << "shop.bin" << garbage << int(HubFileKind::SHOP) << QList<int>{3};
        QTest::newRow("workbook") << "monsters.XLSX" << garbage << int(HubFileKind::WORKBOOK) << QList<int>{1};
        QTest::newRow("text file") << "notes.txt" << QByteArray("hello") << int(HubFileKind::UNKNOWN) << QList<int>{};
        QTest::newRow("empty file") << "empty" << QByteArray() << int(HubFileKind::UNKNOWN) << QList<int>{};
    }
    void kind_and_editors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(QList<int>, editors);
        // Only the head is passed, with the full size given apart, as a caller that reads just the
        // start of a large file would.
        const HubFileKind found = hub_file_kind(name, content.left(HUB_FILE_HEAD_SIZE), content.size());
        QCOMPARE(int(found), kind);
        QCOMPARE(hub_editors_for(found, name), editors);

        // The same from the file on disk.
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(testsupport::write_file(path, content));
        // The path overload must reach the same kind from the file on disk.
        QCOMPARE(int(hub_file_kind(path)), kind);
    }

    void refusals_name_the_file()
    {
        QVERIFY(hub_refusal(HubFileKind::MENU_HEADER, QStringLiteral("mngrphd.bin")).contains(QStringLiteral("open mngrp.bin")));
        QVERIFY(hub_refusal(HubFileKind::UNKNOWN, QStringLiteral("notes.txt")).startsWith(QStringLiteral("No editor of Kelvorn opens notes.txt")));
        // A file that does not exist reads as UNKNOWN instead of failing.
        QCOMPARE(int(hub_file_kind(QStringLiteral("/no/such/file.dat"))), int(HubFileKind::UNKNOWN));
    }
};

QTEST_MAIN(HubFileKindTest)
#include "hubfilekind_test.moc"
