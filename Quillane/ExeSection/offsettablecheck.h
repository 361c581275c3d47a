#pragma once
// The check that an offset table read from a file locates texts inside the bytes given for them,
// made before the bytes are cut into texts: a table pointing elsewhere would silently give texts
// made of whatever lies there, or none at all.
#include <QByteArray>
#include <QString>

// `bytes` start with the table (after a count of `count_width` bytes, whose start the entries count
// from) or, with `from_block`, the entries count from the end of the table. Entries 0 and FF FF mean
// "no text" unless `from_block`. `file_pos` is where `bytes` lie in their file, for the message.
// ValueError naming the table, the entry and the allowed range.
void check_offset_table(const QByteArray& bytes, int nb_offset, int count_width, bool from_block, const QString& name,
                        qint64 file_pos);
