#include "aicodeerrors.h"

namespace {

// The messages are rich text: what the user typed is escaped, so that a "<" shows as written.
QString escaped(const QString& user_text)
{
    return user_text.toHtmlEscaped();
}

CodeMessage plain_and_rich(const QString& words)
{
    CodeMessage message;
    message.rich = words;
    message.plain = words;
    return message;
}

} // namespace

CodeMessage& CodeMessage::text(const QString& words)
{
    rich += words;
    plain += words;
    return *this;
}

CodeMessage& CodeMessage::user(const QString& typed)
{
    rich += escaped(typed);
    plain += typed;
    return *this;
}

CodeMessage& CodeMessage::strong(const QString& typed)
{
    rich += QStringLiteral("<b>") + escaped(typed) + QStringLiteral("</b>");
    plain += typed;
    return *this;
}

AICodeError::AICodeError(const QString& message, const QVariantMap& context)
    : AICodeError(QStringLiteral("AICodeError"), message, context)
{
}

AICodeError::AICodeError(const QString& title, const QString& message, const QVariantMap& context)
    : AICodeError(title, plain_and_rich(message), context)
{
}

AICodeError::AICodeError(const QString& title, const CodeMessage& message, const QVariantMap& context)
    : message(message.rich), plain_message(message.plain), timestamp(QDateTime::currentDateTime()),
      context(context), m_title(title), m_what(message.rich.toStdString())
{
}

aisyntax::Diagnostic AICodeError::diagnostic() const
{
    return aisyntax::Diagnostic{line, column, m_title, message, context, plain_message};
}

void AICodeError::report_to(aisyntax::Diagnostics& diagnostics) const
{
    if (!message.isEmpty())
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

LineUnexpectedCharaError::LineUnexpectedCharaError(const QString& characters, const QString& line,
                                                   const QVariantMap& context)
    : AICodeError(QStringLiteral("LineUnexpectedCharaError"),
                  CodeMessage(QStringLiteral("Unexpected ")).strong(characters).text(QStringLiteral(" in line ")).user(line),
                  context)
{
}

EmptyLineError::EmptyLineError(const QVariantMap& context)
    : AICodeError(QStringLiteral("EmptyLineError"), QStringLiteral("Unexpected empty line"), context)
{
}

// The message-taking errors get their message built by the compiler, the user's text escaped in
// its rich form.
#define KELVORN_DEFINE_MESSAGE_ERROR(Class)                              \
    Class::Class(const QString& message, const QVariantMap& context)     \
        : AICodeError(QStringLiteral(#Class), message, context)          \
    {                                                                    \
    }                                                                    \
    Class::Class(const CodeMessage& message, const QVariantMap& context) \
        : AICodeError(QStringLiteral(#Class), message, context)          \
    {                                                                    \
    }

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
    : ValueError(QStringLiteral("Cannot convert <b>") + escaped(text) + QStringLiteral("</b> to a value of type <i>") + escaped(param_type) + QStringLiteral("</i>")),
      m_param_type(param_type), m_text(text)
{
}
