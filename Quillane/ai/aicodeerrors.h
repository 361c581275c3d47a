#pragma once
// Errors of the AI code language.
//
// An AICodeError is a value like any exception: the compiler turns the ones it meets into
// diagnostics (aisyntax::Diagnostic) and hands them to its caller, so one compilation can report
// several problems at once. Each message is kept in its parts (the program's words, the user's
// text) for the editor to show in its own way, and as plain text for the command line and logs.
#include "diagnostic.h"
#include "quillaneerrors.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <string>

// A message built from its parts.
struct CodeMessage {
    CodeMessage() = default;
    explicit CodeMessage(const QString& words) { text(words); }
    CodeMessage& text(const QString& words);
    CodeMessage& user(const QString& typed);
    CodeMessage& strong(const QString& typed); // what the message is about

    aisyntax::MessageParts parts;
};

class AICodeError : public std::exception {
public:
    // A message given as it is: the program's own words.
    explicit AICodeError(const QString& message = QString(), const QVariantMap& context = QVariantMap());

    const char* what() const noexcept override { return m_what.c_str(); }
    // The class name shown to the user as the title of the error.
    const QString& title() const { return m_title; }

    // The error as a diagnostic, and appended to a list of them unless its message is empty (an
    // error without a message tells the user nothing).
    aisyntax::Diagnostic diagnostic() const;
    void report_to(aisyntax::Diagnostics& diagnostics) const;

    aisyntax::MessageParts parts;
    QString plain_message; // the parts as plain text
    QDateTime timestamp;
    QVariantMap context;
    int line = 0;   // of the code text the error is about (from 1), 0 for none
    int column = 0; // from 1, 0 where not known

protected:
    // Subclasses pass their own class name, which is the error's title.
    AICodeError(const QString& title, const QString& message, const QVariantMap& context);
    AICodeError(const QString& title, const CodeMessage& message, const QVariantMap& context);

private:
    QString m_title;
    std::string m_what;
};

class FuncNameNotFound : public AICodeError {
public:
    explicit FuncNameNotFound(const QString& func_name, const QVariantMap& context = QVariantMap());
};

class FuncNameUnexpected : public AICodeError {
public:
    FuncNameUnexpected(const QString& unexpected_name, const QString& expected_name,
                       const QVariantMap& context = QVariantMap());
};

class LineUnexpectedCharaError : public AICodeError {
public:
    LineUnexpectedCharaError(const QString& characters, const QString& line,
                             const QVariantMap& context = QVariantMap());
};

class EmptyLineError : public AICodeError {
public:
    explicit EmptyLineError(const QVariantMap& context = QVariantMap());
};

// Errors whose message is given as is, or built in both forms.
// NOLINTBEGIN(bugprone-macro-parentheses): the argument is a class name
#define KELVORN_DECLARE_MESSAGE_ERROR(Class)                                                    \
    class Class : public AICodeError {                                                          \
    public:                                                                                     \
        explicit Class(const QString& message, const QVariantMap& context = QVariantMap());     \
        explicit Class(const CodeMessage& message, const QVariantMap& context = QVariantMap()); \
    };
// NOLINTEND(bugprone-macro-parentheses)

KELVORN_DECLARE_MESSAGE_ERROR(LineError)
KELVORN_DECLARE_MESSAGE_ERROR(BracketError)
KELVORN_DECLARE_MESSAGE_ERROR(SectionError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamCountError)

// Parameter texts that name nothing in their vocabulary; the message is a fixed prefix + the text.
KELVORN_DECLARE_MESSAGE_ERROR(ParamSlotIdEnableError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamAssignSlotIdError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamLocalVarParamError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamSceneOutSlotIdError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamMagicIdError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamMagicTypeError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamStatusAIError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamItemError)
KELVORN_DECLARE_MESSAGE_ERROR(ComparatorError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamGfError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamCardError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamSpecialActionError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamTargetBasicError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamTargetGenericError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamTargetSpecificError)
KELVORN_DECLARE_MESSAGE_ERROR(ParamTargetSlotError)

#undef KELVORN_DECLARE_MESSAGE_ERROR

// A parameter text that cannot be turned into a byte for a type without an error of its own
// (int, percent, monster, activate, variables ...). Not part of the AI code family: it abandons
// the compilation and reaches the log through the caller.
class ParamConversionError : public ValueError {
public:
    // "Cannot convert text to a value of type type" (the editor stresses the two names)
    ParamConversionError(const QString& param_type, const QString& text);
    QString kind() const override { return QStringLiteral("ParamConversionError"); }
    const QString& param_type() const { return m_param_type; }
    const QString& text() const { return m_text; }

private:
    QString m_param_type;
    QString m_text;
};
