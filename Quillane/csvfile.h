#pragma once
// CSV text with a one-character delimiter and any quote character ("§" is two bytes in UTF-8,
// which is why this is not a byte-level reader). Quotes are written only where a field needs them.
#include "quillaneerrors.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Text that is not in the encoding its file must use.
class EncodingError : public QuillaneError {
public:
    using QuillaneError::QuillaneError;
    QString kind() const override { return QStringLiteral("EncodingError"); }
};

QString csv_write(const QList<QStringList>& rows, QChar delimiter, QChar quote,
                  const QString& line_end = QStringLiteral("\r\n"));
// Every record, in file order; a line break inside quotes belongs to its field. An empty line
// gives a row of one empty field.
QList<QStringList> csv_read(const QString& text, QChar delimiter, QChar quote);

// The bytes as UTF-8 text; an EncodingError naming the first byte that is not UTF-8 otherwise.
QString decode_utf8_strictly(const QByteArray& bytes, const QString& where);
