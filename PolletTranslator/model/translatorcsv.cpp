/*
 * Builds the translation CSV from the views and reads one back. Records are parsed, columns are
 * located from the header, and every row is checked against the views by a trial encode.
 * check_translation_csv only collects changes and apply_changes sets them, so a caller applies
 * only after the whole file has passed.
 */
#include "translatorcsv.h"

#include "atomicfile.h"

#include <algorithm>


namespace translatorcsv {

QString quote_field(const QString& field, const QString& delimiter, const QString& quote)
{
    return csvtable::quote_field(field, delimiter, quote);
}

QByteArray write_rows(const QList<QStringList>& rows, const QString& delimiter, const QString& quote)
{
    return csvtable::write(rows, delimiter, quote);
}

QList<CsvRecord> read_rows(const QByteArray& bytes, const QString& delimiter, const QString& quote)
{
    QList<CsvRecord> records;
    // Blank records are dropped without renumbering the rest, so each kept row keeps its own
    // record number.
    for (csvtable::Record& record : csvtable::parse(csvtable::decode(bytes, QStringLiteral("The CSV file")), delimiter, quote))
        if (!record.blank)
            records.append({record.number, std::move(record.fields)});
    return records;
}

QList<CsvRecord> read_file(const QString& path, const QString& quote)
{
    const QByteArray bytes = read_whole_file(path);
    // The delimiter is detected from the file rather than fixed to the export's "|", so a file
    // written with another delimiter still reads.
    return read_rows(bytes, GameData::find_delimiter_from_csv_file(path), quote);
}

QString text_for_export(const QString& text)
{
    QString out = text;
    // CR LF is replaced first so it becomes one backslash n, not two: "a\r\nb" gives "a\nb" with a
    // literal backslash.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    return out;
}

QByteArray translation_csv(const QList<TranslatorView>& views, const ExtraColumns& extra)
{
    QStringList header = HEADER;
    if (extra.reference)
        header.append(REFERENCE_HEADER);
    if (extra.comments)
        header.append(COMMENT_HEADER);
    QList<QStringList> rows{header};
    for (qsizetype v = 0; v < views.size(); ++v)
        for (qsizetype t = 0; t < views[v].texts.size(); ++t) {
            QStringList row{views[v].name, QString::number(v), QString::number(t),
                            text_for_export(views[v].texts[t]->get_str())};
            if (extra.reference)
                row.append(text_for_export(extra.reference(int(v), int(t))));
            // A text without a comment gets an empty cell, so every row has as many cells as the
            // header.
            if (extra.comments)
                row.append(extra.comments->value({int(v), int(t)}));
            rows.append(row);
        }
    return write_rows(rows, EXPORT_DELIMITER);
}

int write_translation_csv(const QString& path, const QList<TranslatorView>& views, const ExtraColumns& extra)
{
    // The count covers every text of the views, one row each, without the header, and is reached
    // only after the write returns.
    write_file_atomically(path, translation_csv(views, extra));
    int written = 0;
    for (const TranslatorView& view : views)
        written += static_cast<int>(view.texts.size());
    return written;
}

namespace {

int index_field(const CsvRecord& record, int column, const QString& what)
{
    bool ok = false;
    // Blanks around the number are allowed, and the message quotes the cell untrimmed; the caller
    // has already checked that the row holds this column.
    const QString value = record.fields[column].trimmed();
    const int index = value.toInt(&ok);
    if (!ok || index < 0)
        throw CsvImportError(QStringLiteral("Row %1: the %2 \"%3\" is not a number from 0 up")
                                 .arg(record.row)
                                 .arg(what, record.fields[column]));
    return index;
}

// Where the import finds its columns.
struct Columns {
    // The defaults are the four-column layout with no Comment column (-1).
    int view = 1;
    int text_index = 2;
    int text = 3;
    int comment = -1;
    int count = 4; // columns of the header (a row may not hold more)
    QStringList names = HEADER;
};

Columns columns_of(const QList<CsvRecord>& records)
{
    Columns columns;
    // Without a first record numbered 1 there is no header to read, and the defaults hold.
    if (records.isEmpty() || records.first().row != 1)
        return columns;
    QStringList names = records.first().fields;
    // Trailing empty header cells are dropped so they do not raise the column count.
    while (!names.isEmpty() && names.last().trimmed().isEmpty())
        names.removeLast();
    auto find = [&](const QString& name) {
        for (qsizetype k = 0; k < names.size(); ++k)
            if (names[k].trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return int(k);
        return -1;
    };
    const int view = find(HEADER[1]);
    const int text_index = find(HEADER[2]);
    const int text = find(HEADER[3]);
    if (view < 0 || text_index < 0 || text < 0)
        return columns; // not our header: the four columns in their order
    columns.view = view;
    columns.text_index = text_index;
    columns.text = text;
    columns.comment = find(COMMENT_HEADER);
    columns.count = int(names.size());
    columns.names = names;
    return columns;
}

} // namespace

CheckedCsv check_translation_csv(const QList<CsvRecord>& records, const QList<TranslatorView>& views,
                                 const GameData&)
{
    const Columns columns = columns_of(records);
    // A row must hold columns up to the highest of the three read columns, plus one: 4 in the
    // default layout.
    const int needed = std::max({columns.view, columns.text_index, columns.text}) + 1;
    CheckedCsv checked;
    checked.has_comment_column = columns.comment >= 0;
    for (const CsvRecord& record : records) {
        // Row 1 is skipped even when its names did not match and the defaults are in use.
        if (record.row == 1)
            continue; // the header row
        // Spreadsheets may add empty columns after the last one, or drop empty cells at the end of a
        // row; anything past the header's columns means the text was cut.
        qsizetype used = record.fields.size();
        // Empty cells past the needed columns are not counted. With a five-column header (Comment
        // added), a row of 4 cells passes, a row of 6 ending in an empty cell counts 5 and passes,
        // and 6 non-empty cells fail.
        while (used > needed && record.fields[used - 1].isEmpty())
            --used;
        if (used < needed || used > columns.count)
            throw CsvImportError(QStringLiteral("Row %1 has %2 columns, %3 expected (%4); a text holding the "
                                                "delimiter must be quoted with %5")
                                     .arg(record.row)
                                     .arg(used)
                                     .arg(columns.count)
                                     .arg(columns.names.join(QStringLiteral(", ")), QUOTE));
        const int view_index = index_field(record, columns.view, QStringLiteral("Section Widget id"));
        const int text_index = index_field(record, columns.text_index, QStringLiteral("Text Sub id"));
        // Here the indexes are only known to be 0 or more; their upper bounds are checked against
        // the views.
        if (view_index >= views.size())
            throw CsvImportError(QStringLiteral("Row %1: Section Widget id %2 does not exist (the file has %3 sections, 0 to %4)")
                                     .arg(record.row)
                                     .arg(view_index)
                                     .arg(views.size())
                                     .arg(views.size() - 1));
        const TranslatorView& view = views[view_index];
        if (text_index >= view.texts.size())
            throw CsvImportError(QStringLiteral("Row %1: Text Sub id %2 does not exist in section %3 \"%4\" (%5 texts)")
                                     .arg(record.row)
                                     .arg(text_index)
                                     .arg(view_index)
                                     .arg(view.name)
                                     .arg(view.texts.size()));
        // Comments are collected for every row, including rows with an empty text; a row shorter
        // than the Comment column gives an empty comment.
        if (checked.has_comment_column)
            checked.comments.append({view_index, text_index,
                                     columns.comment < record.fields.size() ? record.fields[columns.comment] : QString()});
        QString text = record.fields[columns.text];
        FF8Text* target = view.texts[text_index];
        // An empty cell never clears a text, and it is listed only when the text it skips holds
        // something.
        if (text.isEmpty()) {
            if (!target->get_str().isEmpty())
                checked.empty_cells.append({record.row, text_index, view.name});
            continue;
        }
        // The backtick is replaced after the empty check and before encoding, so the change stores
        // the replaced text.
        text.replace(QLatin1Char('`'), QLatin1Char('\''));
        // A target that is fixed empty refuses any non-empty text, even one that would encode.
        if (target->is_fixed_empty())
            throw CsvImportError(QStringLiteral("Row %1: text %2 of section \"%3\" is an entry without text in the "
                                                "file and cannot hold \"%4\"")
                                     .arg(record.row)
                                     .arg(text_index)
                                     .arg(view.name, text));
        // The encoded result is not kept, since the encode only tests the text; its error is
        // rethrown naming the row, the text and the section.
        try {
            // The text's own rules: a SeeD test text's first byte is its answer, 00 included.
            target->encode(text);
        } catch (const QuillaneError& error) {
            throw CsvImportError(QStringLiteral("Row %1: \"%2\" cannot be stored in text %3 of \"%4\": %5")
                                     .arg(record.row)
                                     .arg(text)
                                     .arg(text_index)
                                     .arg(view.name, error.message()));
        }
        checked.changes.append({target, text});
    }
    return checked;
}

QList<TextChange> check_translation_rows(const QList<CsvRecord>& records, const QList<TranslatorView>& views,
                                         const GameData& game_data)
{
    return check_translation_csv(records, views, game_data).changes;
}

int apply_changes(const QList<TextChange>& changes)
{
    int changed = 0;
    for (const TextChange& change : changes) {
        // Texts that would stay equal are not counted. Two rows for one text apply in order and
        // the last wins: A to B then B to C counts 2.
        if (change.text->get_str() == change.new_text)
            continue;
        change.text->set_str(change.new_text);
        ++changed;
    }
    return changed;
}

QString describe_empty_cells(const QList<EmptyCell>& empty_cells, int shown)
{
    QStringList lines;
    // With 12 cells and shown 10 this gives 10 lines, then "... and 2 more rows with an empty text
    // cell"; no cells give an empty string.
    for (qsizetype k = 0; k < empty_cells.size() && k < shown; ++k)
        lines.append(QStringLiteral("Row %1: the text cell is empty; text %2 of \"%3\" was left as it was")
                         .arg(empty_cells[k].row)
                         .arg(empty_cells[k].text_index)
                         .arg(empty_cells[k].view_name));
    if (empty_cells.size() > shown)
        lines.append(QStringLiteral("... and %1 more rows with an empty text cell").arg(empty_cells.size() - shown));
    return lines.join(QLatin1Char('\n'));
}

} // namespace translatorcsv
