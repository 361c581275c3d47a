/*
 * Tests ToolDownloader against a LocalHttpServer on the loopback interface. Some tests cover the
 * static helpers that choose a release and an asset, name a downloaded file and vet addresses;
 * others run full installs through update_one_tool. Each install test first builds an UpdateSite,
 * which creates a WorkingFolder on a fresh temporary directory and writes ToolUpdate/list.json by
 * relative path, with its hosts pointing at the server. The downloader is constructed only after
 * that list exists, because constructing it without one throws FileNotFoundError. The checks then
 * look at ExternalTools/Tool and at the download and extract folders.
 */
#include "localhttpserver.h"
#include "quillaneerrors.h"
#include "toolupdate.h"
#include "workingfolder.h"
#include "ziptestutil.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds one release-list entry with the fields choose_release reads. The assets_url is what
// choose_release returns for the release it picks.
QJsonObject release(const QString& tag, bool prerelease, const QString& assets_url)
{
    return {{QStringLiteral("tag_name"), tag}, {QStringLiteral("prerelease"), prerelease}, {QStringLiteral("assets_url"), assets_url}};
}

// Builds one asset entry. The url defaults to empty for tests that only compare names.
QJsonObject asset(const QString& name, const QString& url = QString())
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("browser_download_url"), url}};
}

QByteArray json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Returns the file as UTF-8 text, or an empty string if it cannot be opened, so a missing file
// fails the comparison instead of aborting the test.
QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A working folder with an update list whose release service is the local server, and one tool
// "Tool" whose single release offers `archive` as its only asset.
struct UpdateSite {
    // Declaration order matters. The server is listening before the constructor body reads its
    // port, the temporary directory exists before the WorkingFolder is made on it, and on
    // destruction the WorkingFolder goes before the directory.
    LocalHttpServer server;
    QTemporaryDir dir;
    std::unique_ptr<WorkingFolder> folder;

