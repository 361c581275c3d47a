#pragma once
// The one small failure hierarchy of the game data library. Every failure is an exception
// whose kind() names it for the log ("FileNotFoundError: ...").
#include <QString>
#include <exception>
#include <stdexcept>

class QuillaneError : public std::runtime_error {
public:
    explicit QuillaneError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
    virtual QString kind() const { return QStringLiteral("QuillaneError"); }
};

class FileNotFoundError : public QuillaneError {
public:
    using QuillaneError::QuillaneError;
    QString kind() const override { return QStringLiteral("FileNotFoundError"); }
};

// A file that could not be read or written for another reason than its absence.
class FileAccessError : public QuillaneError {
public:
    using QuillaneError::QuillaneError;
    QString kind() const override { return QStringLiteral("FileAccessError"); }
};

class JsonParseError : public QuillaneError {
public:
    JsonParseError(const QString& message, int position)
        : QuillaneError(message), m_position(position) {}
    int position() const { return m_position; }
    QString kind() const override { return QStringLiteral("JsonParseError"); }

private:
    int m_position;
};

class ValueError : public QuillaneError {
public:
    using QuillaneError::QuillaneError;
    QString kind() const override { return QStringLiteral("ValueError"); }
};

class LookupError : public QuillaneError {
public:
    using QuillaneError::QuillaneError;
    QString kind() const override { return QStringLiteral("LookupError"); }
};

class IndexError : public QuillaneError {
public:
    using QuillaneError::QuillaneError;
    QString kind() const override { return QStringLiteral("IndexError"); }
};

// An archive (or a file inside one) that cannot be read or rebuilt as it stands.
class ArchiveError : public QuillaneError {
public:
    using QuillaneError::QuillaneError;
    QString kind() const override { return QStringLiteral("ArchiveError"); }
};

// A long run stopped by the user through its progress observer; nothing was written.
class CancelledError : public QuillaneError {
public:
    using QuillaneError::QuillaneError;
    QString kind() const override { return QStringLiteral("CancelledError"); }
};

// A caught failure as the user is shown it and the log gets it: "<kind>: <message>" for the
// library's errors, the exception's own text otherwise.
inline QString failure_text(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const QuillaneError*>(&error))
        return ours->kind() + QStringLiteral(": ") + ours->message();
    return QString::fromUtf8(error.what());
}

// The same for a failure carried out of a worker thread; "an unexpected failure" for what is not
// an exception.
inline QString failure_text(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return failure_text(caught);
    } catch (...) {
        return QStringLiteral("an unexpected failure");
    }
}
