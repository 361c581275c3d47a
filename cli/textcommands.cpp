// Group "text": the game text codec from the command line.
#include "clicommand.h"

#include "gamedata.h"

namespace {

// Accepts only ASCII 0-9, a-f and A-F, so other Unicode digit characters are refused.
bool isxdigit_ascii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

class TextDecodeCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("text"); }
    QString name() const override { return QStringLiteral("decode"); }
    QString description() const override { return QStringLiteral("Decode game-encoded bytes (hexadecimal) to text"); }
    QString arguments_syntax() const override
    {
        return QStringLiteral("HEX [--cursor-size 2|3] [--first-hex-literal] [--zero-as-newline]");
    }
    int positional_count() const override { return 1; }
    void add_options(QCommandLineParser& parser) override
    {
        parser.addOption({QStringLiteral("cursor-size"), QStringLiteral("Length of a cursor code (2 or 3)"),
                          QStringLiteral("N"), QStringLiteral("2")});
        parser.addOption({QStringLiteral("first-hex-literal"), QStringLiteral("Show the first byte as a raw code")});
        parser.addOption({QStringLiteral("zero-as-newline"), QStringLiteral("Show byte 0 as a line break")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        // The option's default value is "2", so an absent --cursor-size reads as "2".
        const QString size = parser.value(QStringLiteral("cursor-size"));
        // Compared as text, so "02" or " 3" is refused even though it would convert to a valid
        // number.
        if (size != QLatin1String("2") && size != QLatin1String("3"))
            throw CliUsageError(QStringLiteral("--cursor-size must be 2 or 3"));
        // Spaces are removed before the prefix test, so "0x41 42" and " 0x4142" both become
        // "4142". Only one leading 0x or 0X is removed.
        QString digits = args[0];
        digits.remove(QLatin1Char(' '));
        if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X")))
            digits = digits.mid(2);
        // Checked by hand: a regular expression gives up on long arguments (tens of thousands of digits).
        for (qsizetype k = 0; k < digits.size(); ++k)
            if (!isxdigit_ascii(digits[k]))
                throw CliUsageError(QStringLiteral("HEX must be pairs of hexadecimal digits: '%1' (at digit %2) is not one")
                                        .arg(digits[k])
                                        .arg(k + 1));
        // The parity check comes after the character check, so a bad character is always reported
        // first. "414" fails here with 3 digits.
        if (digits.size() % 2 != 0)
            throw CliUsageError(QStringLiteral("HEX must be pairs of hexadecimal digits: %1 digits is an odd number")
                                    .arg(digits.size()));
        // The digits are all valid hex in pairs by now, so fromHex sees nothing it would skip.
        // "4142" gives the two bytes 0x41 0x42.
        const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
        // The arguments are passed in the order zero-as-newline, first-hex-literal, then the
        // cursor size as a number, 2 or 3.
        cli_out(context.game_data().translate_hex_to_str(bytes, parser.isSet(QStringLiteral("zero-as-newline")),
                                                         parser.isSet(QStringLiteral("first-hex-literal")),
                                                         size.toInt()) +
                QLatin1Char('\n'));
        return 0;
    }
};

class TextEncodeCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("text"); }
    QString name() const override { return QStringLiteral("encode"); }
    QString description() const override { return QStringLiteral("Encode text to game bytes (hexadecimal)"); }
    QString arguments_syntax() const override { return QStringLiteral("TEXT"); }
    int positional_count() const override { return 1; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        // QByteArray::toHex writes lowercase digits without separators. Decode accepts either
        // case, so its output can be fed back to decode.
        cli_out(QString::fromLatin1(context.game_data().translate_str_to_hex(args[0]).toHex()) + QLatin1Char('\n'));
        return 0;
    }
};

// One registrar for each text command; nothing else in this file refers to either command class.
const CliRegistrar<TextDecodeCommand> decode_registrar;
const CliRegistrar<TextEncodeCommand> encode_registrar;

} // namespace
