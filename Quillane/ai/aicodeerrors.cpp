/*
 * Builds AI code error messages from parts and turns the errors into diagnostics. CodeMessage's
 * text, user and strong each append a part tagged with a role and return the message for chaining.
 * Every AICodeError constructor ends in the (title, CodeMessage, context) one, which stores the
 * parts, flattens them to plain text, records the time and caches a std::string for what().
 * Subclasses only choose a title and the shape of the message, and macros generate the
 * two-constructor message errors. ParamConversionError stands apart as a ValueError with its own
 * fixed sentence.
 */
#include "aicodeerrors.h"

namespace aisyntax {

QString plain_text(const MessageParts& parts)
{
    // Roles are ignored here. For example, the parts "Unexpected item: " and "Potion" give
    // "Unexpected item: Potion".
    QString out;
    for (const MessagePart& part : parts)
        out += part.text;
    return out;
}

} // namespace aisyntax

CodeMessage& CodeMessage::text(const QString& words)
{
    // Empty words add no part, so CodeMessage(QString()) stays empty and its error is later
    // skipped by report_to.
    if (!words.isEmpty())
        parts.append({aisyntax::MessagePart::Role::WORDS, words});
    return *this;
}

CodeMessage& CodeMessage::user(const QString& typed)
{
    // Unlike text, this appends even an empty string, which adds a part without changing the plain
    // text.
    parts.append({aisyntax::MessagePart::Role::TYPED, typed});
    return *this;
}

CodeMessage& CodeMessage::strong(const QString& typed)
{
    parts.append({aisyntax::MessagePart::Role::STRESSED, typed});
    return *this;
}

// The default title is the base class's own name.
AICodeError::AICodeError(const QString& message, const QVariantMap& context)
    : AICodeError(QStringLiteral("AICodeError"), message, context)
{
}

// The QString becomes a single WORDS part, or no part at all if it is empty.
AICodeError::AICodeError(const QString& title, const QString& message, const QVariantMap& context)
    : AICodeError(title, CodeMessage(message), context)
{
}

// m_what is read from plain_message, which works because plain_message is declared, and so
// initialised, before m_what.
AICodeError::AICodeError(const QString& title, const CodeMessage& message, const QVariantMap& context)
    : parts(message.parts), plain_message(aisyntax::plain_text(message.parts)),
      timestamp(QDateTime::currentDateTime()), context(context), m_title(title), m_what(plain_message.toStdString())
{
}

aisyntax::Diagnostic AICodeError::diagnostic() const
{
    // line and column are read at call time, so values set after construction show up in the
    // diagnostic.
    return aisyntax::Diagnostic{line, column, m_title, parts, context, plain_message};
}

void AICodeError::report_to(aisyntax::Diagnostics& diagnostics) const
{
    // This is the only filter: an error with an empty plain message never reaches the list.
    if (!plain_message.isEmpty())
        diagnostics.append(diagnostic());
}

FuncNameNotFound::FuncNameNotFound(const QString& func_name, const QVariantMap& context)
    : AICodeError(QStringLiteral("FuncNameNotFound"), CodeMessage(QStringLiteral("Didn't find func name: ")).strong(func_name),
                  context)
{
}

FuncNameUnexpected::FuncNameUnexpected(const QString& unexpected_name, const QString& expected_name,
                                       const QVariantMap& context)
    : AICodeError(QStringLiteral("FuncNameUnexpected"),
                  CodeMessage(QStringLiteral("Unexpected func name: "))
                      .strong(unexpected_name)
                      .text(QStringLiteral(", expected "))
                      .user(expected_name),
                  context)
{
}

// Example: characters "@" and line "if x" give "Unexpected @ in line if x", with "@" stressed and
// the line marked as the user's text.
LineUnexpectedCharaError::LineUnexpectedCharaError(const QString& characters, const QString& line,
                                                   const QVariantMap& context)
    : AICodeError(QStringLiteral("LineUnexpectedCharaError"),
                  CodeMessage(QStringLiteral("Unexpected ")).strong(characters).text(QStringLiteral(" in line ")).user(line),
                  context)
{
}

// The message is fixed and context is the only input.
EmptyLineError::EmptyLineError(const QVariantMap& context)
    : AICodeError(QStringLiteral("EmptyLineError"), QStringLiteral("Unexpected empty line"), context)
{
}

// The message-taking errors get their message built by the compiler, the user's text a part of
// its own.
#define KELVORN_DEFINE_MESSAGE_ERROR(Class)                              \
    Class::Class(const QString& message, const QVariantMap& context)     \
        : AICodeError(QStringLiteral(#Class), message, context)          \
    {                                                                    \
    }                                                                    \
    Class::Class(const CodeMessage& message, const QVariantMap& context) \
        : AICodeError(QStringLiteral(#Class), message, context)          \
    {                                                                    \
    }

// #Class turns the class name into the error's title. The QString form takes the message as the
// program's own words, while the CodeMessage form keeps the caller's parts.
KELVORN_DEFINE_MESSAGE_ERROR(LineError)
KELVORN_DEFINE_MESSAGE_ERROR(BracketError)
KELVORN_DEFINE_MESSAGE_ERROR(SectionError)
KELVORN_DEFINE_MESSAGE_ERROR(ParamCountError)

#undef KELVORN_DEFINE_MESSAGE_ERROR

// The parameter errors name the text that did not convert.
#define KELVORN_DEFINE_MESSAGE_ERROR(Class, prefix)                                                       \
    Class::Class(const QString& message, const QVariantMap& context)                                      \
        : AICodeError(QStringLiteral(#Class), CodeMessage(QStringLiteral(prefix)).user(message), context) \
    {                                                                                                     \
    }                                                                                                     \
    Class::Class(const CodeMessage& message, const QVariantMap& context)                                  \
        : AICodeError(QStringLiteral(#Class), message, context)                                           \
    {                                                                                                     \
    }

KELVORN_DEFINE_MESSAGE_ERROR(ParamSlotIdEnableError, "Unexpected slot id enable: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamAssignSlotIdError, "Unexpected assign slot id: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamLocalVarParamError, "Unexpected local var param: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamSceneOutSlotIdError, "Unexpected scene out slot id: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamMagicIdError, "Unexpected magic id: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamMagicTypeError, "Unexpected magic type: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamStatusAIError, "Unexpected status ai: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamItemError, "Unexpected item: ")
KELVORN_DEFINE_MESSAGE_ERROR(ComparatorError, "Unexpected comparator: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamGfError, "Unexpected gf: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamCardError, "Unexpected card: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamSpecialActionError, "Unexpected special_action: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamTargetBasicError, "Unexpected target_basic: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamTargetGenericError, "Unexpected target_generic: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamTargetSpecificError, "Unexpected target_specific: ")
KELVORN_DEFINE_MESSAGE_ERROR(ParamTargetSlotError, "Unexpected target_slot: ")

#undef KELVORN_DEFINE_MESSAGE_ERROR

ParamConversionError::ParamConversionError(const QString& param_type, const QString& text)
    : ValueError(QStringLiteral("Cannot convert %1 to a value of type %2").arg(text, param_type)),
      m_param_type(param_type), m_text(text)
{
}
