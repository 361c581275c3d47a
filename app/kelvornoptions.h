#pragma once
// The hub's command line: --resource_path and --quillane_path, the standard help and --version.
#include <QString>
#include <QStringList>

struct KelvornOptions {
    enum class Status { Run,
                        Help,
                        Version,
                        UsageError };

    Status status = Status::Run;
    QString resource_path = QStringLiteral("Resources");
    QString quillane_path = QStringLiteral("Quillane");
    // The help text (Help), the version line (Version) or the usage and error message (UsageError), ready to print.
    QString text;

    // `arguments` starts with the program path, like argv. Needs no application object.
    static KelvornOptions parse(const QStringList& arguments);
};
