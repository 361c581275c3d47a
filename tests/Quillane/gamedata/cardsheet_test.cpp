// Card pictures from sheets shared by every store: the same tiles as cutting the decoded sheet,
// one decoded sheet per file for the whole process, and the failures of missing or broken sheets.
#include "cardsheet.h"
#include "gamedata.h"
#include "outputcapture.h"
#include "quillaneerrors.h"
#include "quillanefolder.h"
#include "testsupport.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>

using namespace testsupport;

namespace {

QString image_path(const QuillaneFolder& folder, const QString& sheet)
{
    return folder.file(QStringLiteral("Resources/image/") + sheet);
}

// An RGBA sheet of `columns` x `rows` tiles plus half a column, every pixel different, so that a
// tile cut at the wrong place or size shows; the entries past it cross or miss the sheet's edge.
void write_rgba_sheet(const QString& path, int tile, int columns, int rows)
{
    QImage image(columns * tile + tile / 2, rows * tile, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x & 0xFF, y & 0xFF, (x >> 8) * 16 + (y >> 8), 0x80 + (x + y) % 0x7F));
    QFile::remove(path);
    QVERIFY(QImageWriter(path, "png").write(image));
}

const CardTiles& tiles_of(const GameData& data, const QString& sheet)
{
    const CardImages& images = data.card_images;
    return sheet == QLatin1String("text_0.png")        ? images.card_type_img
           : sheet == QLatin1String("cards_00.png")    ? images.card_info_img
           : sheet.contains(QLatin1String("remaster")) ? images.card_info_img_remaster
                                                       : images.card_info_img_sundrel;
}

} // namespace

