/*
 * Wraps the operating-system calls that Qt and standard C++ leave out, each in a Windows form and
 * a POSIX form chosen at compile time. It makes written files and folder renames durable, sends
 * the standard streams to a log file, makes those streams binary on Windows and builds file names
 * for C libraries. It also recovers the full Unicode command line on Windows. The functions share
 * no state.
 */
#include "platformfile.h"

#include <QDir>
#include <QFile>

#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool flush_file_to_disk(const QString& path)
{
#ifdef Q_OS_WIN
    // FlushFileBuffers needs a handle opened for writing.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // The handle is closed whatever the flush returned; the result reports only whether the flush
    // succeeded.
    const bool flushed = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return flushed;
#else
    // POSIX fsync works on a read-only descriptor, so no write access to the file is needed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
#endif
}

void flush_folder_to_disk(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder); // NTFS records a rename in its own journal.
#else
    // Failures to open or sync the folder are ignored, since the function returns nothing.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#endif
}

QString redirect_standard_streams(const QString& path)
{
#ifdef Q_OS_WIN
    // The file is opened before anything else changes, so on failure the streams are untouched;
    // the flags keep this descriptor out of child processes.
    const int fd = _wopen(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                          _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
#endif
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Output still buffered in stdout or stderr is flushed now, so it goes to the old destination
    // and not into the new file.
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef Q_OS_WIN
    // A program started without a console may have no descriptors behind its C streams.
    if (_fileno(stdout) < 0)
        std::freopen("NUL", "wb", stdout);
    if (_fileno(stderr) < 0)
        std::freopen("NUL", "wb", stderr);
    // Both descriptors now point at the file, so the original descriptor is closed.
    _dup2(fd, _fileno(stdout));
    _dup2(fd, _fileno(stderr));
    _close(fd);
    // Programs started from here and Windows' own writers use the handles, not the C descriptors.
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
#else
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
#endif
    return {};
}

void set_standard_streams_binary()
{
#ifdef Q_OS_WIN
    std::fflush(stdout);
    std::fflush(stderr);
    // A program without a console may have no descriptor behind a stream.
    if (_fileno(stdout) >= 0)
        _setmode(_fileno(stdout), _O_BINARY);
    if (_fileno(stderr) >= 0)
        _setmode(_fileno(stderr), _O_BINARY);
#endif
}

QByteArray c_library_file_name(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

QStringList command_line_arguments(int argc, char* argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    int count = 0;
    // If CommandLineToArgvW fails or counts a different number of arguments than main() received,
    // the Windows result is dropped and argv is decoded instead.
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        if (count == argc)
            return arguments;
        arguments.clear();
    }
#endif
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
