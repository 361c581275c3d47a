#pragma once
// The translation CSV (UTF-8, "|" delimiter on export, "§" quote, rows ended by CR LF), shared by every
// translator kind, over the common CSV reader and writer (csvtable.h).
//
// File: a header row "Section data name", "Section Widget id", "Text Sub id", "Text", then one row per
// text: view name, view index (from 0), text index within the view (from 0), the text with line breaks
// written as backslash n. Row k of the file (the header being row 1) is the text labelled Line k.
// An export may add "Reference" (the reference text, for reading only) and "Comment" (the translator's
// notes) after these four. The import finds its columns by the header's names (letter case and
// blanks around ignored); a header without "Section Widget id", "Text Sub id" and "Text" is read as
// the four columns in their order, as CSVs always were. Reference is never read; Comment is kept per
// text (TranslatorKind::comment) and written again by the next export.
#include <functional>
#include "csvtable.h"
#include "quillaneerrors.h"
#include "translatorkind.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// A CSV row that cannot be applied; the message names the row and the reason.
class CsvImportError : public ValueError {
public:
    using ValueError::ValueError;
    QString kind() const override { return QStringLiteral("CsvImportError"); }
};

namespace translatorcsv {

inline const QString QUOTE = QStringLiteral("\u00a7");
inline const QString EXPORT_DELIMITER = QStringLiteral("|");
inline const QStringList HEADER{QStringLiteral("Section data name"), QStringLiteral("Section Widget id"),
                                QStringLiteral("Text Sub id"), QStringLiteral("Text")};
inline const QString REFERENCE_HEADER = QStringLiteral("Reference");
inline const QString COMMENT_HEADER = QStringLiteral("Comment");

// One field quoted only where it needs it (delimiter, quote or a line break inside), inner quotes doubled.
QString quote_field(const QString& field, const QString& delimiter, const QString& quote = QUOTE);
// Fields joined into rows ending in CR LF, as UTF-8 bytes (no byte-order mark).
QByteArray write_rows(const QList<QStringList>& rows, const QString& delimiter, const QString& quote = QUOTE);

struct CsvRecord {
    int row = 0; // 1-based record number (a quoted line break does not start a new record)
    QStringList fields;
};
// Parses UTF-8 bytes (a leading byte-order mark is skipped). CsvEncodingError when the bytes are not
// UTF-8, ValueError for a quote left open at the end. Blank lines give no record.
QList<CsvRecord> read_rows(const QByteArray& bytes, const QString& delimiter, const QString& quote = QUOTE);

// Reads a CSV file whose delimiter is detected by GameData::find_delimiter_from_csv_file.
QList<CsvRecord> read_file(const QString& path, const QString& quote = QUOTE);

// Columns after the four: each present when set.
struct ExtraColumns {
    // "Reference": the reference text of (view index, text index), line breaks written as backslash n.
    std::function<QString(int view, int index)> reference;
    // "Comment": the comment of (view index, text index); texts without one get an empty cell.
    const QMap<QPair<int, int>, QString>* comments = nullptr;
};

// The translation CSV of the views, as bytes / written atomically to `path`.
QByteArray translation_csv(const QList<TranslatorView>& views, const ExtraColumns& extra = {});
// Answers how many texts (rows after the header) it wrote.
int write_translation_csv(const QString& path, const QList<TranslatorView>& views, const ExtraColumns& extra = {});

// One checked change of a translation CSV import.
struct TextChange {
    FF8Text* text = nullptr;
    QString new_text;
};
using EmptyCell = TranslatorCsvEmptyCell;
// The Comment cell of one row (empty: the text has no comment).
struct CommentCell {
    int view = 0;
    int index = 0;
    QString comment;
};
struct CheckedCsv {
    QList<TextChange> changes;
    QList<EmptyCell> empty_cells;
    bool has_comment_column = false;
    QList<CommentCell> comments; // one per row, when the CSV has a Comment column
};
// Checks every row as check_translation_rows does and collects the Comment column.
CheckedCsv check_translation_csv(const QList<CsvRecord>& records, const QList<TranslatorView>& views,
                                 const GameData& game_data);
// Checks every row against the views (columns, numeric indexes, indexes in range, text the target
// can hold, as its own encoding rules say) without changing anything: CsvImportError on the first
// fault. Rows with an empty text are skipped (check_translation_csv lists them when their text is
// not empty); "`" becomes "'". The header row (row 1) is skipped.
QList<TextChange> check_translation_rows(const QList<CsvRecord>& records, const QList<TranslatorView>& views,
                                         const GameData& game_data);
// Applies checked changes (only those that change a text); answers how many texts changed.
int apply_changes(const QList<TextChange>& changes);
// "Row 5: the text cell is empty; text 3 of "Name" was left as it was" for each, a few of them when
// there are many (`shown` at most, then how many more).
QString describe_empty_cells(const QList<EmptyCell>& empty_cells, int shown = 10);

// A text as the CSV and the dump write it: line breaks as backslash n.
QString text_for_export(const QString& text);

} // namespace translatorcsv
