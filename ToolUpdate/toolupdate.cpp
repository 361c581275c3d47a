/*
 * Downloads and installs tools from a release service described by a JSON update list, which a
 * ToolDownloader reads once. update_one_tool and download_self turn a tool's link into the
 * service's release-list address, then fetch and pick a release. From that release they fetch and
 * pick an asset by name and download it into the download folder. The file is then unpacked into
 * the extract folder and merged into the tool's folder. Every network step goes through fetch,
 * which runs one request in a local event loop on the caller's thread and reports failures as
 * exceptions.
 */
#include "toolupdate.h"

#include "quillaneerrors.h"
#include "quillanelog.h"
#include "runtimepaths.h"
#include "versionnumber.h"
#include "zipextract.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

namespace {

const QString DEFAULT_WEB_HOST = QStringLiteral("github.com");
const QString DEFAULT_API_HOST = QStringLiteral("api.github.com");
constexpr qint64 CHUNK_SIZE = 4096;
// Release and asset lists are small; a larger reply is not one of them.
constexpr qint64 MAX_JSON_SIZE = 32 * 1024 * 1024;

struct ReplyHead {
    int status = 0;
    // -1 means the reply gave no usable content-length.
    qint64 total = -1;
    QByteArray content_disposition;
    QByteArray download_header;
    // The first redirect target, kept for its file name; later hops do not replace it.
    QUrl first_redirect;
};

// One GET request run to its end in a local event loop, on the calling thread. `on_head` sees the
// final reply's status and headers before any body; `on_chunk` receives the body in pieces of at
// most CHUNK_SIZE bytes. Either may throw to stop the transfer. Failures are thrown as ValueError.
void fetch(const QUrl& address, bool json_request, const std::atomic<bool>* abort,
           const std::function<void(const ReplyHead&)>& on_head,
           const std::function<void(const QByteArray&)>& on_chunk)
{
    // The start address is checked before any request. Each redirect target is checked again in
    // the redirected handler.
    ToolDownloader::check_address(address);
    quillane_log(QStringLiteral("Downloading with link: ") + address.toString());

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    // With UserVerifiedRedirectPolicy the reply waits at each redirect until redirectAllowed is
    // emitted. A target that fails check_address is therefore never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (json_request)
        request.setRawHeader("content-type", "application/json");
    QNetworkReply* reply = manager.get(request);

    ReplyHead head;
    bool head_seen = false;
    QString failure;
    QEventLoop loop;
    // The first reason is kept. A cancel noticed after a write error still reports the write
    // error.
    const auto stop = [&](const QString& reason) {
        if (failure.isEmpty())
            failure = reason;
        reply->abort();
    };
    const auto take_head = [&] {
        // Called on every readyRead and once more after the loop. The guard makes on_head run
        // exactly once, before the first chunk.
        if (head_seen)
            return;
        head_seen = true;
        head.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool ok = false;
        const qint64 length = reply->rawHeader("content-length").toLongLong(&ok);
        // A missing, unparsable or negative content-length becomes -1.
        head.total = ok && length >= 0 ? length : -1;
        head.content_disposition = reply->rawHeader("Content-Disposition");
        head.download_header = reply->rawHeader("download");
        on_head(head);
    };
    const auto drain = [&] {
        // Reading stops as soon as a failure is recorded, so no chunk reaches on_chunk after a
        // stop.
        while (failure.isEmpty() && reply->bytesAvailable() > 0)
            on_chunk(reply->read(CHUNK_SIZE));
    };
    const auto guarded = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const QuillaneError& error) {
            stop(error.message());
        }
    };

    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl& url) {
        guarded([&] {
            ToolDownloader::check_address(url);
            if (head.first_redirect.isEmpty())
                head.first_redirect = url;
            emit reply->redirectAllowed();
        });
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        guarded([&] {
            take_head();
            drain();
        });
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The abort flag is polled every 50 ms on this thread. The flag may be set from any thread,
    // but the reply belongs to this one.
    QTimer abort_timer;
    QObject::connect(&abort_timer, &QTimer::timeout, &loop, [&] {
        if (abort && abort->load())
            stop(QStringLiteral("the download was cancelled"));
    });
    abort_timer.start(50);
    // A reply that has already finished skips the loop; its body is read below.
    if (!reply->isFinished())
        loop.exec();
    abort_timer.stop();

    // Passes on bytes still buffered when finished arrived. This also covers a reply that finished
    // before the loop or sent no readyRead at all, and take_head runs for it here.
    if (failure.isEmpty() && reply->error() == QNetworkReply::NoError)
        guarded([&] {
            take_head();
            drain();
        });
    const QNetworkReply::NetworkError error = reply->error();
    const QString error_text = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();

    if (!failure.isEmpty()) {
        quillane_log(QStringLiteral("Fail to download ") + address.toString());
        throw ValueError(failure);
    }
    // Status 0 means no HTTP status was seen; that case is left to the network error check below.
    if (status != 200 && status != 0) {
        quillane_log(QStringLiteral("Fail to download ") + address.toString());
        throw ValueError(QStringLiteral("%1 answered with status %2").arg(address.toString()).arg(status));
    }
    if (error != QNetworkReply::NoError) {
        quillane_log(QStringLiteral("Fail to download ") + address.toString());
        throw ValueError(QStringLiteral("%1: %2").arg(address.toString(), error_text));
    }
    quillane_log(QStringLiteral("Successfully downloaded ") + address.toString());
}

