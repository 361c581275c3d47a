#pragma once
// The patch text (.hext) that a game-side loader applies to the running game: comment lines, base
// lines ("+" and a number added to every later address) and write lines ("ADDR = XX XX ...").
// Addresses are offsets in the game executable; the base turns them into memory addresses.
#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

// One write line of a patch text as read back: `address` has the base of its line added.
struct HexPatchWrite {
    int line = 0; // from 1
    qint64 address = 0;
    QByteArray bytes;
};

// Upper-case hexadecimal without prefix; a negative value keeps its sign ("-1A").
QString hex_upper(qint64 value);

class HexPatch {
public:
    // "#" followed by the text.
    void comment(const QString& text);
    void empty_line();
    // A line written as given (the card patch's "600000:1000").
    void raw_line(const QString& line);
    // "+" and the base in upper-case hexadecimal.
    void base(qint64 value);
    // "ADDR = XX XX ..."; `indent` puts one blank before it.
    void write(qint64 address, const QByteArray& bytes, bool indent = false);

    static QString byte_list(const QByteArray& bytes); // "01 05 0A"

    const QStringList& lines() const { return m_lines; }
    QString text() const;
    // Written whole and atomically, in the platform's text encoding.
    void save(const QString& path) const;

    // The write lines of a patch text, in order. Comments, empty lines and the "ADDR:SIZE" line are
    // skipped; a line that is none of these, a bad number or a byte that is not two hexadecimal
    // digits is a ValueError naming its line ("line 12: ..."). Lower-case digits are accepted.
    static QList<HexPatchWrite> parse(const QString& text);
    // parse() of a file read in the platform's text encoding, a UTF-8 byte order mark first skipped
    // (FileNotFoundError, FileAccessError).
    static QList<HexPatchWrite> load(const QString& path);

private:
    QStringList m_lines;
};
