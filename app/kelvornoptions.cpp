/*
 * Parses the hub's command line into KelvornOptions with QCommandLineParser. The result chooses
 * between running, printing help, printing the version and a usage error, and for the last three
 * it carries the text to print.
 */
#include "kelvornoptions.h"

#include "kelvornversion.h"

#include <QCommandLineParser>

namespace {

const QString USAGE = QStringLiteral("Usage: Kelvorn [-h] [--resource_path <path>] [--quillane_path <path>]");

} // namespace

KelvornOptions KelvornOptions::parse(const QStringList& arguments)
{
    KelvornOptions options;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kelvorn, a modding workbench for FF8."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help message and exit."));
    // The struct's defaults serve as the option defaults, so parser.value gives "Resources" or
    // "Quillane" when the option is absent.
    const QCommandLineOption resource_path(QStringLiteral("resource_path"), QStringLiteral("Resource path"),
                                           QStringLiteral("path"), options.resource_path);
    const QCommandLineOption quillane_path(QStringLiteral("quillane_path"), QStringLiteral("Quillane path"),
                                           QStringLiteral("path"), options.quillane_path);
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(resource_path);
    parser.addOption(quillane_path);

    QString error;
    // parse is used rather than process, so nothing is printed and the program does not exit here;
    // any positional argument is also a usage error.
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());

    if (!error.isEmpty()) {
        options.status = Status::UsageError;
        options.text = USAGE + QStringLiteral("\nKelvorn: error: ") + error + QLatin1Char('\n');
        return options;
    }
    // This is checked after errors and before --version, so -h together with --version prints the
    // help.
    if (parser.isSet(help)) {
        // Qt names the program after argv[0] (or not at all without an application object).
        QString text = parser.helpText();
        const qsizetype first_line_end = text.indexOf(QLatin1Char('\n'));
        // The first line of helpText is Qt's own usage line; it is swapped for USAGE, or the whole
        // text is replaced when it holds no newline.
        text.replace(0, first_line_end < 0 ? text.size() : first_line_end, USAGE);
        options.status = Status::Help;
        options.text = text;
        return options;
    }
    if (parser.isSet(version)) {
        options.status = Status::Version;
        options.text = QStringLiteral("Kelvorn ") + kelvorn_version_text() + QLatin1Char('\n');
        return options;
    }
    options.resource_path = parser.value(resource_path);
    options.quillane_path = parser.value(quillane_path);
    return options;
}