QJsonArray parse_array(const QByteArray& body, const QUrl& address)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Any JSON that is not a top-level array is refused, including a valid object.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw ValueError(QStringLiteral("%1 did not answer with a JSON list").arg(address.toString()));
    return document.array();
}

void remove_folder(const QString& path)
{
    QDir(path).removeRecursively();
}

// Merges `source` into `destination`: folders are created, files of the same name replaced
// (contents and permission bits), other files of the destination kept.
void copy_into(const QString& source, const QString& destination)
{
    QDir().mkpath(destination);
    const QDir source_dir(QFileInfo(source).absoluteFilePath());
    QDirIterator it(source_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir destination_dir(destination);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Each entry's path relative to the source root is rebuilt under the destination:
        // source/bin/a.exe becomes destination/bin/a.exe.
        const QString target = destination_dir.filePath(source_dir.relativeFilePath(info.filePath()));
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                throw FileAccessError(QStringLiteral("Cannot create the folder '%1'").arg(target));
            continue;
        }
        // The old file is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(target);
        if (!QFile::copy(info.filePath(), target))
            throw FileAccessError(QStringLiteral("Cannot write '%1'").arg(target));
        QFile::setPermissions(target, info.permissions());
    }
}

bool is_loopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString authority(const QUrl& url)
{
    // Adds ":port" only when the URL names one, as in host:8080, so the result can match a
    // configured web host written with its port.
    return url.port() >= 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

} // namespace

ToolDownloader::ToolDownloader(const QString& list_path)
{
    QFile file(resource_path(list_path));
    // A missing list and an unreadable list raise different error types.
    if (!file.exists())
        throw FileNotFoundError(QStringLiteral("The update list '%1' was not found.").arg(list_path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("The update list '%1' cannot be read.").arg(list_path));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonParseError(QStringLiteral("The update list '%1' is not valid JSON: %2")
                                 .arg(list_path, error.errorString()),
                             error.offset);
    if (!document.isObject() || !document.object().value(QStringLiteral("ExternalTools")).isObject())
        throw ValueError(QStringLiteral("The update list '%1' has no ExternalTools object.").arg(list_path));
    m_list = document.object();
    const QJsonObject hosts = m_list.value(QStringLiteral("Hosts")).toObject();
    // Without a Hosts object, or with a non-string entry, the default host is used.
    m_web_host = hosts.value(QStringLiteral("web")).toString(DEFAULT_WEB_HOST);
    m_api_host = hosts.value(QStringLiteral("api")).toString(DEFAULT_API_HOST);
}

QJsonObject ToolDownloader::tool_entry(const QString& tool_name) const
{
    // "Self" is looked up under SelfUpdate, not ExternalTools. A missing SelfUpdate gives an empty
    // object instead of LookupError, and the caller then finds no link.
    if (tool_name == QLatin1String("Self"))
        return m_list.value(QStringLiteral("SelfUpdate")).toObject();
    const QJsonValue entry = m_list.value(QStringLiteral("ExternalTools")).toObject().value(tool_name);
    if (!entry.isObject())
        throw LookupError(QStringLiteral("The tool '%1' is not in the update list.").arg(tool_name));
    return entry.toObject();
}

bool ToolDownloader::has_release_address(const QString& tool_name) const
{
    return !tool_entry(tool_name).value(QStringLiteral("link")).toString().trimmed().isEmpty();
}

void ToolDownloader::check_address(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    // Accepts https to any host and plain http only to a loopback host. An invalid or hostless
    // address is refused.
    if (address.isValid() && !address.host().isEmpty() && (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && is_loopback(address.host()))))
        return;
    throw ValueError(QStringLiteral("Refusing the address '%1': only https addresses are used.")
                         .arg(address.toString()));
}

