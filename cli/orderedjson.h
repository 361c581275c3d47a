#pragma once
// JSON output of kelvorn-cli: members stay in the order the commands add them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <utility>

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
    static OrderedJson boolean(bool value) { return raw(value ? QStringLiteral("true") : QStringLiteral("false")); }
    static OrderedJson number(double value) { return raw(QString::number(value, 'g', QLocale::FloatingPointShortest)); }
    static OrderedJson object() { return OrderedJson(Kind::Object); }
    // An object of plain values kept on one line whatever its length (one table row per line).
    static OrderedJson record()
    {
        OrderedJson out(Kind::Object);
        out.m_one_line = true;
        return out;
    }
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
            if (m_kind == Kind::Array || m_one_line || line.size() <= 80)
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
    enum class Kind { Raw,
                      Object,
                      Array };
    OrderedJson(Kind kind = Kind::Raw) : m_kind(kind) {}

    Kind m_kind = Kind::Raw;
    bool m_one_line = false;
    QString m_raw;
    QList<std::pair<QString, OrderedJson>> m_members;
};
