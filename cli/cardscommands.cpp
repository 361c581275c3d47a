// Group "cards": the card value table of a game executable and its patch text.
#include "clicommand.h"
#include "monstercli.h"
#include "orderedjson.h"

#include "atomicfile.h"
#include "cardmanager.h"
#include "gamedata.h"
#include "quillanelog.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Shared by both card commands. --lang defaults to en; checked_lang checks its value against the
// loaded data.
void add_lang_option(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("lang"), QStringLiteral("Language of the executable (en or fr)"),
                      QStringLiteral("L"), QStringLiteral("en")});
}

// Card and executable data are loaded on the first card command only. card_data_json serves as the
// marker for both loads.
GameData& card_game_data(CliContext& context)
{
    GameData& game_data = context.game_data();
    if (!game_data.card_data_json) {
        game_data.load_card_data();
        game_data.load_exe_data();
    }
    return game_data;
}

// The language asked for, refused when exe.json gives no position for it and flagged on standard
// error when its positions are not confirmed.
QString checked_lang(const QCommandLineParser& parser, const GameData& game_data)
{
    const QString lang = parser.value(QStringLiteral("lang"));
    // The accepted values come from the loaded data rather than a fixed list, so the usage message
    // lists exactly the languages that are offered.
    const QStringList languages = CardManager::available_languages(game_data);
    if (!languages.contains(lang))
        throw CliUsageError(QStringLiteral("--lang must be one of %1").arg(languages.join(QStringLiteral(", "))));
    // An unconfirmed position only prints a warning; the language is still returned and used.
    if (!CardManager::is_language_confirmed(game_data, lang))
        cli_err(QStringLiteral("warning: the position of the card table in the \"%1\" executable is not confirmed\n").arg(lang));
    return lang;
}

class CardsDumpCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("cards"); }
    QString name() const override { return QStringLiteral("dump"); }
    QString description() const override { return QStringLiteral("Print the card values of a game executable as JSON"); }
    QString arguments_syntax() const override { return QStringLiteral("EXE [--lang en|fr]"); }
    int positional_count() const override { return 1; }
    void add_options(QCommandLineParser& parser) override { add_lang_option(parser); }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        // Log lines go to standard error for the rest of run, keeping standard output for the JSON
        // alone.
        const DiagnosticsOnStderr diagnostics;
        GameData& game_data = card_game_data(context);
        CardManager cards(game_data);
        // The language is checked before the file is read. An unknown one throws a usage error,
        // which gives exit status 2.
        cards.load_file(args[0], checked_lang(parser, game_data));
        OrderedJson out = OrderedJson::array();
        // Each card becomes one record with its keys in the order they are added: id, name, the
        // four sides, type, power. Numbers pass through qint64.
        for (const Card& card : cards.cards())
            out.append(OrderedJson::record()
                           .add(QStringLiteral("id"), OrderedJson::number(qint64(card.get_id())))
                           .add(QStringLiteral("name"), OrderedJson::string(card.get_name()))
                           .add(QStringLiteral("top"), OrderedJson::number(qint64(card.top_value)))
                           .add(QStringLiteral("down"), OrderedJson::number(qint64(card.down_value)))
                           .add(QStringLiteral("left"), OrderedJson::number(qint64(card.left_value)))
                           .add(QStringLiteral("right"), OrderedJson::number(qint64(card.right_value)))
                           .add(QStringLiteral("type"), OrderedJson::number(qint64(card.get_type_int())))
                           .add(QStringLiteral("power"), OrderedJson::number(qint64(card.power_value))));
        // One JSON text followed by a newline, on standard output.
        cli_out(out.to_text() + QLatin1Char('\n'));
        return 0;
    }
};

class CardsHextCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("cards"); }
    QString name() const override { return QStringLiteral("hext"); }
    QString description() const override
    {
        return QStringLiteral("Write the card value patch text of a game executable, with the values of a JSON file "
                              "of the dump's shape when given");
    }
    QString arguments_syntax() const override
    {
        return QStringLiteral("EXE OUT.hext [--lang en|fr] [--art-set 0|1|2] [--values JSON]");
    }
    int positional_count() const override { return 2; }
    void add_options(QCommandLineParser& parser) override
    {
        add_lang_option(parser);
        parser.addOption({QStringLiteral("art-set"), QStringLiteral("Art set whose card names the comments show"),
                          QStringLiteral("N"), QStringLiteral("0")});
        parser.addOption({QStringLiteral("values"), QStringLiteral("JSON file of card values"), QStringLiteral("JSON")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        // The art set is checked before any data is loaded, so a bad value fails with a usage
        // error first. A value such as "x" leaves ok false.
        bool ok = false;
        const int art_set = parser.value(QStringLiteral("art-set")).toInt(&ok);
        // The accepted range runs from 0 to MOD_LIST.size() - 1.
        if (!ok || art_set < 0 || art_set >= CardManager::MOD_LIST.size())
            throw CliUsageError(QStringLiteral("--art-set must be 0, 1 or 2"));
        const DiagnosticsOnStderr diagnostics;
        GameData& game_data = card_game_data(context);
        // Checked before load_file, so both lang and art_set reach it already validated.
        const QString lang = checked_lang(parser, game_data);
        CardManager cards(game_data);
        cards.load_file(args[0], lang, art_set);
        // Without --values, the patch text carries the values read from EXE.
        if (parser.isSet(QStringLiteral("values"))) {
            const QString path = parser.value(QStringLiteral("values"));
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(read_whole_file(path), &error);
            // A parse failure reports the position given by QJsonParseError along with its
            // message.
            if (error.error != QJsonParseError::NoError)
                throw ValueError(QStringLiteral("Invalid JSON in '%1' at position %2: %3").arg(path).arg(error.offset).arg(error.errorString()));
            // Valid JSON of another shape, such as an object, is refused, because apply_json takes
            // an array of cards.
            if (!doc.isArray())
                throw ValueError(QStringLiteral("'%1' must hold an array of cards").arg(path));
            cards.apply_json(doc.array());
        }
        // Written last, after any values are applied; EXE itself is only read.
        cards.save_hext(args[1], lang);
        return 0;
    }
};

const CliRegistrar<CardsDumpCommand> dump_registrar;
const CliRegistrar<CardsHextCommand> hext_registrar;

} // namespace
