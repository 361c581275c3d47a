/*
 * Tests ExternalToolWidget: a launch button with an icon, an optional tooltip and a click
 * callback, paired with a check box that marks the tool for the update-all run. Every test passes
 * "missing.ico" as the icon, so the widget must still build and size its button from that path.
 */
#include "externaltoolwidget.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

class ExternalToolWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void tooltips_data()
    {
        QTest::addColumn<QString>("tooltip");
        // An empty text leaves the button with no tooltip. The check box tooltip is the same fixed
        // sentence in both rows.
        QTest::newRow("empty text gives no tooltip") << QString();
        QTest::newRow("text becomes the button tooltip") << QStringLiteral("Launch Vintor (init.out editor)");
    }
    void tooltips()
    {
        QFETCH(QString, tooltip);
        ExternalToolWidget widget(
            QStringLiteral("missing.ico"), [] {}, tooltip);
        QCOMPARE(widget.button()->toolTip(), tooltip);
        QCOMPARE(widget.check_box()->toolTip(),
                 QStringLiteral("Select if you want to update this program when updating all tools"));
    }

    void update_selected_follows_the_check_box()
    {
        // The tooltip argument is left out here, so its default is used, and the callback does
        // nothing.
        ExternalToolWidget widget(QStringLiteral("missing.ico"), [] {});
        QVERIFY(!widget.update_selected());
        widget.check_box()->setChecked(true);
        QVERIFY(widget.update_selected());
        widget.check_box()->setChecked(false);
        QVERIFY(!widget.update_selected());

        // A partial state is neither a yes nor a no: the last choice stays.
        widget.check_box()->setTristate(true);
        // Tristate must be enabled before PartiallyChecked can be set. update_selected then keeps
        // the true that Checked left behind.
        widget.check_box()->setCheckState(Qt::Checked);
        widget.check_box()->setCheckState(Qt::PartiallyChecked);
        QVERIFY(widget.update_selected());
    }

    void every_click_calls_the_callback()
    {
        int calls = 0;
        ExternalToolWidget widget(
            QStringLiteral("missing.ico"), [&calls] { ++calls; }, QStringLiteral("tip"));
        // The widget is shown and exposed first, so that mouseClick reaches a visible button and
        // both clicks are delivered.
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTest::mouseClick(widget.button(), Qt::LeftButton);
        QTest::mouseClick(widget.button(), Qt::LeftButton);
        QCOMPARE(calls, 2);
        // The button is still 40 by 40 after the widget is shown.
        QCOMPARE(widget.button()->size(), QSize(40, 40));
    }
};

QTEST_MAIN(ExternalToolWidgetTest)
#include "externaltoolwidget_test.moc"