QUrl ToolDownloader::release_list_address(const QString& link) const
{
    const QUrl url(link.trimmed());
    check_address(url);
    // Host and port must equal the configured web host, ignoring case.
    if (authority(url).compare(m_web_host, Qt::CaseInsensitive) != 0)
        throw ValueError(QStringLiteral("The address '%1' is not on the release service '%2'.").arg(link, m_web_host));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QUrl(url.scheme() + QStringLiteral("://") + m_api_host + QStringLiteral("/repos") + path + QStringLiteral("/releases"));
}

QString ToolDownloader::choose_release(const QJsonArray& releases, bool canary)
{
    // Canary takes the first release flagged prerelease, in list order, without comparing
    // versions. If none is flagged, it falls through to the version comparison, which then also
    // admits numbered pre-releases.
    if (canary) {
        for (const QJsonValue& release : releases)
            if (release.toObject().value(QStringLiteral("prerelease")).toBool())
                return release.toObject().value(QStringLiteral("assets_url")).toString();
    }
    std::optional<VersionNumber> best;
    QString best_assets;
    for (const QJsonValue& value : releases) {
        const QJsonObject release = value.toObject();
        const QString tag = release.value(QStringLiteral("tag_name")).toString();
        // Tags without a dot, such as "nightly", are never chosen.
        if (!tag.contains(QLatin1Char('.')))
            continue;
        const std::optional<VersionNumber> version = VersionNumber::parse(tag);
        if (!version)
            continue;
        // Stable promises the last official release: nothing marked or numbered as a pre-release.
        if (!canary && (release.value(QStringLiteral("prerelease")).toBool() || version->is_prerelease()))
            continue;
        // Only a strictly greater version replaces the best, so of two equal versions the earlier
        // one in the list is kept.
        if (!best || *best < *version) {
            best = version;
            best_assets = release.value(QStringLiteral("assets_url")).toString();
        }
    }
    // Empty when no release qualifies; assets_of turns that into LookupError.
    return best_assets;
}

QJsonObject ToolDownloader::choose_asset(const QJsonArray& assets, const QStringList& asset_names)
{
    if (assets.isEmpty())
        return {};
    // A lone asset is taken whatever its name.
    if (assets.size() == 1)
        return assets.first().toObject();
    // The asset order decides, not the order of asset_names: the first asset matching any listed
    // name wins. With no match the first asset is used.
    for (const QJsonValue& asset : assets)
        for (const QString& name : asset_names)
            if (asset.toObject().value(QStringLiteral("name")).toString() == name)
                return asset.toObject();
    return assets.first().toObject();
}

