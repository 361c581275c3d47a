#include "csvtable.h"

#include "quillaneerrors.h"

#include <QStringDecoder>

namespace csvtable {

QByteArray write(const QVector<QStringList>& rows, const QString& delimiter, const QString& quote)
{
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += delimiter;
            const QString& field = row[i];
            if (field.contains(delimiter) || field.contains(quote) || field.contains(QLatin1Char('\n')) ||
                field.contains(QLatin1Char('\r'))) {
                QString inner = field;
                inner.replace(quote, quote + quote);
                text += quote + inner + quote;
            } else {
                text += field;
            }
        }
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

QVector<QStringList> read(const QByteArray& bytes, const QString& delimiter, const QString& quote)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        // Name the row of the first bad byte: count the line ends before it.
        const QString lossy = QString::fromUtf8(bytes);
        const qsizetype row = lossy.left(lossy.indexOf(QChar::ReplacementCharacter)).count(QLatin1Char('\n')) + 1;
        throw ValueError(QStringLiteral("The CSV is not valid UTF-8 (row %1)").arg(row));
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const QStringView view(text);
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool row_open = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto end_row = [&] {
        row.append(field);
        rows.append(row);
        row.clear();
        field.clear();
        row_open = false;
    };
    while (i < n) {
        if (!row_open)
            row_open = true;
        if (field.isEmpty() && view.mid(i, quote.size()) == quote) {
            // Quoted field: up to the next single quote; doubled quotes stand for one.
            const int start_row = rows.size() + 1;
            i += quote.size();
            for (;;) {
                if (i >= n)
                    throw ValueError(QStringLiteral("The CSV has a quoted field that never ends (row %1)").arg(start_row));
                if (view.mid(i, quote.size()) == quote) {
                    if (view.mid(i + quote.size(), quote.size()) == quote) {
                        field += quote;
                        i += 2 * quote.size();
                        continue;
                    }
                    i += quote.size();
                    break;
                }
                field += text[i++];
            }
            continue;
        }
        if (view.mid(i, delimiter.size()) == delimiter) {
            row.append(field);
            field.clear();
            i += delimiter.size();
            continue;
        }
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            i += (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            end_row();
            continue;
        }
        field += c;
        ++i;
    }
    if (row_open)
        end_row();
    return rows;
}

} // namespace csvtable
