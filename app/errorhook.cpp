/*
 * Keeps the event loop running when a slot or event handler throws: notify wraps each delivery in
 * a try, and anything caught goes to report_exception with a line saying which event and receiver
 * it was for. describe_exception rethrows the exception pointer so that catch clauses can pick its
 * kind and message. The two report streams are file-wide state set by set_report_streams; while
 * one is null, reports go to standard output or standard error instead.
 */
#include "errorhook.h"

#include "quillaneerrors.h"

#include <QEvent>
#include <QMetaEnum>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace {

std::FILE* g_out = nullptr;
std::FILE* g_err = nullptr;

QString demangled(const std::type_info* type)
{
    if (!type)
        return QStringLiteral("Exception");
    int status = 0;
    // The name is allocated by the demangler and freed below; when demangling fails, the raw
    // mangled name is used.
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString result = (status == 0 && name) ? QString::fromUtf8(name) : QString::fromUtf8(type->name());
    std::free(name);
    // An empty type name still yields the word "Exception", so the report line never starts with
    // ": ".
    return result.isEmpty() ? QStringLiteral("Exception") : result;
}

void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Flushed on each write, so a report reaches its stream even if the process ends soon after.
    std::fflush(stream);
}

QString event_name(QEvent::Type type)
{
    const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    // Types with no enum key, such as user event types, are shown by number; for example
    // QEvent::User + 5 gives "User event 1005".
    return key ? QString::fromLatin1(key) : QStringLiteral("User event %1").arg(int(type));
}

} // namespace

ExceptionDescription describe_exception(std::exception_ptr error)
{
    try {
        // Rethrowing is the only way to inspect the exception; the library's error is caught
        // first, so its own kind is used whatever base class it has.
        std::rethrow_exception(std::move(error));
    } catch (const QuillaneError& e) {
        return {e.kind(), e.message()};
    } catch (const std::exception& e) {
        return {demangled(&typeid(e)), QString::fromUtf8(e.what())};
    } catch (...) {
        // For a value that is not a std::exception, only its type is known, so the message is
        // fixed.
        return {demangled(abi::__cxa_current_exception_type()), QStringLiteral("unknown error")};
    }
}

KelvornApplication::KelvornApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KelvornApplication::notify(QObject* receiver, QEvent* event)
{
    // Taken before delivery: the handler that throws may have deleted its receiver.
    const char* class_name = receiver ? receiver->metaObject()->className() : "(none)";
    const QString object_name = receiver ? receiver->objectName() : QString();
    const QEvent::Type type = event ? event->type() : QEvent::None;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_exception(std::current_exception(),
                         QStringLiteral("while delivering event %1 to %2 \"%3\"")
                             .arg(event_name(type), QString::fromLatin1(class_name), object_name));
        // The event counts as not handled, and delivery ends here instead of unwinding through the
        // event loop.
        return false;
    }
}

void KelvornApplication::report_exception(std::exception_ptr error, const QString& context)
{
    const ExceptionDescription description = describe_exception(std::move(error));
    const QString line = description.kind + QStringLiteral(": ") + description.message + QLatin1Char('\n');
    write(g_out ? g_out : stdout, line);
    // The kind line goes to both streams, so the trace on standard error is complete on its own.
    write(g_err ? g_err : stderr, QStringLiteral("Traceback (exception escaped its handler):\n  ") + context + QLatin1Char('\n') + line);
}

void KelvornApplication::set_report_streams(std::FILE* out, std::FILE* err)
{
    g_out = out;
    g_err = err;
}
