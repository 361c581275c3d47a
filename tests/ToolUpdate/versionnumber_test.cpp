/*
 * Checks VersionNumber::parse and the ordering of its results with data-driven Qt tests.
 * compare_data lists pairs that must sort strictly lower then higher, and compare checks each pair
 * in both directions. equal_versions checks that a trailing zero part and a leading v leave the
 * value equal. not_versions lists text that parse must reject with an empty result.
 */
#include "versionnumber.h"

#include <QtTest>

class VersionNumberTest : public QObject {
    Q_OBJECT
private slots:
    void compare_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("numeric, not text") << "1.9"
                                           << "1.10";
        QTest::newRow("leading v") << "v1.2"
                                   << "1.3";
        QTest::newRow("more numbers") << "1.2"
                                      << "1.2.1";
        QTest::newRow("pre below final") << "2.0rc1"
                                         << "2.0";
        QTest::newRow("a below b") << "2.0a3"
                                   << "2.0b1";
        QTest::newRow("b below rc") << "2.0b9"
                                    << "2.0rc1";
        QTest::newRow("pre numbers") << "2.0rc1"
                                     << "2.0rc2";
        QTest::newRow("dev below pre") << "2.0.dev5"
                                       << "2.0a1";
        QTest::newRow("final below post") << "2.0"
                                          << "2.0.post1";
        QTest::newRow("post numbers") << "2.0.post1"
                                      << "2.0.post2";
        QTest::newRow("upper case markers") << "2.0RC1"
                                            << "V2.0";
        // The release numbers decide before any suffix is weighed: 9 below 10 outweighs post
        // against dev.
        QTest::newRow("post beats nothing below") << "1.9.post9"
                                                  << "1.10.dev1";
    }
    void compare()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        const auto low = VersionNumber::parse(lower);
        const auto high = VersionNumber::parse(higher);
        // Both must parse before they are dereferenced, so a refused version fails here rather
        // than crashing.
        QVERIFY(low && high);
        QVERIFY(*low < *high);
        // The reverse check catches a comparison that answers true for both orders.
        QVERIFY(!(*high < *low));
    }

    void equal_versions()
    {
        // A missing part counts as zero, so 1.2 and 1.2.0 compare equal; these dereference without
        // a check, so both must parse.
        QVERIFY(*VersionNumber::parse(QStringLiteral("1.2")) == *VersionNumber::parse(QStringLiteral("1.2.0")));
        QVERIFY(*VersionNumber::parse(QStringLiteral("v1.2")) == *VersionNumber::parse(QStringLiteral("1.2")));
    }

    void not_versions_data()
    {
        QTest::addColumn<QString>("text");
        // The last entry's first number has 20 digits, past the 64-bit unsigned range, so parse
        // must refuse the overflow rather than wrap; the others hold a dash, an empty part, a
        // letter after the number or text before it.
        for (const char* text : {"", "latest", "1.2-beta", "1..2", "1.2x", "nightly-1.2", "99999999999999999999.1"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void not_versions()
    {
        QFETCH(QString, text);
        QVERIFY(!VersionNumber::parse(text));
    }
};

QTEST_APPLESS_MAIN(VersionNumberTest)
#include "versionnumber_test.moc"
