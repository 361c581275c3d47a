#include "hexpatch.h"

#include "atomicfile.h"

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
    m_lines << (indent ? QStringLiteral(" ") : QString()) + hex_upper(address) + QStringLiteral(" = ") + byte_list(bytes);
}

QString HexPatch::byte_list(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString HexPatch::text() const
{
    QString out;
    for (const QString& line : m_lines)
        out += line + QLatin1Char('\n');
    return out;
}

void HexPatch::save(const QString& path) const
{
    write_file_atomically(path, text().toLocal8Bit());
}
