#include "windowsprogram.h"

#include <QFile>
#include <QStandardPaths>

bool is_windows_program(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file that cannot be opened or has fewer than two bytes is not a Windows program.
    return file.read(2) == "MZ";
#endif
}

// Looks Wine up on the PATH; program_invocation uses it to run a Windows program as "wine <path>
// <arguments>", and returns no invocation when Wine is not found.
QString wine_program()
{
    return QStandardPaths::findExecutable(QStringLiteral("wine"));
}

std::optional<ProgramInvocation> program_invocation(const QString& path, const QStringList& arguments)
{
    if (!is_windows_program(path))
        return ProgramInvocation{path, arguments};
    const QString wine = wine_program();
    if (wine.isEmpty())
        return std::nullopt;
    return ProgramInvocation{wine, QStringList{path} + arguments};
}

QString wine_missing_message(const QString& path)
{
    return QStringLiteral("'%1' is a Windows program: it needs Wine on this system. "
                          "Install Wine (for example the Debian package wine) and try again.")
        .arg(path);
}