    explicit UpdateSite(const HttpReply& archive_reply, const QJsonObject& tool_extra = {})
    {
        folder = std::make_unique<WorkingFolder>(dir.path());
        QJsonObject tool{{QStringLiteral("link"), server.base() + QStringLiteral("/owner/tool")},
                         {QStringLiteral("asset_name"), QJsonArray()},
                         {QStringLiteral("install_path"), QStringLiteral("ExternalTools/Tool")}};
        // Keys in tool_extra are added to the tool's entry or replace existing ones, as the
        // ignore_first_folder test does.
        for (auto it = tool_extra.begin(); it != tool_extra.end(); ++it)
            tool.insert(it.key(), it.value());
        // The web host is the server's host and port, and the api host is the same with /api. So a
        // link of base/owner/tool maps to /api/repos/owner/tool/releases.
        const QJsonObject list{
            {QStringLiteral("Hosts"), QJsonObject{{QStringLiteral("web"), server.authority()},
                                                  {QStringLiteral("api"), server.authority() + QStringLiteral("/api")}}},
            {QStringLiteral("ExternalTools"), QJsonObject{{QStringLiteral("Tool"), tool}}},
            {QStringLiteral("SelfUpdate"), QJsonObject{{QStringLiteral("link"), QString()}}}};
        QDir().mkpath(QStringLiteral("ToolUpdate"));
        QFile file(QStringLiteral("ToolUpdate/list.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(list).toJson());
        file.close();
        // Three replies chain together. The release list offers release 1.0 whose assets_url is
        // /assets/1; that asset list names tool.zip with its download address; and /files/tool.zip
        // serves the archive under test. Any other path gets the server's 404.
        server.replies[QStringLiteral("/api/repos/owner/tool/releases")] = {
            200, json({release(QStringLiteral("1.0"), false, server.base() + QStringLiteral("/assets/1"))}), {}};
        server.replies[QStringLiteral("/assets/1")] = {
            200, json({asset(QStringLiteral("tool.zip"), server.base() + QStringLiteral("/files/tool.zip"))}), {}};
        server.replies[QStringLiteral("/files/tool.zip")] = archive_reply;
    }
};

HttpReply zip_reply(const QList<ZipEntry>& entries)
{
    return {200, make_zip(entries), {}};
}

} // namespace

class ToolUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void release_choice_data()
    {
        QTest::addColumn<QJsonArray>("releases");
        QTest::addColumn<bool>("canary");
        QTest::addColumn<QString>("chosen");
        // v2 has no dot, so it is not ranked as a version, and 1.10 beats 1.9 by number rather
        // than by text.
        const QJsonArray numbered{release("1.9", false, "a19"), release("1.10", false, "a110"),
                                  release("v2", false, "av2")};
        QTest::newRow("1.10 above 1.9, v2 has no dot") << numbered << false << "a110";
        QTest::newRow("canary without pre-release falls back") << numbered << true << "a110";
        // Canary takes the first release marked as a pre-release in list order (rc), not the
        // highest one (2.2a1).
        QTest::newRow("canary takes the first pre-release")
            << QJsonArray{release("2.0", false, "final"), release("2.1rc1", true, "rc"), release("2.2a1", true, "a")}
            << true << "rc";
        QTest::newRow("stable skips marked pre-releases")
            << QJsonArray{release("2.0", false, "final"), release("2.1rc1", true, "rc")} << false << "final";
        // Tags with rc, a, b or .dev count as pre-releases even when unmarked, so the stable
        // choice falls back to 1.10.
        QTest::newRow("stable skips pre-release tags")
            << QJsonArray{release("1.9", false, "a19"), release("1.10", false, "a110"), release("2.0rc1", false, "rc"),
                          release("2.1a2", false, "alpha"), release("2.1b1", false, "beta"), release("2.1.dev3", false, "dev")}
            << false << "a110";
        // A .post suffix does not make a pre-release, and 1.10.post1 ranks above 1.10.
        QTest::newRow("stable keeps post-releases") << QJsonArray{release("1.10", false, "a110"), release("1.10.post1", false, "post")}
                                                    << false << "post";
        QTest::newRow("stable skips a marked release with a final tag")
            << QJsonArray{release("1.10", false, "a110"), release("2.0", true, "marked")} << false << "a110";
        QTest::newRow("stable with only pre-releases installs nothing")
            << QJsonArray{release("2.0rc1", true, "rc"), release("2.0b1", false, "beta")} << false << "";
        // With canary set but no release marked, the highest tag is taken without skipping
        // pre-release tags, so 2.0rc1 beats 1.10.
        QTest::newRow("canary fallback still counts pre-release tags")
            << QJsonArray{release("1.10", false, "a110"), release("2.0rc1", false, "rc")} << true << "rc";
        // 1.2 and v1.2.0 rank as equal, and the earlier entry is kept.
        QTest::newRow("first of equal versions") << QJsonArray{release("1.2", false, "first"), release("v1.2.0", false, "second")}
                                                 << false << "first";
        QTest::newRow("tags that are not versions") << QJsonArray{release("nightly.build", false, "x"), release("latest", false, "y")}
                                                    << false << "";
        // An empty string means no release was chosen.
        QTest::newRow("empty list") << QJsonArray() << false << "";
    }
    void release_choice()
    {
        QFETCH(QJsonArray, releases);
        QFETCH(bool, canary);
        QFETCH(QString, chosen);
        QCOMPARE(ToolDownloader::choose_release(releases, canary), chosen);
    }

    void asset_choice()
    {
        // When no preferred name matches, the first asset is taken whatever its type: anything.7z
        // here, a.zip next.
        QCOMPARE(ToolDownloader::choose_asset({asset("anything.7z")}, {"tool.zip"}).value("name").toString(),
                 QStringLiteral("anything.7z"));
        QCOMPARE(ToolDownloader::choose_asset({asset("a.zip"), asset("b.zip")}, {"c.zip"}).value("name").toString(),
                 QStringLiteral("a.zip"));
        // Assets are walked in their order, each against every preferred name.
        QCOMPARE(ToolDownloader::choose_asset({asset("a.zip"), asset("b.zip"), asset("c.zip")}, {"c.zip", "b.zip"})
                     .value("name")
                     .toString(),
                 QStringLiteral("b.zip"));
    }