QString ToolDownloader::download_file_name(const QByteArray& content_disposition, const QByteArray& download_header,
                                           const QUrl& first_redirect, const QUrl& address)
{
    QString name;
    // Matches a filename or filename* parameter and skips an optional quote and a "UTF-n" charset
    // prefix with its quotes. It then captures up to the next ';', quote or line end.
    static const QRegularExpression disposition(QStringLiteral(R"(filename\*?=["']?(?:UTF-\d['"]*)?([^;"'\r\n]*))"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = disposition.match(QString::fromUtf8(content_disposition));
    // Sources of the name, in order: Content-Disposition, the download header, the first
    // redirect's last path segment with '+' read as a space, then the request path's last segment.
    if (match.hasMatch() && !match.captured(1).trimmed().isEmpty())
        name = match.captured(1).trimmed();
    else if (!download_header.trimmed().isEmpty())
        name = QString::fromUtf8(download_header).trimmed();
    else if (!first_redirect.isEmpty())
        name = first_redirect.path().section(QLatin1Char('/'), -1).replace(QLatin1Char('+'), QLatin1Char(' '));
    else
        name = address.path().section(QLatin1Char('/'), -1);
    // The name comes from the server: keep only its last segment, so it never leaves the download folder.
    name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    // With the cut above, "a\b/../c.zip" becomes "c.zip". An empty result, "." or ".." falls back
    // to "download".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    return name;
}

QJsonArray ToolDownloader::fetch_json_array(const QUrl& address)
{
    QByteArray body;
    // The head is ignored here; the status is checked by fetch after the transfer.
    fetch(
        address, true, m_abort, [](const ReplyHead&) {},
        [&](const QByteArray& chunk) {
            body += chunk;
            // The cap is checked on every chunk, so an oversized reply stops at just over 32 MiB
            // instead of being read whole.
            if (body.size() > MAX_JSON_SIZE)
                throw ValueError(QStringLiteral("%1 answered with too much data").arg(address.toString()));
        });
    return parse_array(body, address);
}

QString ToolDownloader::download(const QUrl& address, const ProgressFunction& progress)
{
    const QString downloads = writable_path(FOLDER_DOWNLOAD);
    QDir().mkpath(downloads);
    QString file_name;
    std::unique_ptr<QSaveFile> file;
    qint64 received = 0;
    qint64 total = -1;
    const auto cut_short = [&] {
        return ValueError(QStringLiteral("The download of %1 ended after %2 of %3 bytes")
                              .arg(address.toString())
                              .arg(received)
                              .arg(total));
    };
    try {
        fetch(
            address, false, m_abort,
            [&](const ReplyHead& head) {
                // The status is checked in the head, before any file is created, so an error page
                // is never written to the download folder.
                if (head.status != 200)
                    throw ValueError(QStringLiteral("%1 answered with status %2").arg(address.toString()).arg(head.status));
                total = head.total;
                file_name = download_file_name(head.content_disposition, head.download_header, head.first_redirect,
                                               address);
                // QSaveFile writes to a temporary file and replaces the target only on commit. A
                // failed or short download therefore leaves no partial file under that name.
                file = std::make_unique<QSaveFile>(QDir(downloads).filePath(file_name));
                if (!file->open(QIODevice::WriteOnly))
                    throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(file->fileName(), file->errorString()));
                if (progress)
                    progress(0, total);
            },
            [&](const QByteArray& chunk) {
                // file was created in on_head, which fetch calls before the first chunk.
                if (file->write(chunk) != chunk.size())
                    throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(file->fileName(), file->errorString()));
                received += chunk.size();
                if (progress)
                    progress(received, total);
            });
    } catch (const ValueError&) {
        // A connection closed before the announced length says more as a count of bytes.
        if (file && total >= 0 && received < total)
            throw cut_short();
        throw;
    }
    if (!file)
        throw ValueError(QStringLiteral("%1 sent no reply").arg(address.toString()));
    // A transfer that ended cleanly but short of content-length, such as 900 of 1000 bytes, is
    // still refused. With no announced length, any size passes.
    if (total >= 0 && received != total)
        throw cut_short();
    if (!file->commit())
        throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(file->fileName(), file->errorString()));
    return file_name;
}

QJsonArray ToolDownloader::assets_of(const QString& link, bool canary, const QString& tool_name)
{
    // Two requests: the release list, then the chosen release's asset list.
    const QJsonArray releases = fetch_json_array(release_list_address(link));
    const QString assets_url = choose_release(releases, canary);
    if (assets_url.isEmpty())
        throw LookupError(canary ? QStringLiteral("No release found for %1").arg(tool_name)
                                 : QStringLiteral("No official release found for %1 (Canary also offers pre-releases)")
                                       .arg(tool_name));
    return fetch_json_array(QUrl(assets_url));
}

