#pragma once
// The external archive program "ostrik-cli.exe" behind the four archive operations. It is a Windows
// program: started directly on Windows, through Wine elsewhere when Wine is installed.
//
// Every run is watched: its output is read line by line (the latest line goes to the progress
// observer, so a window can show it and keep painting), and a run that cannot start, crashes or ends
// with a non-zero status throws ArchiveError quoting its last lines of output.
#include "archivetool.h"

#include <QString>
#include <QStringList>

class OstrikCliManager : public ArchiveTool {
public:
    static inline const QString EXECUTABLE_NAME = QStringLiteral("ostrik-cli.exe");
    // Lines of output quoted when a run fails.
    static constexpr int FAILURE_LINES = 10;

    // The folder holding the executable; by default "fs/OstrikCli" below the working folder.
    explicit OstrikCliManager(const QString& tool_folder = QStringLiteral("fs/OstrikCli"));

    const QString& tool_folder() const { return m_tool_folder; }
    QString executable_path() const;
    // The executable is in its folder.
    bool is_installed() const;
    // Installed, and this system can start it (Windows, or Wine present for a Windows program).
    bool can_run() const;

    void unpack(const QString& fs_path, const QString& folder_dest_path, bool recursive = true,
                ProgressObserver* progress = nullptr) override;
    void pack(const QString& fs_path, const QString& folder_dest_path, ProgressObserver* progress = nullptr) override;
    void export_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress = nullptr) override;
    void import_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress = nullptr) override;

    // Starts the executable with `arguments` and waits for it to end (see above).
    void run(const QStringList& arguments, ProgressObserver* progress = nullptr) const;

private:
    QString m_tool_folder;
};
