#include "translatorcsv.h"

#include "atomicfile.h"

#include <QStringDecoder>

namespace translatorcsv {

QString quote_field(const QString& field, const QString& delimiter, const QString& quote)
{
    const bool needs_quote = field.contains(delimiter) || field.contains(quote) || field.contains(QLatin1Char('\n')) ||
                             field.contains(QLatin1Char('\r'));
    if (!needs_quote)
        return field;
    QString inner = field;
    inner.replace(quote, quote + quote);
    return quote + inner + quote;
}

QByteArray write_rows(const QList<QStringList>& rows, const QString& delimiter, const QString& quote)
{
    QString out;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += delimiter;
            out += quote_field(row[i], delimiter, quote);
        }
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QList<CsvRecord> read_rows(const QByteArray& bytes, const QString& delimiter, const QString& quote)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CsvEncodingError(QStringLiteral("The CSV file is not UTF-8 text"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool in_quote = false;
    bool row_has_content = false;
    int row = 1;
    auto end_field = [&] {
        record.fields.append(field);
        field.clear();
    };
    auto end_record = [&] {
        end_field();
        if (row_has_content || record.fields.size() > 1) {
            record.row = row;
            records.append(record);
        }
        ++row;
        record = CsvRecord();
        row_has_content = false;
    };
    const qsizetype n = text.size();
    const QStringView view(text);
    auto at = [&](qsizetype c, const QString& piece) { return view.mid(c, piece.size()) == piece; };
    for (qsizetype c = 0; c < n; ++c) {
        const QChar ch = text[c];
        if (in_quote) {
            if (at(c, quote)) {
                if (at(c + quote.size(), quote)) {
                    field += quote;
                    c += 2 * quote.size() - 1;
                } else {
                    in_quote = false;
                    c += quote.size() - 1;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (at(c, quote)) {
            in_quote = true;
            row_has_content = true;
            c += quote.size() - 1;
        } else if (at(c, delimiter)) {
            end_field();
            c += delimiter.size() - 1;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && c + 1 < n && text[c + 1] == QLatin1Char('\n'))
                ++c;
            end_record();
        } else {
            field += ch;
            row_has_content = true;
        }
    }
    if (in_quote)
        throw ValueError(QStringLiteral("Row %1: a quoted field (%2) is never closed").arg(row).arg(quote));
    if (row_has_content || !field.isEmpty() || !record.fields.isEmpty())
        end_record();
    return records;
}

QList<CsvRecord> read_file(const QString& path, const QString& quote)
{
    const QByteArray bytes = read_whole_file(path);
    return read_rows(bytes, GameData::find_delimiter_from_csv_file(path), quote);
}

QString text_for_export(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    return out;
}

QByteArray translation_csv(const QList<TranslatorView>& views)
{
    QList<QStringList> rows{HEADER};
    for (qsizetype v = 0; v < views.size(); ++v)
        for (qsizetype t = 0; t < views[v].texts.size(); ++t)
            rows.append({views[v].name, QString::number(v), QString::number(t),
                         text_for_export(views[v].texts[t]->get_str())});
    return write_rows(rows, EXPORT_DELIMITER);
}

void write_translation_csv(const QString& path, const QList<TranslatorView>& views)
{
    write_file_atomically(path, translation_csv(views));
}

namespace {

int index_field(const CsvRecord& record, int column, const QString& what)
{
    bool ok = false;
    const QString value = record.fields[column].trimmed();
    const int index = value.toInt(&ok);
    if (!ok || index < 0)
        throw CsvImportError(QStringLiteral("Row %1: the %2 \"%3\" is not a number from 0 up")
                                 .arg(record.row).arg(what, record.fields[column]));
    return index;
}

} // namespace

QList<TextChange> check_translation_rows(const QList<CsvRecord>& records, const QList<TranslatorView>& views,
                                         const GameData& game_data)
{
    QList<TextChange> changes;
    for (const CsvRecord& record : records) {
        if (record.row == 1)
            continue; // the header row
        // Spreadsheets may add empty columns after the text; anything else there means the text was cut.
        qsizetype used = record.fields.size();
        while (used > HEADER.size() && record.fields[used - 1].isEmpty())
            --used;
        if (used != HEADER.size())
            throw CsvImportError(QStringLiteral("Row %1 has %2 columns, %3 expected (%4); a text holding the "
                                                "delimiter must be quoted with %5")
                                     .arg(record.row).arg(used).arg(HEADER.size())
                                     .arg(HEADER.join(QStringLiteral(", ")), QUOTE));
        const int view_index = index_field(record, 1, QStringLiteral("Section Widget id"));
        const int text_index = index_field(record, 2, QStringLiteral("Text Sub id"));
        if (view_index >= views.size())
            throw CsvImportError(QStringLiteral("Row %1: Section Widget id %2 does not exist (the file has %3 sections, 0 to %4)")
                                     .arg(record.row).arg(view_index).arg(views.size()).arg(views.size() - 1));
        const TranslatorView& view = views[view_index];
        if (text_index >= view.texts.size())
            throw CsvImportError(QStringLiteral("Row %1: Text Sub id %2 does not exist in section %3 \"%4\" (%5 texts)")
                                     .arg(record.row).arg(text_index).arg(view_index).arg(view.name)
                                     .arg(view.texts.size()));
        QString text = record.fields[3];
        if (text.isEmpty())
            continue;
        text.replace(QLatin1Char('`'), QLatin1Char('\''));
        FF8Text* target = view.texts[text_index];
        if (target->is_fixed_empty())
            throw CsvImportError(QStringLiteral("Row %1: text %2 of section \"%3\" is an entry without text in the "
                                                "file and cannot hold \"%4\"")
                                     .arg(record.row).arg(text_index).arg(view.name, text));
        try {
            game_data.translate_str_to_hex(text);
        } catch (const QuillaneError& error) {
            throw CsvImportError(QStringLiteral("Row %1: \"%2\" cannot be written in the game's font: %3")
                                     .arg(record.row).arg(text, error.message()));
        }
        changes.append({target, text});
    }
    return changes;
}

int apply_changes(const QList<TextChange>& changes)
{
    int changed = 0;
    for (const TextChange& change : changes) {
        if (change.text->get_str() == change.new_text)
            continue;
        change.text->set_str(change.new_text);
        ++changed;
    }
    return changed;
}

int import_translation_csv(const QString& path, const QList<TranslatorView>& views, const GameData& game_data)
{
    return apply_changes(check_translation_rows(read_file(path), views, game_data));
}

} // namespace translatorcsv
