#pragma once
// The hand-written CSV reader and writer: UTF-8, a configurable delimiter and quote character
// (the quote may be several bytes in UTF-8, such as "§"), rows ended by CR LF.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace csvtable {

// A field is quoted only where it needs it: it holds the delimiter, the quote or a line break;
// an inner quote is doubled. Every row ends with CR LF.
QByteArray write(const QVector<QStringList>& rows, const QString& delimiter, const QString& quote);

// Accepts CR LF, LF or CR row ends and an optional byte-order mark. Throws ValueError when the
// bytes are not valid UTF-8 or a quoted field never ends (both name the row).
QVector<QStringList> read(const QByteArray& bytes, const QString& delimiter, const QString& quote);

} // namespace csvtable