    void file_name_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QByteArray>("download");
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QString>("name");
        // Each row sets one source of the name. Content-Disposition gives the filename whether
        // quoted or plain, and a filename* value stays percent-encoded. The download header is
        // used as given. The redirect's last path part is decoded with + as a space. With none of
        // these, the request address's last part is used.
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"tool.zip\"; size=3") << QByteArray() << ""
                                << "tool.zip";
        QTest::newRow("plain") << QByteArray("attachment; filename=tool.zip") << QByteArray() << ""
                               << "tool.zip";
        QTest::newRow("extended") << QByteArray("attachment; filename*=UTF-8''tool%20x.zip") << QByteArray() << ""
                                  << "tool%20x.zip";
        QTest::newRow("download header") << QByteArray() << QByteArray("named.zip") << ""
                                         << "named.zip";
        QTest::newRow("redirect") << QByteArray() << QByteArray() << "http://127.0.0.1/dl/My+Tool.zip"
                                  << "My Tool.zip";
        QTest::newRow("address") << QByteArray() << QByteArray() << ""
                                 << "file.zip";
        // Folder parts in a header name are dropped, leaving evil.zip, and a name of .. becomes
        // download.
        QTest::newRow("path in the header stays a name") << QByteArray("attachment; filename=\"../../evil.zip\"")
                                                         << QByteArray() << ""
                                                         << "evil.zip";
        QTest::newRow("dot-dot name") << QByteArray("attachment; filename=..") << QByteArray() << ""
                                      << "download";
    }
    void file_name()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QByteArray, download);
        QFETCH(QString, redirect);
        QFETCH(QString, name);
        QCOMPARE(ToolDownloader::download_file_name(disposition, download, QUrl(redirect),
                                                    QUrl(QStringLiteral("http://127.0.0.1/x/file.zip"))),
                 name);
    }

    void only_https_except_loopback_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.org/a" << true;
        QTest::newRow("http") << "http://example.org/a" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/a" << true;
        QTest::newRow("http localhost") << "http://localhost/a" << true;
        QTest::newRow("ftp") << "ftp://example.org/a" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }
    void only_https_except_loopback()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        // ok starts true and only a ValueError clears it. Any other exception escapes and fails
        // the test.
        bool ok = true;
        try {
            ToolDownloader::check_address(QUrl(address));
        } catch (const ValueError&) {
            ok = false;
        }
        QCOMPARE(ok, allowed);
    }

    void release_list_address_uses_the_api_host()
    {
        // An empty archive is enough because only the address mapping is checked. The site is
        // still needed for the hosts in list.json.
        UpdateSite site(zip_reply({}));
        ToolDownloader downloader;
        QCOMPARE(downloader.release_list_address(site.server.base() + QStringLiteral("/owner/name")).toString(),
                 site.server.base() + QStringLiteral("/api/repos/owner/name/releases"));
        // A link on a host other than the configured web host throws ValueError.
        QVERIFY_THROWS_EXCEPTION(ValueError, downloader.release_list_address(QStringLiteral("https://elsewhere.org/o/n")));
    }

    void installs_a_tool_and_cleans_up()
    {
        // data/ is a directory entry with no body. Unix mode 0100755 gives info.txt execute bits,
        // which the check below expects to survive extraction.
        UpdateSite site(zip_reply({{"tool.exe", "MZ1"}, {"data/", {}}, {"data/info.txt", "info", 0100755}}));
        // A file already in the install folder that the archive lacks must still be there after
        // the install.
        QDir().mkpath(QStringLiteral("ExternalTools/Tool"));
        QFile keep(QStringLiteral("ExternalTools/Tool/settings.ini"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("mine");
        keep.close();
        QList<QPair<qint64, qint64>> reports;
        ToolDownloader downloader;
        // The progress callback records a (received, total) pair for each report.
        downloader.update_one_tool(
            QStringLiteral("Tool"), [&](qint64 r, qint64 t) { reports.append({r, t}); }, false);
        QCOMPARE(read_text(QStringLiteral("ExternalTools/Tool/tool.exe")), QStringLiteral("MZ1"));
        QCOMPARE(read_text(QStringLiteral("ExternalTools/Tool/data/info.txt")), QStringLiteral("info"));
#ifndef Q_OS_WIN // Windows has no executable bit: there a program is a program by its name.
        QVERIFY(QFileInfo(QStringLiteral("ExternalTools/Tool/data/info.txt")).isExecutable());
#endif
        QCOMPARE(read_text(QStringLiteral("ExternalTools/Tool/settings.ini")), QStringLiteral("mine"));
        // The download and extract folders are removed after a successful install.
        QVERIFY(!QFileInfo::exists(FOLDER_DOWNLOAD));
        QVERIFY(!QFileInfo::exists(FOLDER_EXTRACT));
        QVERIFY(!reports.isEmpty());
        // Progress starts at 0 received and ends with received equal to total.
        QCOMPARE(reports.first().first, 0);
        QCOMPARE(reports.last().first, reports.last().second);
    }

    void top_folder_named_like_the_archive_is_skipped()
    {
        // The archive's only top folder is named like the archive, tool from tool.zip. So its
        // contents land directly in ExternalTools/Tool, with no tool folder inside.
        UpdateSite site(zip_reply({{"tool/", {}}, {"tool/tool.exe", "MZ"}}));
        ToolDownloader downloader;
        downloader.update_one_tool(QStringLiteral("Tool"), {}, false);
        QVERIFY(QFileInfo::exists(QStringLiteral("ExternalTools/Tool/tool.exe")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("ExternalTools/Tool/tool")));
    }

    void ignore_first_folder()
    {
        // release-1.0 does not match the archive name, so only the ignore_first_folder setting
        // strips it.
        UpdateSite site(zip_reply({{"release-1.0/", {}}, {"release-1.0/tool.exe", "MZ"}}),
                        {{QStringLiteral("ignore_first_folder"), true}});
        ToolDownloader downloader;
        downloader.update_one_tool(QStringLiteral("Tool"), {}, false);
        QVERIFY(QFileInfo::exists(QStringLiteral("ExternalTools/Tool/tool.exe")));
    }

    void no_content_length_reports_unknown_total()
    {
        HttpReply reply = zip_reply({{"tool.exe", "MZ"}});
        // Without Content-Length, every progress report gives a total of -1, and the install still
        // completes.
        reply.send_length = false;
        UpdateSite site(reply);
        QList<qint64> totals;
        ToolDownloader downloader;
        downloader.update_one_tool(
            QStringLiteral("Tool"), [&](qint64, qint64 total) { totals.append(total); }, false);
        QVERIFY(!totals.isEmpty());
        for (qint64 total : totals)
            QCOMPARE(total, -1);
        QVERIFY(QFileInfo::exists(QStringLiteral("ExternalTools/Tool/tool.exe")));
    }

    void bad_downloads_install_nothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QString>("message");
        // The 5000-byte body makes truncating to 100 bytes leave a clear gap. In the truncated row
        // the full size is announced, so the connection closes after 100 bytes and the download
        // ends short.
        const QByteArray archive = make_zip({{"tool.exe", QByteArray(5000, 'x')}});
        QTest::newRow("404") << 404 << archive << qint64(-1) << "status 404";
        QTest::newRow("truncated body") << 200 << archive.left(100) << qint64(archive.size()) << "ended after";
        QTest::newRow("not a zip") << 200 << QByteArray("<html>login</html>") << qint64(-1) << "not a zip archive";
        // Rows with an ordinary ok.txt before the bad entry show that nothing is installed even
        // though one entry was fine. The message must quote the offending entry.
        QTest::newRow("parent path") << 200 << make_zip({{"ok.txt", "a"}, {"../evil", "x"}}) << qint64(-1) << "'../evil'";
        QTest::newRow("absolute path") << 200 << make_zip({{"ok.txt", "a"}, {"/tmp/kelvorn-evil", "x"}}) << qint64(-1)
                                       << "'/tmp/kelvorn-evil'";
        QTest::newRow("nested parent path") << 200 << make_zip({{"a/../../evil", "x"}}) << qint64(-1) << "'..'";
        // UNIX_SYMBOLIC_LINK | 0777 marks the entry as a symbolic link whose body is its target
        // path.
        QTest::newRow("symbolic link") << 200 << make_zip({{"link", "/etc/passwd", UNIX_SYMBOLIC_LINK | 0777}}) << qint64(-1)
                                       << "symbolic link";
    }
    void bad_downloads_install_nothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, announced);
        QFETCH(QString, message);
        // The braces fill status, body, headers, send_length and announced_length in that order.
        // An announced length of -1 sends the real body length.
        UpdateSite site({status, body, {}, true, announced});
        ToolDownloader downloader;
        try {
            downloader.update_one_tool(QStringLiteral("Tool"), {}, false);
            // Reaching QFAIL means nothing was thrown. A failure must be a QuillaneError whose
            // message contains the row's text.
            QFAIL("the install went through");
        } catch (const QuillaneError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QVERIFY(!QFileInfo::exists(QStringLiteral("ExternalTools/Tool")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("../evil")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("evil")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/kelvorn-evil")));
        // The extract folder is gone in every row. The download folder is checked only for the 404
        // and truncated rows, where the download itself failed.
        QVERIFY(!QFileInfo::exists(FOLDER_EXTRACT));
        // A download that failed part-way leaves no file behind.
        if (status != 200 || announced >= 0)
            QVERIFY(QDir(FOLDER_DOWNLOAD).entryList(QDir::Files).isEmpty());
    }

    void missing_list_is_an_error()
    {
        // A fresh temporary folder has no ToolUpdate/list.json, so constructing ToolDownloader
        // throws.
        QTemporaryDir dir;
        WorkingFolder folder(dir.path());
        QVERIFY_THROWS_EXCEPTION(FileNotFoundError, ToolDownloader());
    }
};

// No widgets are used here, so a core application is enough.
QTEST_GUILESS_MAIN(ToolUpdateTest)
#include "toolupdate_test.moc"
