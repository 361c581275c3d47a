#pragma once
// The process-wide error hook. An exception that escapes a slot or event handler is logged and the
// event loop goes on: one line "<kind>: <message>" on standard output, then a short trace on
// standard error (both end up in the log file of a packaged build).
#include <QApplication>
#include <cstdio>
#include <exception>

class KelvornApplication : public QApplication {
    Q_OBJECT
public:
    KelvornApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Logs `error` the way the hook does; `context` says where it was caught (one line).
    static void report_exception(std::exception_ptr error, const QString& context);
    // Where the reports go; standard output and standard error unless a test redirects them.
    static void set_report_streams(std::FILE* out, std::FILE* err);
};

// The kind and message of an exception: QuillaneError::kind() for the library's errors, else the
// exception's C++ type name (or "Exception" when it can't be told).
struct ExceptionDescription {
    QString kind;
    QString message;
};
ExceptionDescription describe_exception(std::exception_ptr error);
