// kelvorn-cli: the shop group on synthetic shop files.
#include "clirunner.h"
#include "shopfixture.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using shopfixture::entry_pos;
using shopfixture::shop_file;
using testsupport::read_file;
using testsupport::write_file;

// Runs shop dump and shop apply on files built by shop_file. dump prints JSON, and apply reads
// that JSON back into the binary file in place, so tests check the exact bytes of the file after
// apply.
class ShopCommandsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Returns the parsed JSON array even when dump fails, after logging stderr. A failed dump
    // gives an empty array, so the callers' size checks then fail.
    QJsonArray dump(const QString& file)
    {
        const CliResult result = run_cli({QStringLiteral("shop"), QStringLiteral("dump"), file});
        if (result.status != 0)
            qWarning() << result.err;
        return QJsonDocument::fromJson(result.out.toUtf8()).array();
    }

private slots:
    void dump_lists_the_shops()
    {
        // Per the expected items, an id byte of 0x01 with 0x00 after it dumps as Potion with rare
        // true, and 0xF0 with 0x07 dumps as id 240 with rare false.
        QVERIFY(write_file(path("dump.bin"), shop_file({{0, 0, 0x01, 0x00}, {0, 1, 0xF0, 0x07}})));
        const CliResult result = run_cli({QStringLiteral("shop"), QStringLiteral("dump"), path("dump.bin")});
        QCOMPARE(result.status, 0);
        // The JSON is indented, and each shop object begins with its index and then its name.
        QVERIFY(result.out.startsWith(QStringLiteral("[\n  {\n    \"index\": 0,\n    \"name\": \"Timber Pet Shop\",\n")));
        const QJsonArray shops = QJsonDocument::fromJson(result.out.toUtf8()).array();
        // Twenty shops of 16 items each are printed whatever entries the file was built with.
        QCOMPARE(shops.size(), 20);
        QCOMPARE(shops[4].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Deling Shop"));
        const QJsonArray items = shops[0].toObject()[QStringLiteral("items")].toArray();
        QCOMPARE(items.size(), 16);
        QCOMPARE(items[0].toObject(), (QJsonObject{{"id", 1}, {"name", "Potion"}, {"rare", true}}));
        // An id with no known name is shown as "<id>:UNKNOWN".
        QCOMPARE(items[1].toObject(), (QJsonObject{{"id", 240}, {"name", "240:UNKNOWN"}, {"rare", false}}));
    }

    void dump_applied_back_changes_no_byte()
    {
        // Trailing bytes after the shop table and unusual flag bytes (0xFF, 0x80) must survive a
        // dump followed by an apply without change.
        const QByteArray original = shop_file({{2, 3, 0xFF, 0x07}, {19, 15, 0x00, 0x80}}, "tail bytes");
        QVERIFY(write_file(path("round.bin"), original));
        const CliResult dumped = run_cli({QStringLiteral("shop"), QStringLiteral("dump"), path("round.bin")});
        QVERIFY(write_file(path("round.json"), dumped.out.toUtf8()));
        const CliResult applied = run_cli({QStringLiteral("shop"), QStringLiteral("apply"), path("round.bin"), path("round.json")});
        QCOMPARE(applied.status, 0);
        QCOMPARE(read_file(path("round.bin")), original);
    }

    void apply_writes_ids_and_flags_of_the_listed_shops()
    {
        const QByteArray original = shop_file({{5, 0, 0x01, 0x07}}, "tail");
        QVERIFY(write_file(path("apply.bin"), original));
        const QJsonArray shops = dump(path("apply.bin"));
        QCOMPARE(shops.size(), 20);
        // Only shop 5 is written to the JSON; the other 19 shops are absent from it and must stay
        // as they were.
        QJsonObject shop = shops[5].toObject();
        QJsonArray items = shop[QStringLiteral("items")].toArray();
        // Ids decide: the name is ignored.
        items[0] = QJsonObject{{"id", 0x33}, {"name", "Potion"}, {"rare", true}};
        // No name is given, and the old rare value is kept, so only the id byte of slot 15
        // changes.
        items[15] = QJsonObject{{"id", 200}, {"rare", items[15].toObject()[QStringLiteral("rare")]}};
        shop[QStringLiteral("items")] = items;
        QVERIFY(write_file(path("apply.json"), QJsonDocument(QJsonArray{shop}).toJson()));

        const CliResult result = run_cli({QStringLiteral("shop"), QStringLiteral("apply"), path("apply.bin"), path("apply.json")});
        QCOMPARE(result.status, 0);
        // Exactly three bytes may differ from the original file.
        QByteArray expected = original;
        expected[entry_pos(5, 0)] = 0x33;
        expected[entry_pos(5, 0) + 1] = 0x00;
        expected[entry_pos(5, 15)] = static_cast<char>(200);
        QCOMPARE(read_file(path("apply.bin")), expected);
    }

    void bad_input_writes_nothing_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("shop");
        QTest::addColumn<QString>("message");
        const QByteArray good = shop_file();
        // Builds a JSON list of count items, each with id 1 and rare false; when extra is given it
        // replaces the first item.
        const auto items = [](int count, const QString& extra = QString()) {
            QStringList list;
            for (int i = 0; i < count; ++i)
                list << (i == 0 && !extra.isEmpty() ? extra : QStringLiteral("{\"id\": 1, \"rare\": false}"));
            return QStringLiteral("[%1]").arg(list.join(QLatin1Char(',')));
        };
        // Wraps one shop with the given index text and item list in a top-level array.
        const auto shops = [](const QString& index, const QString& list) {
            return QStringLiteral("[{\"index\": %1, \"items\": %2}]").arg(index, list).toUtf8();
        };
        // The first row expects the error to name the JSON file; the others expect the rule that
        // was broken. Index 20 is one past the last shop and gets the same message as 1.5.
        QTest::newRow("not JSON") << QByteArray("[{") << good << "apply.json: ";
        QTest::newRow("not a list") << QByteArray("{}") << good << "expected a list of shops";
        QTest::newRow("index past the shops") << shops("20", items(16)) << good << "\"index\" must be a whole number";
        QTest::newRow("index not whole") << shops("1.5", items(16)) << good << "\"index\" must be a whole number";
        QTest::newRow("shop twice") << QByteArray("[{\"index\": 1, \"items\": " + items(16).toUtf8() + "}, {\"index\": 1, \"items\": " + items(16).toUtf8() + "}]")
                                    << good << "shop 1 is listed twice";
        QTest::newRow("15 items") << shops("0", items(15)) << good << "must be a list of 16 items";
        QTest::newRow("id past a byte") << shops("0", items(16, "{\"id\": 256, \"rare\": false}")) << good
                                        << "item 0: \"id\" must be a whole number from 0 to 255";
        QTest::newRow("rare missing") << shops("0", items(16, "{\"id\": 3}")) << good << "\"rare\" must be true or false";
        // good.left(600) cuts the shop file below the 640 bytes that apply needs.
        QTest::newRow("short shop file") << shops("0", items(16)) << good.left(600) << "at least 640 bytes";
    }

    void bad_input_writes_nothing()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, shop);
        QFETCH(QString, message);
        QVERIFY(write_file(path("bad.bin"), shop));
        QVERIFY(write_file(path("apply.json"), json));
        const CliResult result = run_cli({QStringLiteral("shop"), QStringLiteral("apply"), path("bad.bin"), path("apply.json")});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.startsWith(QStringLiteral("error: ")) && result.err.contains(message), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
        // For every row, including the short file, apply leaves the shop file's bytes unchanged.
        QCOMPARE(read_file(path("bad.bin")), shop);
    }

    void dump_of_a_missing_file_fails()
    {
        const CliResult result = run_cli({QStringLiteral("shop"), QStringLiteral("dump"), path("missing.bin")});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QStringLiteral("No such file")), qPrintable(result.err));
    }
};

QTEST_GUILESS_MAIN(ShopCommandsTest)
#include "shopcommands_test.moc"
