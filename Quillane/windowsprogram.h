#pragma once
// Windows programs (tools shipped as .exe) run here through Wine when it is installed.
#include <QString>
#include <QStringList>
#include <optional>

// Whether the file at `path` is a Windows executable (it starts with "MZ") that this system
// cannot start by itself. Always false on Windows.
bool is_windows_program(const QString& path);

// The Wine program found on the PATH, or empty when Wine is not installed.
QString wine_program();

struct ProgramInvocation {
    QString program;
    QStringList arguments;
};

// How to start `path` with `arguments` here: directly, or through Wine for a Windows program.
// Empty when the program is a Windows program and Wine is not installed.
std::optional<ProgramInvocation> program_invocation(const QString& path, const QStringList& arguments = {});

// The message shown when a Windows program cannot be started because Wine is missing.
QString wine_missing_message(const QString& path);
