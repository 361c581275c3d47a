/*
 * Writes each diagnostic line as UTF-8 with a newline and flushes it at once, to standard output
 * or to the stream last set.
 */
#include "quillanelog.h"

namespace {

std::FILE* log_stream = nullptr; // nullptr: standard output

} // namespace

void quillane_log(const QString& line)
{
    std::FILE* out = log_stream ? log_stream : stdout;
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fputc('\n', out);
    std::fflush(out);
}

std::FILE* quillane_set_log_stream(std::FILE* stream)
{
    std::FILE* previous = log_stream;
    log_stream = stream;
    return previous;
}
