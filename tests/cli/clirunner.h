#pragma once
// Runs the staged kelvorn-cli (tests run in the staged folder) and collects what it printed.
#include <QProcess>
#include <QString>
#include <QStringList>

struct CliResult {
    int status = -1;
    QString out;
    QString err;
};

inline CliResult run_cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("./kelvorn-cli"), args);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
