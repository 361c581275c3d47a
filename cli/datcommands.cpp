// Group "dat": monster battle files (c0mNNN.dat) from the command line.
#include "clicommand.h"
#include "monstercli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <utility>

namespace {

// A JSON value whose object members keep the order they were added in (QJsonObject sorts them).
class OrderedJson {
public:
    static OrderedJson raw(const QString& text)
    {
        OrderedJson value;
        value.m_raw = text;
        return value;
    }
    static OrderedJson string(const QString& text)
    {
        // QJsonDocument does the escaping; the surrounding brackets are dropped.
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return raw(QString::fromUtf8(array.mid(1, array.size() - 2)));
    }
    static OrderedJson number(qint64 value) { return raw(QString::number(value)); }
    static OrderedJson number(double value) { return raw(QString::number(value, 'g', QLocale::FloatingPointShortest)); }
    static OrderedJson object() { return OrderedJson(Kind::Object); }
    static OrderedJson array() { return OrderedJson(Kind::Array); }
    template <class List>
    static OrderedJson numbers(const List& values)
    {
        OrderedJson out = array();
        for (const auto& value : values)
            out.append(number(static_cast<qint64>(value)));
        return out;
    }

    OrderedJson& add(const QString& key, OrderedJson value)
    {
        m_members.append({key, std::move(value)});
        return *this;
    }
    OrderedJson& append(OrderedJson value)
    {
        m_members.append({QString(), std::move(value)});
        return *this;
    }

    QString to_text(int indent = 0) const
    {
        if (m_kind == Kind::Raw)
            return m_raw;
        const QChar open = m_kind == Kind::Object ? QLatin1Char('{') : QLatin1Char('[');
        const QChar close = m_kind == Kind::Object ? QLatin1Char('}') : QLatin1Char(']');
        if (m_members.isEmpty())
            return QString(open) + close;
        // Lists of plain values, and small records of them, stay on one line.
        bool flat = true;
        for (const auto& member : m_members)
            flat = flat && member.second.m_kind == Kind::Raw;
        if (flat) {
            QStringList items;
            for (const auto& member : m_members)
                items.append((m_kind == Kind::Object ? string(member.first).m_raw + QStringLiteral(": ") : QString()) +
                             member.second.m_raw);
            const QString line = QString(open) + items.join(QStringLiteral(", ")) + close;
            if (m_kind == Kind::Array || line.size() <= 80)
                return line;
        }
        const QString pad(2 * (indent + 1), QLatin1Char(' '));
        QStringList lines;
        for (const auto& member : m_members)
            lines.append(pad + (m_kind == Kind::Object ? string(member.first).m_raw + QStringLiteral(": ") : QString()) +
                         member.second.to_text(indent + 1));
        return QString(open) + QLatin1Char('\n') + lines.join(QStringLiteral(",\n")) + QLatin1Char('\n') +
               QString(2 * indent, QLatin1Char(' ')) + close;
    }

private:
    enum class Kind { Raw, Object, Array };
    OrderedJson(Kind kind = Kind::Raw) : m_kind(kind) {}