class CardSheetTest : public QObject {
    Q_OBJECT

private slots:
    void tiles_match_the_cut_sheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("tile");
        QTest::addColumn<bool>("rgba");
        const struct {
            const char* sheet;
            const char* member;
            int tile;
        } sheets[] = {
            {"text_0.png", "card_type", 128}, {"cards_00.png", "card_info", 64}, {"cards_00_remaster.png", "card_info", 256}, {"cards_00_sundrel.png", "card_info", 256}};
        for (const auto& s : sheets) {
            QTest::addRow("%s shipped", s.sheet) << QString::fromLatin1(s.sheet) << QString::fromLatin1(s.member) << s.tile << false;
            QTest::addRow("%s rgba", s.sheet) << QString::fromLatin1(s.sheet) << QString::fromLatin1(s.member) << s.tile << true;
        }
    }

    // Each entry's picture is the tile at img_x, img_y of its set's size, exactly as cutting the
    // whole decoded sheet gives it (also across and past the sheet's edge); painting on a picture
    // leaves the shared sheet as it was.
    void tiles_match_the_cut_sheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, member);
        QFETCH(int, tile);
        QFETCH(bool, rgba);
        QuillaneFolder folder;
        QVERIFY(folder.isValid());
        if (rgba)
            write_rgba_sheet(image_path(folder, sheet), tile, 3, 2);
        GameData data(folder.path());
        data.load_card_data();
        const QImage whole(image_path(folder, sheet));
        const QJsonArray entries = data.card_data_json->value(member).toArray();
        const CardTiles& tiles = tiles_of(data, sheet);
        QCOMPARE(tiles.size(), entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QJsonObject entry = entries[i].toObject();
            const QImage expected = whole.copy(entry.value(QLatin1String("img_x")).toInt() * tile,
                                               entry.value(QLatin1String("img_y")).toInt() * tile, tile, tile);
            QVERIFY2(tiles.value(i) == expected, qPrintable(QStringLiteral("entry %1").arg(i)));
        }
        QImage painted = tiles.value(0);
        painted.fill(Qt::red);
        QVERIFY(tiles.value(0) != painted);
        QVERIFY(tiles.value(entries.size()).isNull());
        QVERIFY(tiles.value(-1).isNull());
    }

    // Stores share one sheet per file, decoded on the first picture only; a file replaced on disk
    // is read afresh by the next load.
    void stores_share_one_decoded_sheet()
    {
        QuillaneFolder folder;
        QVERIFY(folder.isValid());
        GameData first(folder.path());
        first.load_card_data();
        const CardSheet* sheet = first.card_images.card_info_img_remaster.sheet();
        QVERIFY(sheet);
        QVERIFY(!sheet->is_decoded());
        QVERIFY(!first.card_images.card_info_img.sheet()->is_decoded());

        GameData second(folder.path());
        second.load_card_data();
        QCOMPARE(second.card_images.card_info_img_remaster.sheet(), sheet);
        QVERIFY(!second.card_images.card_info_img_remaster.value(1).isNull());
        QVERIFY(sheet->is_decoded());
        first.load_card_data(); // a reload keeps the decoded sheet
        QCOMPARE(first.card_images.card_info_img_remaster.sheet(), sheet);
        QVERIFY(first.card_images.card_info_img_remaster.sheet()->is_decoded());
        QVERIFY(!first.card_images.card_info_img_sundrel.sheet()->is_decoded());

        write_rgba_sheet(image_path(folder, QStringLiteral("cards_00_remaster.png")), 256, 2, 1);
        first.load_card_data();
        QVERIFY(first.card_images.card_info_img_remaster.sheet() != sheet);
        QCOMPARE(first.card_images.card_info_img_remaster.value(0).pixel(1, 2), qRgba(1, 2, 0, 0x83));
        QCOMPARE(second.card_images.card_info_img_remaster.sheet(), sheet);
    }

    void broken_sheet_fails_the_load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("FileNotFoundError");
        QTest::newRow("not an image") << QByteArray("not a picture at all") << QStringLiteral("ValueError");
        QTest::newRow("empty file") << QByteArray("") << QStringLiteral("ValueError");
    }

    // As the sheets were decoded when loading: the loader fails and the store keeps no card data.
    void broken_sheet_fails_the_load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QuillaneFolder folder;
        QVERIFY(folder.isValid());
        const QString path = image_path(folder, QStringLiteral("cards_00_sundrel.png"));
        QVERIFY(QFile::remove(path));
        if (!bytes.isNull())
            QVERIFY(write_file(path, bytes));
        GameData data(folder.path());
        try {
            data.load_card_data();
            QFAIL("the load should fail");
        } catch (const QuillaneError& error) {
            QCOMPARE(error.kind(), kind);
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        QVERIFY(!data.card_data_json);
        QCOMPARE(data.card_images.card_info_img.size(), 0);
    }

    // A sheet whose header reads but whose pixels don't is only found out on the first picture:
    // the editors go on without pictures of that set, and the log says why once.
    void undecodable_pixels_give_no_pictures()
    {
        QuillaneFolder folder;
        QVERIFY(folder.isValid());
        const QString path = image_path(folder, QStringLiteral("cards_00_remaster.png"));
        const QByteArray whole = read_file(path);
        QVERIFY(whole.size() > 200);
        QVERIFY(write_file(path, whole.left(200)));
        GameData data(folder.path());
        data.load_card_data();
        OutputCapture log;
        QVERIFY(data.card_images.card_info_img_remaster.value(0).isNull());
        QVERIFY(data.card_images.card_info_img_remaster.value(1).isNull());
        QVERIFY(!data.card_images.card_info_img.value(0).isNull());
        QCOMPARE(log.text(), QStringLiteral("Cannot read image '%1'\n").arg(path));
        QVERIFY2(data.card_images.card_info_img_remaster.sheet()->decode_error().startsWith(
                     QStringLiteral("Cannot read image '%1'").arg(path)),
                 qPrintable(data.card_images.card_info_img_remaster.sheet()->decode_error()));
        QVERIFY(data.card_images.card_info_img.sheet()->decode_error().isEmpty());
    }

    // Qt's default allocation limit (128 MB) refuses sheets that users' remastered art reaches;
    // the sheets are decoded with a higher limit, and the process's own limit is left as it was.
    // A 1 MB limit stands in for the default so the test sheet can stay small.
    void sheet_past_the_default_allocation_limit_decodes()
    {
        QuillaneFolder folder;
        QVERIFY(folder.isValid());
        write_rgba_sheet(image_path(folder, QStringLiteral("cards_00_remaster.png")), 256, 3, 2); // 3 MB decoded
        const int previous = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(1);
        GameData data(folder.path());
        data.load_card_data();
        const QImage tile = data.card_images.card_info_img_remaster.value(0);
        QCOMPARE(QImageReader::allocationLimit(), 1);
        QImageReader::setAllocationLimit(previous);
        QVERIFY(!tile.isNull());
        QVERIFY(data.card_images.card_info_img_remaster.sheet()->decode_error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(CardSheetTest)
#include "cardsheet_test.moc"
