/*
 * Holds the shared AI data table and converts field bytes to and from the values they show. Each
 * encoder checks its range and throws ValueError naming the field and the accepted range; lookups
 * by an unknown name throw LookupError. Flag bytes are split into named bits, with the position of
 * a name in its list giving its bit.
 */
#include "aidata.h"

#include "quillaneerrors.h"

#include <cmath>

const AIData& AIData::instance()
{
    // A function-local static: built on the first call and shared by every later call.
    static const AIData table;
    return table;
}

QStringList AIData::names_of(const QList<FieldDescriptor>& descriptors)
{
    QStringList names;
    names.reserve(descriptors.size());
    for (const FieldDescriptor& descriptor : descriptors)
        names.append(descriptor.name);
    return names;
}

const FieldDescriptor& AIData::info_stat_descriptor(const QString& name) const
{
    for (const FieldDescriptor& descriptor : SECTION_INFO_STAT_LIST_DATA)
        if (descriptor.name == name)
            return descriptor;
    throw LookupError(QStringLiteral("No info and stat field named \"%1\"").arg(name));
}

const QStringList& AIData::byte_flag_names(const QString& flag_field) const
{
    // indexOf gives -1 for a name the list lacks, which falls to the default case.
    switch (BYTE_FLAG_LIST.indexOf(flag_field)) {
    case 0: return SECTION_INFO_STAT_BYTE_FLAG_0_LIST_VALUE;
    case 1: return SECTION_INFO_STAT_BYTE_FLAG_1_LIST_VALUE;
    case 2: return SECTION_INFO_STAT_BYTE_FLAG_2_LIST_VALUE;
    case 3: return SECTION_INFO_STAT_BYTE_FLAG_3_LIST_VALUE;
    default:
        throw LookupError(QStringLiteral("No flag field named \"%1\"").arg(flag_field));
    }
}

int ByteFlags::value(const QString& name) const
{
    // Linear search; the first bit with the name wins.
    for (const auto& bit : bits)
        if (bit.first == name)
            return bit.second;
    throw LookupError(QStringLiteral("No flag bit named \"%1\"").arg(name));
}

void ByteFlags::set_value(const QString& name, int value)
{
    for (auto& bit : bits)
        if (bit.first == name) {
            bit.second = value;
            return;
        }
    throw LookupError(QStringLiteral("No flag bit named \"%1\"").arg(name));
}

ByteFlags AIData::decode_flag_byte(uint8_t byte, const QStringList& names)
{
    ByteFlags flags;
    // Bit 0 is the lowest bit. Example: byte 5 with names a, b, c gives a=1, b=0, c=1. Bits with
    // no name are dropped, and names past the eighth are ignored.
    for (int bit = 0; bit < names.size() && bit < 8; ++bit)
        flags.bits.append({names[bit], (byte >> bit) & 1});
    return flags;
}

uint8_t AIData::encode_flag_byte(const ByteFlags& flags, const QString& field)
{
    // Positions in the list give the bit numbers, so a byte decoded by decode_flag_byte encodes
    // back the same when its names cover every set bit.
    if (flags.bits.size() > 8)
        throw ValueError(QStringLiteral("%1 holds %2 flags, a byte has room for 8").arg(field).arg(flags.bits.size()));
    uint8_t byte = 0;
    for (int bit = 0; bit < flags.bits.size(); ++bit) {
        const int value = flags.bits[bit].second;
        if (value != 0 && value != 1)
            throw ValueError(QStringLiteral("%1: flag \"%2\" must be 0 or 1, not %3")
                                 .arg(field, flags.bits[bit].first)
                                 .arg(value));
        // Bits past the list's size stay 0.
        byte |= static_cast<uint8_t>(value << bit);
    }
    return byte;
}

static ValueError does_not_fit(const QString& field, const QString& value, const QString& detail)
{
    return ValueError(QStringLiteral("%1: value %2 does not fit in its byte (%3)").arg(field, value, detail));
}

int AIData::decode_elem_def(uint8_t byte)
{
    // Steps of 10: byte 0 gives 900 and byte 255 gives -1650.
    return 900 - 10 * byte;
}

uint8_t AIData::encode_elem_def(int value, const QString& field)
{
    // Floor division, also for values above 900 (905 gives -1, which is refused).
    const qint64 diff = 900 - static_cast<qint64>(value);
    // Example: 895 gives diff 5 and byte 0, which decodes to 900; -1659 gives diff 2559 and byte
    // 255; -1660 gives 256 and is refused; 901 gives diff -1 and byte -1.
    const qint64 byte = diff >= 0 ? diff / 10 : -((-diff + 9) / 10);
    if (byte < 0 || byte > 255)
        throw does_not_fit(field, QString::number(value), QStringLiteral("accepted: -1659 to 900"));
    return static_cast<uint8_t>(byte);
}

int AIData::decode_status_def(uint8_t byte)
{
    // Byte 0 gives -100 and byte 255 gives 155.
    return byte - 100;
}

uint8_t AIData::encode_status_def(int value, const QString& field)
{
    // Widened to qint64 so that a value near the int limit cannot overflow when 100 is added.
    const qint64 byte = static_cast<qint64>(value) + 100;
    if (byte < 0 || byte > 255)
        throw does_not_fit(field, QString::number(value), QStringLiteral("accepted: -100 to 155"));
    return static_cast<uint8_t>(byte);
}

double AIData::decode_rate(uint8_t byte)
{
    // Byte 255 gives 100.0 and byte 0 gives 0.0.
    return byte * 100.0 / 255.0;
}

uint8_t AIData::encode_rate(double percentage, const QString& field)
{
    // NaN and infinities are refused before any arithmetic.
    if (!std::isfinite(percentage))
        throw does_not_fit(field, QString::number(percentage), QStringLiteral("not a number"));
    const double exact = percentage * 255.0 / 100.0;
    // Round half to even: 127.5 gives 128, 76.5 gives 76.
    double rounded = std::floor(exact);
    const double rest = exact - rounded;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;
    // The check runs after rounding, so -0.1 % (exact -0.255, which rounds to 0) and 100.1 %
    // (255.255, which rounds to 255) are both accepted.
    if (rounded < 0.0 || rounded > 255.0)
        throw does_not_fit(field, QString::number(percentage), QStringLiteral("accepted: 0 to 100 %"));
    return static_cast<uint8_t>(rounded);
}

uint8_t AIData::encode_byte(qint64 value, const QString& field)
{
    if (value < 0 || value > 255)
        throw does_not_fit(field, QString::number(value), QStringLiteral("accepted: 0 to 255"));
    return static_cast<uint8_t>(value);
}

uint16_t AIData::encode_u16(qint64 value, const QString& field)
{
    // The message differs from does_not_fit because the field spans two bytes.
    if (value < 0 || value > 65535)
        throw ValueError(QStringLiteral("%1: value %2 does not fit in its two bytes (accepted: 0 to 65535)")
                             .arg(field)
                             .arg(value));
    return static_cast<uint16_t>(value);
}