    Kind m_kind = Kind::Raw;
    QString m_raw;
    QList<std::pair<QString, OrderedJson>> m_members;
};

OrderedJson abilities_json(const QList<AbilityEntry>& entries)
{
    OrderedJson out = OrderedJson::array();
    for (const AbilityEntry& entry : entries)
        out.append(OrderedJson::object()
                       .add(QStringLiteral("type"), OrderedJson::number(static_cast<qint64>(entry.type)))
                       .add(QStringLiteral("animation"), OrderedJson::number(static_cast<qint64>(entry.animation)))
                       .add(QStringLiteral("id"), OrderedJson::number(static_cast<qint64>(entry.id))));
    return out;
}

OrderedJson pairs_json(const QList<DrawEntry>& entries)
{
    OrderedJson out = OrderedJson::array();
    for (const DrawEntry& entry : entries)
        out.append(OrderedJson::object()
                       .add(QStringLiteral("ID"), OrderedJson::number(static_cast<qint64>(entry.ID)))
                       .add(QStringLiteral("value"), OrderedJson::number(static_cast<qint64>(entry.value))));
    return out;
}

OrderedJson flags_json(const ByteFlags& flags)
{
    OrderedJson out = OrderedJson::object();
    for (const auto& bit : flags.bits)
        out.add(bit.first, OrderedJson::number(static_cast<qint64>(bit.second)));
    return out;
}

// The record in file order, under the layout table's key names.
OrderedJson info_stat_json(const InfoStat& info)
{
    const QStringList& keys = AIData::instance().SECTION_INFO_STAT_DICT_KEYS;
    const QList<OrderedJson> values{
        OrderedJson::string(info.monster_name.get_str()),
        OrderedJson::numbers(info.hp), OrderedJson::numbers(info.str), OrderedJson::numbers(info.vit),
        OrderedJson::numbers(info.mag), OrderedJson::numbers(info.spr), OrderedJson::numbers(info.spd),
        OrderedJson::numbers(info.eva),
        abilities_json(info.abilities_low), abilities_json(info.abilities_med), abilities_json(info.abilities_high),
        OrderedJson::number(static_cast<qint64>(info.med_lvl)), OrderedJson::number(static_cast<qint64>(info.high_lvl)),
        flags_json(info.byte_flag_0), flags_json(info.byte_flag_1),
        OrderedJson::numbers(info.card), OrderedJson::numbers(info.devour),
        flags_json(info.byte_flag_2), flags_json(info.byte_flag_3),
        OrderedJson::number(static_cast<qint64>(info.extra_xp)), OrderedJson::number(static_cast<qint64>(info.xp)),
        pairs_json(info.low_lvl_mag), pairs_json(info.med_lvl_mag), pairs_json(info.high_lvl_mag),
        pairs_json(info.low_lvl_mug), pairs_json(info.med_lvl_mug), pairs_json(info.high_lvl_mug),
        pairs_json(info.low_lvl_drop), pairs_json(info.med_lvl_drop), pairs_json(info.high_lvl_drop),
        OrderedJson::number(info.mug_rate), OrderedJson::number(info.drop_rate),
        OrderedJson::number(static_cast<qint64>(info.padding)), OrderedJson::number(static_cast<qint64>(info.ap)),
        OrderedJson::numbers(info.renzokuken), OrderedJson::numbers(info.elem_def), OrderedJson::numbers(info.status_def)};
    Q_ASSERT(values.size() == keys.size());
    OrderedJson out = OrderedJson::object();
    for (qsizetype i = 0; i < keys.size(); ++i)
        out.add(keys[i], values[i]);
    return out;
}

OrderedJson monster_json(const MonsterAnalyser& monster)
{
    OrderedJson header = OrderedJson::object();
    header.add(QStringLiteral("nb_section"), OrderedJson::number(monster.header_data.nb_section))
        .add(QStringLiteral("section_pos"), OrderedJson::numbers(monster.header_data.section_pos))
        .add(QStringLiteral("file_size"), OrderedJson::number(monster.header_data.file_size));

    OrderedJson sequences = OrderedJson::array();
    for (const SeqAnimEntry& entry : monster.seq_animation_data.seq_animation_data)
        sequences.append(OrderedJson::object()
                             .add(QStringLiteral("id"), OrderedJson::number(static_cast<qint64>(entry.id)))
                             .add(QStringLiteral("data"), OrderedJson::string(QString::fromLatin1(entry.data.toHex()))));

    OrderedJson texts = OrderedJson::array();
    for (const FF8Text& text : monster.battle_script_data.battle_text)
        texts.append(OrderedJson::string(text.get_str()));

    OrderedJson ai = OrderedJson::array();
    for (int j = 0; j < MonsterAnalyser::NB_AI_SECTION; ++j) {
        OrderedJson block = OrderedJson::array();
        for (const CommandAnalyser& command : monster.battle_script_data.ai_data.value(j))
            block.append(OrderedJson::object()
                             .add(QStringLiteral("op_id"), OrderedJson::number(static_cast<qint64>(command.get_id())))
                             .add(QStringLiteral("params"), OrderedJson::numbers(command.get_op_code()))
                             .add(QStringLiteral("text"), OrderedJson::string(command.get_text(false, false, false, false))));
        ai.append(std::move(block));
    }

    OrderedJson out = OrderedJson::object();
    out.add(QStringLiteral("origin_file_name"), OrderedJson::string(monster.origin_file_name))
        .add(QStringLiteral("header"), std::move(header))
        .add(QStringLiteral("sequences"), std::move(sequences))
        .add(QStringLiteral("info_stat"), info_stat_json(monster.info_stat_data))
        .add(QStringLiteral("battle_text"), std::move(texts))
        .add(QStringLiteral("ai"), std::move(ai));
    return out;
}

class DatDumpCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("dat"); }
    QString name() const override { return QStringLiteral("dump"); }
    QString description() const override
    {
        return QStringLiteral("Print a monster file's header, sequences, record, battle texts and AI code as JSON");
    }
    QString arguments_syntax() const override { return QStringLiteral("FILE"); }
    int positional_count() const override { return 1; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        QString json;
        {
            DiagnosticsOnStderr diagnostics;
            GameData& game_data = monster_game_data(context);
            MonsterAnalyser monster(game_data);
            load_monster(monster, game_data, args[0]);
            json = monster_json(monster).to_text();
        }
        cli_out(json + QLatin1Char('\n'));
        return 0;
    }
};

class DatRoundtripCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("dat"); }
    QString name() const override { return QStringLiteral("roundtrip"); }
    QString description() const override
    {
        return QStringLiteral("Load and decode a monster file, then write it unchanged to OUT");
    }
    QString arguments_syntax() const override { return QStringLiteral("IN OUT"); }
    int positional_count() const override { return 2; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        GameData& game_data = monster_game_data(context);
        MonsterAnalyser monster(game_data);
        load_monster(monster, game_data, args[0]);
        monster.write_data_to_file(game_data, args[1]);
        return 0;
    }
};

const CliRegistrar<DatDumpCommand> dump_registrar;
const CliRegistrar<DatRoundtripCommand> roundtrip_registrar;

} // namespace
