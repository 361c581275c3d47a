/*
 * Tests ToolUpdateWidget, the panel that takes the selected tool names from a callback and
 * installs them when its download button is clicked. Each test builds a Site with tools A to D
 * served by a LocalHttpServer, and a BoxCatcher that collects message box titles and texts. The
 * run continues after click returns, so the tests use QTRY waits of up to 20 seconds for the
 * closing report box. The last test deletes the panel mid-download to check that destruction stops
 * and joins the worker.
 */
#include "boxcatcher.h"
#include "localhttpserver.h"
#include "toolupdate.h"
#include "toolupdatewidget.h"
#include "workingfolder.h"
#include "ziptestutil.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// An update list on the local server with tools A, B, C, D: C's archive is missing (404).
struct Site {
    LocalHttpServer server;
    QTemporaryDir dir;
    std::unique_ptr<WorkingFolder> folder;

    // with_links set to false blanks only B's link, for the test that must stop before any request
    // is made.
    explicit Site(bool with_links = true)
    {
        folder = std::make_unique<WorkingFolder>(dir.path());
        QJsonObject tools;
        // Each tool gets a release list and an asset list. Every tool except C also gets an
        // archive holding <name>.exe; C's archive path has no reply, so it gets a 404.
        for (const QString name : {"A", "B", "C", "D"}) {
            const QString lower = name.toLower();
            tools.insert(name, QJsonObject{{QStringLiteral("link"), with_links || name != QLatin1String("B")
                                                                        ? server.base() + QStringLiteral("/o/") + lower
                                                                        : QString()},
                                           {QStringLiteral("asset_name"), QJsonArray()},
                                           {QStringLiteral("install_path"), QStringLiteral("ExternalTools/") + name}});
            const QString assets = server.base() + QStringLiteral("/assets/") + lower;
            server.replies[QStringLiteral("/api/repos/o/%1/releases").arg(lower)] = {
                200, QJsonDocument(QJsonArray{QJsonObject{{"tag_name", "1.0"}, {"prerelease", false}, {"assets_url", assets}}}).toJson(), {}};
            server.replies[QStringLiteral("/assets/") + lower] = {
                200,
                QJsonDocument(QJsonArray{QJsonObject{
                                  {"name", lower + ".zip"},
                                  {"browser_download_url", server.base() + QStringLiteral("/files/") + lower + ".zip"}}})
                    .toJson(),
                {}};
            if (name != QLatin1String("C"))
                server.replies[QStringLiteral("/files/") + lower + ".zip"] = {
                    200, make_zip({{lower + ".exe", "MZ"}}), {}};
        }
        const QJsonObject list{
            {QStringLiteral("Hosts"), QJsonObject{{QStringLiteral("web"), server.authority()},
                                                  {QStringLiteral("api"), server.authority() + QStringLiteral("/api")}}},
            {QStringLiteral("ExternalTools"), tools},
            {QStringLiteral("SelfUpdate"), QJsonObject{{QStringLiteral("link"), server.base() + QStringLiteral("/o/a")}}}};
        QDir().mkpath(QStringLiteral("ToolUpdate"));
        QFile file(QStringLiteral("ToolUpdate/list.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(list).toJson());
    }
};

} // namespace

class ToolUpdateWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void no_selection_starts_nothing()
    {
        Site site;
        BoxCatcher boxes;
        // An empty selection shows "No program selected" and leaves the button enabled without
        // contacting the server.
        ToolUpdateWidget panel([] { return QStringList(); });
        panel.download_button()->click();
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("No program selected")});
        QVERIFY(panel.download_button()->isEnabled());
        QVERIFY(site.server.requests.isEmpty());
    }

    void tools_without_address_are_reported_before_any_download()
    {
        Site site(false);
        BoxCatcher boxes;
        ToolUpdateWidget panel([] { return QStringList{"A", "B"}; });
        panel.download_button()->click();
        // Addresses are checked before any download. B's missing address is reported in one box,
        // and A is not fetched either, since no request reached the server.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts[0].contains(QStringLiteral("No release address configured for B")));
        QVERIFY(site.server.requests.isEmpty());
        QVERIFY(panel.download_button()->isEnabled());
    }

    void a_failing_tool_ends_the_run_with_a_report()
    {
        Site site;
        BoxCatcher boxes;
        ToolUpdateWidget panel([] { return QStringList{"A", "B", "C", "D"}; });
        panel.download_button()->click();
        // Right after the click, the button is disabled and the progress bar is visible while the
        // run goes on.
        QVERIFY(!panel.download_button()->isEnabled());
        QVERIFY(panel.progress()->isVisibleTo(&panel));
        // One report box arrives, listing A and B as installed, C as failed with status 404, and D
        // as not attempted. A failing tool ends the run before the next one.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 20000);
        QCOMPARE(boxes.titles[0], QStringLiteral("ToolUpdate - Error"));
        const QString& report = boxes.texts[0];
        QVERIFY2(report.contains(QStringLiteral("Installed: A, B")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Failed: C")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("status 404")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Not attempted: D")), qPrintable(report));
        QVERIFY(QFileInfo::exists(QStringLiteral("ExternalTools/A/a.exe")));
        QVERIFY(QFileInfo::exists(QStringLiteral("ExternalTools/B/b.exe")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("ExternalTools/D")));
        // D's release list was never requested.
        QVERIFY(!site.server.requests.contains(QStringLiteral("/api/repos/o/d/releases")));
        // The panel is usable again and the working folders are gone.
        QVERIFY(panel.download_button()->isEnabled());
        QVERIFY(!panel.progress()->isVisibleTo(&panel));
        QVERIFY(!panel.progress_current_download()->isVisibleTo(&panel));
        QVERIFY(!QFileInfo::exists(FOLDER_DOWNLOAD));
        QVERIFY(!QFileInfo::exists(FOLDER_EXTRACT));
    }

    // A finished run says what it installed; the bars are hidden again.
    void a_finished_run_says_what_it_installed()
    {
        Site site;
        BoxCatcher boxes;
        ToolUpdateWidget panel([] { return QStringList{"A", "B"}; });
        panel.download_button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 20000);
        // A run without failures uses the plain title and lists only the installed names.
        QCOMPARE(boxes.titles[0], QStringLiteral("ToolUpdate"));
        QCOMPARE(boxes.texts[0], QStringLiteral("Installed: A, B"));
        QVERIFY(QFileInfo::exists(QStringLiteral("ExternalTools/B/b.exe")));
        QVERIFY(panel.download_button()->isEnabled());
        QVERIFY(!panel.progress()->isVisibleTo(&panel));
    }

    void self_update_without_patcher()
    {
        Site site;
        BoxCatcher boxes;
        // "Self" is selected alongside A. The tool report box comes first, then a separate Update
        // Error box, and no self-update folder is left behind.
        ToolUpdateWidget panel([] { return QStringList{"A", "Self"}; });
        panel.download_button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, 20000);
        QCOMPARE(boxes.texts[0], QStringLiteral("Installed: A"));
        QCOMPARE(boxes.titles[1], QStringLiteral("Update Error"));
        QCOMPARE(boxes.texts[1], QStringLiteral("Updater tool not found. Please update manually."));
        QVERIFY(QFileInfo::exists(QStringLiteral("ExternalTools/A/a.exe")));
        QVERIFY(!QFileInfo::exists(FOLDER_SELF_UPDATE));
        QVERIFY(panel.download_button()->isEnabled());
    }

    void closing_during_a_download_stops_the_worker()
    {
        Site site;
        // A reply that never ends: the announced body is far longer than what is sent.
        site.server.replies[QStringLiteral("/files/a.zip")] = {200, QByteArray(10, 'P'), {}, true, 1 << 30, true};
        // The panel is on the heap so it can be deleted mid-download. The wait below makes sure
        // the archive request has started first.
        auto* panel = new ToolUpdateWidget([] { return QStringList{"A"}; });
        panel->download_button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(site.server.requests.contains(QStringLiteral("/files/a.zip")), 20000);
        delete panel; // must return: the worker is stopped and joined
    }
};

QTEST_MAIN(ToolUpdateWidgetTest)
#include "toolupdatewidget_test.moc"
