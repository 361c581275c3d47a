#pragma once
// The one CSV reader and writer behind every CSV Kelvorn exchanges (translations, archive texts, draw
// points): UTF-8, a configurable delimiter and quote (either may be several bytes in UTF-8, such as
// "§"); rows end with CR LF when written, and CR LF, LF or CR are accepted when read.
#include "quillaneerrors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

// A CSV whose bytes are not UTF-8.
class CsvEncodingError : public ValueError {
public:
    using ValueError::ValueError;
    QString kind() const override { return QStringLiteral("CsvEncodingError"); }
};

namespace csvtable {

// A field is quoted only where it needs it: it holds the delimiter, the quote or a line break;
// an inner quote is doubled.
QString quote_field(const QString& field, const QString& delimiter, const QString& quote);
// Rows of quoted fields, each row ended by `line_end`.
QString write_text(const QList<QStringList>& rows, const QString& delimiter, const QString& quote,
                   const QString& line_end = QStringLiteral("\r\n"));
QByteArray write(const QList<QStringList>& rows, const QString& delimiter, const QString& quote);

struct Record {
    int number = 0;     // 1-based, blank lines included; a quoted line break does not start a new record
    QStringList fields; // at least one
    bool blank = false; // an empty line: one empty field that was not quoted
};

// What a quote still open at the end of the text means.
enum class OpenQuote {
    Error,    // ValueError naming the record
    KeepField // the field holds the rest of the text
};

// Splits text into records. A quote opens a quoted field only at the start of a field; elsewhere it
// is an ordinary character.
QVector<Record> parse(QStringView text, const QString& delimiter, const QString& quote,
                      OpenQuote open_quote = OpenQuote::Error);

// The bytes as UTF-8 text, a leading byte-order mark dropped. CsvEncodingError naming `where`, the
// first byte that is not UTF-8, its position and its record otherwise.
QString decode(const QByteArray& bytes, const QString& where);

// decode + parse: every record's fields (a blank line gives one empty field).
QVector<QStringList> read(const QByteArray& bytes, const QString& delimiter, const QString& quote,
                          const QString& where = QStringLiteral("The CSV"));

} // namespace csvtable
