/*
 * Writes rows as delimited text and reads such text back. The delimiter and the quote are compared
 * as whole strings, so either may span several characters. quote_field and write_text build the
 * text, and write encodes it as UTF-8 without a byte-order mark. read first runs decode, which
 * refuses bytes that are not strict UTF-8 before converting and drops a leading U+FEFF. It then
 * runs parse, which walks the text once, keeping the field being built, whether that field has
 * started and whether the record had a quoted field, and emits numbered Records.
 */
#include "csvtable.h"


namespace csvtable {

QString quote_field(const QString& field, const QString& delimiter, const QString& quote)
{
    // Example with '"' as the quote: 'a"b' becomes '"a""b"', and parse undoes the doubling on
    // reading; 'ab' is returned as it is.
    if (!field.contains(delimiter) && !field.contains(quote) && !field.contains(QLatin1Char('\n')) &&
        !field.contains(QLatin1Char('\r')))
        return field;
    QString inner = field;
    inner.replace(quote, quote + quote);
    return quote + inner + quote;
}

// A row with no fields writes only line_end, the same as a row of one empty field, and both read
// back as one empty field.
QString write_text(const QList<QStringList>& rows, const QString& delimiter, const QString& quote,
                   const QString& line_end)
{
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += delimiter;
            text += quote_field(row[i], delimiter, quote);
        }
        text += line_end;
    }
    return text;
}

QByteArray write(const QList<QStringList>& rows, const QString& delimiter, const QString& quote)
{
    return write_text(rows, delimiter, quote).toUtf8();
}

QVector<Record> parse(QStringView text, const QString& delimiter, const QString& quote, OpenQuote open_quote)
{
    QVector<Record> records;
    Record record;
    QString field;
    bool field_start = true; // nothing of the current field read yet
    bool quoted = false;     // the current record has a quoted field
    const qsizetype n = text.size();
    // mid past the end yields a shorter view, so a piece never matches across the end of the text.
    auto at = [&](qsizetype i, const QString& piece) { return text.mid(i, piece.size()) == piece; };
    // The field under way is appended even when empty, so an empty line still yields one field;
    // number is one more than the count of records already emitted.
    auto end_record = [&] {
        record.fields.append(field);
        record.number = static_cast<int>(records.size()) + 1;
        // A line holding only "" has one empty field but is not blank, because quoted is set.
        record.blank = record.fields.size() == 1 && field.isEmpty() && !quoted;
        records.append(record);
        record = Record();
        field.clear();
        field_start = true;
        quoted = false;
    };
    qsizetype i = 0;
    while (i < n) {
        if (field_start && at(i, quote)) {
            // Quoted field: up to the next single quote; a doubled quote stands for one.
            quoted = true;
            field_start = false;
            i += quote.size();
            // Characters, line breaks and delimiters alike are taken literally until the closing
            // quote; with KeepField an unclosed quote ends the loop and the rest of the text stays
            // in the field.
            for (;;) {
                if (i >= n) {
                    if (open_quote == OpenQuote::Error)
                        throw ValueError(QStringLiteral("Row %1: a quoted field (%2) is never closed")
                                             .arg(records.size() + 1)
                                             .arg(quote));
                    break;
                }
                if (at(i, quote)) {
                    if (at(i + quote.size(), quote)) {
                        field += quote;
                        i += 2 * quote.size();
                        continue;
                    }
                    // After the closing quote field_start stays false, so characters up to the
                    // next delimiter join the field: '"ab"c,' gives "abc".
                    i += quote.size();
                    break;
                }
                field += text[i++];
            }
            continue;
        }
        if (at(i, delimiter)) {
            record.fields.append(field);
            field.clear();
            field_start = true;
            i += delimiter.size();
            continue;
        }
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break, while a lone CR or LF each end a record, so "a\r\rb"
            // gives "a", a blank record and "b".
            i += (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            end_record();
            continue;
        }
        field += c;
        field_start = false;
        ++i;
    }
    // Emits a last record that has no line break after it; text ending with a break, or empty
    // text, adds nothing more.
    if (!field_start || !record.fields.isEmpty())
        end_record();
    return records;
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
        // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        uint32_t code = b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((data[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (data[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF and
        // surrogates; the lead byte's position is what gets returned.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

} // namespace

QString decode(const QByteArray& bytes, const QString& where)
{
    const qsizetype bad = first_invalid_utf8(bytes);
    if (bad >= 0)
        throw CsvEncodingError(QStringLiteral("%1 is not UTF-8: byte 0x%2 at position %3 (row %4) cannot be decoded")
                                   .arg(where)
                                   .arg(static_cast<uint8_t>(bytes[bad]), 2, 16, QLatin1Char('0'))
                                   .arg(bad)
                                   .arg(bytes.first(bad).count('\n') + 1));
    // fromUtf8 is reached only after every byte has passed the check above.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QVector<QStringList> read(const QByteArray& bytes, const QString& delimiter, const QString& quote, const QString& where)
{
    QVector<QStringList> rows;
    // parse's default OpenQuote::Error makes an unclosed quote throw ValueError here.
    for (Record& record : parse(decode(bytes, where), delimiter, quote))
        rows.append(std::move(record.fields));
    return rows;
}

} // namespace csvtable
