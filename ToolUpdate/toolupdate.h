#pragma once
// Downloads the newest release of a tool from its release page and installs it next to the program.
// Everything here runs on the updater's worker thread; nothing touches widgets.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>

// Folders of the download and install, inside the program's writable folder (writable_path):
// beside the program, or the user's data folder when the program's folder is read-only.
inline const QString FOLDER_DOWNLOAD = QStringLiteral("ToolDownload");
inline const QString FOLDER_EXTRACT = QStringLiteral("tempzip");
inline const QString FOLDER_SELF_UPDATE = QStringLiteral("SelfUpdate");
// Shipped with the program; found through resource_path().
inline const QString UPDATE_LIST_PATH = QStringLiteral("ToolUpdate/list.json");

class ToolDownloader {
public:
    // Called with (bytes received, total bytes or -1) while a file downloads.
    using ProgressFunction = std::function<void(qint64, qint64)>;

    // Reads the update list; a missing or malformed list is an error (FileNotFoundError, ValueError).
    explicit ToolDownloader(const QString& list_path = UPDATE_LIST_PATH);

    void update_one_tool(const QString& tool_name, const ProgressFunction& download_update_func, bool canary);
    void download_self(const ProgressFunction& download_update_func, bool canary);
    // Installs the downloaded archive FOLDER_DOWNLOAD/file_name into tool_folder. Entries that would
    // land outside the folder (absolute paths, "..", symbolic links) stop the install before anything
    // is copied; the tool folder is only touched once the whole archive has been extracted.
    void _unzip_tool(const QString& file_name, const QString& tool_folder, bool ignore_first_folder = false);

    // Whether the list gives a release address for the tool ("Self" for this program).
    bool has_release_address(const QString& tool_name) const;

    // While set, a download in progress stops with an error.
    void set_abort_flag(const std::atomic<bool>* abort) { m_abort = abort; }

    const QString& web_host() const { return m_web_host; }
    const QString& api_host() const { return m_api_host; }

    // The release list address of a repository address: the web host becomes the API host + "/repos".
    QUrl release_list_address(const QString& link) const;
    // The chosen release's assets_url, or empty when no release qualifies.
    static QString choose_release(const QJsonArray& releases, bool canary);
    // The asset to download among `assets`, by the tool's preferred names.
    static QJsonObject choose_asset(const QJsonArray& assets, const QStringList& asset_names);
    // The file name of a download from its response headers and addresses (never a path).
    static QString download_file_name(const QByteArray& content_disposition, const QByteArray& download_header,
                                      const QUrl& first_redirect, const QUrl& address);
    // Only https is used, except for loopback addresses.
    static void check_address(const QUrl& address);

private:
    QJsonObject tool_entry(const QString& tool_name) const;
    QJsonArray fetch_json_array(const QUrl& address);
    // Streams the body to FOLDER_DOWNLOAD and returns the file name it was saved under.
    QString download(const QUrl& address, const ProgressFunction& progress);
    QJsonArray assets_of(const QString& link, bool canary, const QString& tool_name);

    QJsonObject m_list;
    QString m_web_host;
    QString m_api_host;
    const std::atomic<bool>* m_abort = nullptr;
};