void ToolDownloader::update_one_tool(const QString& tool_name, const ProgressFunction& download_update_func,
                                     bool canary)
{
    const QJsonObject entry = tool_entry(tool_name);
    const QString link = entry.value(QStringLiteral("link")).toString();
    if (link.trimmed().isEmpty())
        throw LookupError(QStringLiteral("No release address configured for %1").arg(tool_name));
    QDir().mkpath(writable_path(FOLDER_DOWNLOAD));
    const QJsonArray assets = assets_of(link, canary, tool_name);
    QStringList asset_names;
    // asset_name lists the preferred file names. A missing or non-array value gives none, leaving
    // choose_asset to its fallbacks.
    for (const QJsonValue& name : entry.value(QStringLiteral("asset_name")).toArray())
        asset_names += name.toString();
    const QJsonObject asset = choose_asset(assets, asset_names);
    if (asset.isEmpty())
        throw LookupError(QStringLiteral("The release of %1 has no file to download").arg(tool_name));
    const QString file_name =
        download(QUrl(asset.value(QStringLiteral("browser_download_url")).toString()), download_update_func);
    // install_path goes through writable_path; without it the tool's name is used.
    const QString install_path = writable_path(entry.value(QStringLiteral("install_path")).toString(tool_name));
    _unzip_tool(file_name, install_path, entry.value(QStringLiteral("ignore_first_folder")).toBool(false));
    // The download folder is cleared only after a successful unpack. On an exception, Installer
    // removes it.
    remove_folder(writable_path(FOLDER_DOWNLOAD));
}

void ToolDownloader::download_self(const ProgressFunction& download_update_func, bool canary)
{
    const QString link = tool_entry(QStringLiteral("Self")).value(QStringLiteral("link")).toString();
    if (link.trimmed().isEmpty())
        throw LookupError(QStringLiteral("No release address configured for Self"));
    QDir().mkpath(writable_path(FOLDER_DOWNLOAD));
    const QJsonArray assets = assets_of(link, canary, QStringLiteral("Self"));
    // Self needs exactly one asset, whereas for tools choose_asset picks among several.
    if (assets.size() != 1)
        throw ValueError(QStringLiteral("The new release must have exactly one file, it has %1").arg(assets.size()));
    const QString file_name = download(
        QUrl(assets.first().toObject().value(QStringLiteral("browser_download_url")).toString()), download_update_func);
    _unzip_tool(file_name, writable_path(FOLDER_SELF_UPDATE), false);
    remove_folder(writable_path(FOLDER_DOWNLOAD));
}

void ToolDownloader::_unzip_tool(const QString& file_name, const QString& tool_folder, bool ignore_first_folder)
{
    // The extract folder is emptied first, so leftovers of an earlier run cannot be merged in.
    remove_folder(writable_path(FOLDER_EXTRACT));
    QDir().mkpath(writable_path(FOLDER_EXTRACT));
    // The guard removes the extract folder when this function leaves, after success and after any
    // exception from extracting or copying.
    struct ExtractFolderGuard {
        ~ExtractFolderGuard() { remove_folder(writable_path(FOLDER_EXTRACT)); }
    } guard;
    extract_zip(QDir(writable_path(FOLDER_DOWNLOAD)).filePath(file_name), writable_path(FOLDER_EXTRACT));

    const QString extract_folder = writable_path(FOLDER_EXTRACT);
    QString source = extract_folder;
    // An archive "tool-1.2.zip" that unpacks into a folder "tool-1.2" uses that folder as the
    // root.
    const QString own_folder = QDir(extract_folder).filePath(QFileInfo(file_name).completeBaseName());
    const QStringList entries =
        QDir(extract_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // Root order: the folder named after the archive, then, with ignore_first_folder, the
    // alphabetically first entry (which may be a file), else the extract folder itself.
    if (QFileInfo(own_folder).isDir())
        source = own_folder;
    else if (ignore_first_folder && !entries.isEmpty())
        source = QDir(extract_folder).filePath(entries.first());
    copy_into(source, tool_folder);
}
