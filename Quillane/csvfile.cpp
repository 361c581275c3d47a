/*
 * Writes and reads delimited text with a chosen delimiter and quote character, and decodes bytes
 * as UTF-8 only when every sequence is well formed. csv_write quotes only the fields that need it;
 * csv_read walks the characters once, tracking whether it is inside quotes and whether a record
 * has begun. decode_utf8_strictly runs a hand-written validator first so that its error can name
 * the first bad byte and its offset.
 */
#include "csvfile.h"

#include "quillaneerrors.h"

#include <QStringDecoder>

QString csv_write(const QList<QStringList>& rows, QChar delimiter, QChar quote, const QString& line_end)
{
    QString out;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& field : row) {
            const bool needs_quotes = field.contains(delimiter) || field.contains(quote) ||
                                      field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
            if (!needs_quotes) {
                fields << field;
                continue;
            }
            QString quoted = field;
            // Quotes inside are doubled: with quote '"' the field a"b is written as "a""b". Every
            // row, the last included, ends with line_end.
            quoted.replace(quote, QString(2, quote));
            fields << quote + quoted + quote;
        }
        out += fields.join(delimiter) + line_end;
    }
    return out;
}

QList<QStringList> csv_read(const QString& text, QChar delimiter, QChar quote)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool record_open = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == quote) {
                // A doubled quote is a literal quote; a single one closes the quoted part, and any
                // later characters are appended unquoted.
                if (i + 1 < n && text[i + 1] == quote) {
                    field += quote;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens quoting only at the start of a field; elsewhere it is an ordinary
        // character.
        if (c == quote && field.isEmpty()) {
            quoted = true;
            record_open = true;
        } else if (c == delimiter) {
            row << field;
            field.clear();
            record_open = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end; a blank line reads as a row of one empty field.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            record_open = false;
        } else {
            field += c;
            record_open = true;
        }
    }
    // Text ending in a line end adds no empty row, and empty text gives no rows; a quote left open
    // takes the rest of the text into its field.
    if (record_open) {
        row << field;
        rows << row;
    }
    return rows;
}

namespace {

// Position of the first byte that does not belong to a well-formed UTF-8 sequence, or -1.
qsizetype first_invalid_utf8(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uint8_t b = data[i];
        int length = 0;
        uint32_t min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            min = 0x10000;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        uint32_t code = b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((data[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (data[i + k] & 0x3F);
        }
        // Rejects overlong forms (C0 80 gives 0, below 0x80), surrogates and values past U+10FFFF;
        // a truncated sequence is reported at its lead byte.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

} // namespace

QString decode_utf8_strictly(const QByteArray& bytes, const QString& where)
{
    const qsizetype bad = first_invalid_utf8(bytes);
    if (bad >= 0)
        throw EncodingError(QStringLiteral("'%1' is not UTF-8: byte 0x%2 at position %3 cannot be decoded")
                                .arg(where)
                                .arg(static_cast<uint8_t>(bytes[bad]), 2, 16, QLatin1Char('0'))
                                .arg(bad));
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder(bytes);
}
