#pragma once
// A field's dialog file (.msd): u32 offsets from the start of the file (their count is the first
// offset / 4), then the texts. Each text keeps its stored bytes, so a file rebuilt without edits
// is the file as read.
#include <QByteArray>
#include <QString>
#include <QVector>

class MsdFile {
public:
    // Throws ArchiveError, prefixed with `what`, for a table that does not fit the file.
    MsdFile(const QByteArray& bytes, const QString& what);

    qsizetype size() const { return m_texts.size(); }
    // The text's bytes without its terminating 0x00 (and without anything stored after it).
    QByteArray text(qsizetype index) const;
    // Replaces a text with new game-encoded bytes (no terminator: one is added as before).
    void set_text(qsizetype index, const QByteArray& encoded);
    QByteArray to_bytes() const;

private:
    struct Text {
        QByteArray stored; // the bytes from its offset to the next one
        bool changed = false;
    };
    QByteArray m_bytes;
    QVector<Text> m_texts;
};
