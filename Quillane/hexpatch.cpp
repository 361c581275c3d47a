/*
 * Builds and reads the line-based patch text. A HexPatch only appends formatted lines to one list,
 * in call order, so the order of calls is the order of the text; text() and save() join them.
 * parse() goes the other way: it keeps only the write lines and adds to each address the value of
 * the last base line above it. load() reads a file and feeds its text to parse().
 */
#include "hexpatch.h"

#include "atomicfile.h"
#include "quillaneerrors.h"

#include <QFile>
#include <QRegularExpression>

// The magnitude is printed after a minus sign: -26 gives "-1A", 26 gives "1A".
QString hex_upper(qint64 value)
{
    if (value < 0)
        return QLatin1Char('-') + QString::number(-value, 16).toUpper();
    return QString::number(value, 16).toUpper();
}

void HexPatch::comment(const QString& text)
{
    m_lines << QLatin1Char('#') + text;
}

void HexPatch::empty_line()
{
    m_lines << QString();
}

void HexPatch::raw_line(const QString& line)
{
    m_lines << line;
}

void HexPatch::base(qint64 value)
{
    m_lines << QLatin1Char('+') + hex_upper(value);
}

void HexPatch::write(qint64 address, const QByteArray& bytes, bool indent)
{
    // With indent, address 0x1A and the bytes 0x90 0x90 give " 1A = 90 90".
    m_lines << (indent ? QStringLiteral(" ") : QString()) + hex_upper(address) + QStringLiteral(" = ") + byte_list(bytes);
}

QString HexPatch::byte_list(const QByteArray& bytes)
{
    // toHex with a separator puts one blank between byte pairs and none at the ends, which is the
    // list parse() splits back on blanks.
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString HexPatch::text() const
{
    QString out;
    // Each line, the last one too, ends in a newline; parse() skips the empty last piece this
    // leaves as an empty line.
    for (const QString& line : m_lines)
        out += line + QLatin1Char('\n');
    return out;
}

void HexPatch::save(const QString& path) const
{
    // toLocal8Bit matches the fromLocal8Bit in load(), so a saved text reads back through the same
    // encoding.
    write_file_atomically(path, text().toLocal8Bit());
}

namespace {

qint64 hex_number(const QString& digits, int line, const QString& what)
{
    // Digits that toLongLong accepts are still refused past twelve, so a base plus an address,
    // each below 16^12, cannot overflow qint64.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 16);
    if (!ok || digits.size() > 12)
        throw ValueError(QStringLiteral("line %1: %2 '%3' is not a hexadecimal number").arg(line).arg(what, digits));
    return value;
}

} // namespace

QList<HexPatchWrite> HexPatch::parse(const QString& text)
{
    static const QRegularExpression base_line(QStringLiteral("^\\+([0-9A-Fa-f]+)$"));
    // The "ADDR:SIZE" line is matched only to be skipped; the write pattern needs an "=", so it
    // would refuse such a line.
    static const QRegularExpression size_line(QStringLiteral("^[0-9A-Fa-f]+:[0-9A-Fa-f]+$"));
    static const QRegularExpression write_line(QStringLiteral("^([0-9A-Fa-f]+)\\s*=\\s*(.*)$"));
    QList<HexPatchWrite> writes;
    // Addresses before any base line get 0. Each base line replaces the one before rather than
    // adding to it: "+400000" followed by "1A = 90" gives address 0x40001A.
    qint64 base = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        // Trimming also drops a carriage return, so a text with CRLF line ends parses the same.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || size_line.match(line).hasMatch())
            continue;
        if (const QRegularExpressionMatch match = base_line.match(line); match.hasMatch()) {
            base = hex_number(match.captured(1), number, QStringLiteral("the base"));
            continue;
        }
        const QRegularExpressionMatch match = write_line.match(line);
        if (!match.hasMatch())
            throw ValueError(QStringLiteral("line %1: '%2' is not a comment, a base (+ADDR) or a write (ADDR = XX XX ...)")
                                 .arg(number)
                                 .arg(line.left(60)));
        HexPatchWrite write;
        write.line = number;
        write.address = base + hex_number(match.captured(1), number, QStringLiteral("the address"));
        // Bytes are split on blanks only. Runs of blanks are fine, but a tab between two bytes
        // leaves one token longer than two digits, which the check below refuses.
        const QStringList bytes = match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (bytes.isEmpty())
            throw ValueError(QStringLiteral("line %1: the write to %2 has no bytes").arg(number).arg(match.captured(1)));
        for (const QString& byte : bytes) {
            bool ok = false;
            const uint value = byte.toUInt(&ok, 16);
            // The length test refuses one-digit bytes such as "A", and longer tokens that toUInt
            // would still read, such as "0A0".
            if (!ok || byte.size() != 2)
                throw ValueError(QStringLiteral("line %1: '%2' is not a byte (two hexadecimal digits)").arg(number).arg(byte));
            write.bytes.append(static_cast<char>(value));
        }
        writes.append(write);
    }
    return writes;
}

QList<HexPatchWrite> HexPatch::load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw FileNotFoundError(QStringLiteral("No such file: '%1'").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    // A patch text of megabytes is no patch of ours.
    if (file.size() > 16 * 1024 * 1024)
        throw ValueError(QStringLiteral("'%1' holds %2 bytes, too many for a patch text").arg(path).arg(file.size()));
    QByteArray bytes = file.readAll();
    // A text editor may have put a UTF-8 byte order mark first (Windows Notepad does).
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return parse(QString::fromLocal8Bit(bytes));
}
