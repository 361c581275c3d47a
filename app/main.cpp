// Kelvorn: parses the command line, builds the hub window and runs the event loop.
#include "errorhook.h"
#include "kelvornoptions.h"
#include "kelvornwidget.h"
#include "runtimepaths.h"
#include "platformfile.h"

#include <QStringList>
#include <QStyle>
#include <cstdio>
#include <memory>

namespace {

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // Set once: the hub's settings (window size and place, recent files) are kept under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvorn"));
    set_standard_streams_binary();

    // Parsed before the application object exists, so a usage error needs no display.
    const QStringList arguments = command_line_arguments(argc, argv);
    const KelvornOptions options = KelvornOptions::parse(arguments);
    if (options.status == KelvornOptions::Status::Help || options.status == KelvornOptions::Status::Version) {
        print(stdout, options.text);
        return 0;
    }
    if (options.status == KelvornOptions::Status::UsageError) {
        print(stderr, options.text);
        return 2;
    }

    std::unique_ptr<KelvornApplication> app;
    if (!QCoreApplication::instance()) {
        app = std::make_unique<KelvornApplication>(argc, argv);
        // The Windows 11 style draws several of our widgets badly.
        if (app->style()->objectName().compare(QStringLiteral("windows11"), Qt::CaseInsensitive) == 0)
            QApplication::setStyle(QStringLiteral("Fusion"));
    }

#ifdef KELVORN_PACKAGED
    KelvornWidget::set_log_to_file(true);
#endif
    try {
        // The shipped folders are found whatever the working folder is.
        KelvornWidget window(resource_path(options.resource_path), resource_path(options.quillane_path));
        window.show();
        return QCoreApplication::exec();
    } catch (...) {
        KelvornApplication::report_exception(std::current_exception(), QStringLiteral("while building the hub window"));
        return 1;
    }
}
