#pragma once
// The one pair of helpers through which fixed-width integers are read from and written to buffers.
#include "quillaneerrors.h"

#include <QByteArray>
#include <cstdint>

namespace bytesio {

// Reads `size` bytes at `pos`; bytes past the end of the buffer read as missing (a short read gives
// the smaller number the present bytes hold).
inline uint64_t read_le(const QByteArray& data, qsizetype pos, int size)
{
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value <<= 8;
        if (pos + i >= 0 && pos + i < data.size())
            value |= static_cast<uint8_t>(data[pos + i]);
    }
    return value;
}

inline uint64_t read_be(const QByteArray& data, qsizetype pos, int size)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value <<= 8;
        if (pos + i >= 0 && pos + i < data.size())
            value |= static_cast<uint8_t>(data[pos + i]);
    }
    return value;
}

// Encodes `value` on `size` bytes; a value that does not fit is refused, never wrapped.
inline QByteArray to_le(uint64_t value, int size, const QString& field = QString())
{
    if (size < 8 && (value >> (8 * size)) != 0)
        throw ValueError(QStringLiteral("Value %1 does not fit in %2 byte(s)%3")
                             .arg(value)
                             .arg(size)
                             .arg(field.isEmpty() ? QString() : QStringLiteral(" of field ") + field));
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline void append_le(QByteArray& data, uint64_t value, int size, const QString& field = QString())
{
    data.append(to_le(value, size, field));
}

inline void write_le(QByteArray& data, qsizetype pos, uint64_t value, int size, const QString& field = QString())
{
    const QByteArray bytes = to_le(value, size, field);
    if (data.size() < pos + size)
        data.resize(pos + size, '\0');
    data.replace(pos, size, bytes);
}

} // namespace bytesio
