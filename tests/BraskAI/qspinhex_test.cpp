// The hexadecimal byte spin box: its text form, reading typed text, and what the validator lets in.
#include "qspinhex.h"
#include "underwine.h"

#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

// Tests QSpinHex on its own: text format, typing, validation, fit in the row box sizes, and the
// mouse wheel.
class QSpinHexTest : public QObject {
    Q_OBJECT
private slots:
    void text_from_value_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // The text is "0x" plus two uppercase hex digits: 10 gives "0x0A".
        QTest::newRow("zero") << 0 << "0x00";
        QTest::newRow("ten") << 10 << "0x0A";
        QTest::newRow("max") << 255 << "0xFF";
    }
    void text_from_value()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QSpinHex spin;
        spin.setValue(value);
        QCOMPARE(spin.text(), text);
    }

    void typing()
    {
        QSpinHex spin;
        // selectAll makes the typed text replace "0x00" rather than extend it.
        spin.selectAll();
        QTest::keyClicks(&spin, QStringLiteral("0x1F"));
        QTest::keyClick(&spin, Qt::Key_Return);
        QCOMPARE(spin.value(), 31);
        // With keyboard tracking off the value is taken only on Return, here 0x1F = 31.
        QVERIFY(!spin.keyboardTracking());
    }

    void validation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        // Two hex digits are accepted in either case. A prefix with fewer digits is only
        // intermediate, and text without the prefix, decimal included, is rejected.
        QTest::newRow("two digits") << "0x1f" << int(QValidator::Acceptable);
        QTest::newRow("upper") << "0xAB" << int(QValidator::Acceptable);
        QTest::newRow("prefix only") << "0x" << int(QValidator::Intermediate);
        QTest::newRow("one digit") << "0x1" << int(QValidator::Intermediate);
        QTest::newRow("no prefix") << "1F" << int(QValidator::Invalid);
        QTest::newRow("decimal") << "31" << int(QValidator::Invalid);
        QTest::newRow("not hex") << "0xZZ" << int(QValidator::Invalid);
    }
    void validation()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        QSpinHex spin;
        QString edited = text;
        // The cursor is placed at the end, as if the text had just been typed.
        int pos = static_cast<int>(text.size());
        const QAbstractSpinBox& base = spin; // validate is public there
        QCOMPARE(int(base.validate(edited, pos)), state);
        QCOMPARE(edited, text); // answered, never rewritten
    }

    void widest_value_fits_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("row box") << 50;  // a parameter box in the hex-editor mode, the seventh always
        QTest::newRow("wide box") << 80; // a parameter box in the user-friendly mode
    }
    void widest_value_fits()
    {
        QFETCH(int, width);
        if (width == 50 && testsupport::running_under_wine())
            QSKIP("Wine's stand-in for the Windows interface font is wider than the font itself");
        QSpinHex spin;
        spin.setFixedSize(width, 30);
        spin.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spin));
        const QFontMetrics metrics(spin.font());
        int widest = 0;
        // Every byte value's text is measured to find the widest one.
        for (int value = 0; value <= 255; ++value) {
            spin.setValue(value);
            widest = qMax(widest, metrics.horizontalAdvance(spin.text()));
        }
        // The line edit keeps 2 pixels on each side of its text.
        QVERIFY2(spin.findChild<QLineEdit*>()->width() - 4 >= widest,
                 qPrintable(QStringLiteral("%1 < %2").arg(spin.findChild<QLineEdit*>()->width() - 4).arg(widest)));
        // The 80-wide box also has to keep its up/down arrows.
        if (width == 80)
            QCOMPARE(spin.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    }

    void wheel_changes_nothing()
    {
        QSpinHex spin;
        spin.setValue(5);
        // One notch up (angle delta 120).
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&spin, &wheel);
        QCOMPARE(spin.value(), 5);
        // Leaving the event unaccepted lets Qt pass the wheel on to the parent, which can then
        // scroll.
        QVERIFY(!wheel.isAccepted());
    }
};

// QTEST_MAIN gives the widgets the QApplication they need.
QTEST_MAIN(QSpinHexTest)
#include "qspinhex_test.moc"
