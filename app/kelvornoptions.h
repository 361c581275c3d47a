#pragma once
// The hub's command line: --resource_path and --quillane_path, and the standard help.
#include <QString>
#include <QStringList>

struct KelvornOptions {
    enum class Status { Run, Help, UsageError };

    Status status = Status::Run;
    QString resource_path = QStringLiteral("Resources");
    QString quillane_path = QStringLiteral("Quillane");
    // The help text (Help) or the usage and error message (UsageError), ready to print.
    QString text;

    // `arguments` starts with the program path, like argv. Needs no application object.
    static KelvornOptions parse(const QStringList& arguments);
};
