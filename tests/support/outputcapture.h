#pragma once
// Captures what the code under test writes to standard output (the program's log) for the
// lifetime of the object; the test's own output goes back to the console when text() is read.
#include <QString>
#include <cstdio>
#include <unistd.h>

class OutputCapture {
public:
    OutputCapture()
    {
        std::fflush(stdout);
        m_file = std::tmpfile();
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(::fileno(m_file), STDOUT_FILENO);
    }
    ~OutputCapture()
    {
        restore();
        if (m_file) std::fclose(m_file);
    }

    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Stops capturing and returns everything captured (UTF-8).
    QString text()
    {
        restore();
        QByteArray bytes;
        std::rewind(m_file);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, static_cast<qsizetype>(n));
        return QString::fromUtf8(bytes);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file = nullptr;
    int m_saved = -1;
};
