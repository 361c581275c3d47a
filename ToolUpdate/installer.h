#pragma once
// The updater's worker: runs one install after the other on its own thread and reports to the
// panel only through queued signals.
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <atomic>

#include "toolupdate.h"

// What a run that stopped early did: shown to the user as one box.
struct InstallReport {
    QStringList installed;
    QString failed_tool;
    QString reason;
    QStringList not_attempted;

    QString text() const;
};

class Installer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Thread-safe: a download in progress stops, and the run ends at the current tool.
    void request_abort() { m_abort = true; }

public slots:
    void install(ToolDownloader* downloader, bool canary, const QStringList& tools);

signals:
    void progress(int finished);
    void completed(int count);
    void download_progress(qint64 received, qint64 total);
    // The run ended at a tool that failed; `completed` is not emitted then.
    void failed(const InstallReport& report);

private:
    std::atomic<bool> m_abort{false};
};

Q_DECLARE_METATYPE(ToolDownloader*)
Q_DECLARE_METATYPE(InstallReport)
