/*
 * Reads the character widths out of the bytes of a font width file. The 8-byte header's two
 * offsets are checked, then the bytes between them are unpacked, two 4-bit widths per byte, into a
 * 256-slot array indexed by character code. from_file only reads the file and passes its bytes and
 * file name to from_bytes.
 */
#include "fontwidthtable.h"

#include "atomicfile.h"
#include "bytesio.h"
#include "quillaneerrors.h"

#include <QFileInfo>

FontWidthTable FontWidthTable::from_bytes(const QByteArray& tdw, const QString& where)
{
    if (tdw.size() < HEADER_SIZE)
        throw ValueError(QStringLiteral("%1 holds %2 bytes, fewer than its %3-byte header: it is not a font width file")
                             .arg(where)
                             .arg(tdw.size())
                             .arg(HEADER_SIZE));
    const uint64_t widths_offset = bytesio::read_le(tdw, 0, 4);
    const uint64_t texture_offset = bytesio::read_le(tdw, 4, 4);
    if (widths_offset < HEADER_SIZE || texture_offset < widths_offset || texture_offset > uint64_t(tdw.size()))
        throw ValueError(QStringLiteral("%1: the offsets are out of order (widths at %2, texture at %3, file of %4 bytes); "
                                        "the widths must lie between the %5-byte header and the texture")
                             .arg(where)
                             .arg(widths_offset)
                             .arg(texture_offset)
                             .arg(tdw.size())
                             .arg(HEADER_SIZE));
    // Two widths per byte: widths at 8 and texture at 120 give 112 bytes, so 224 characters,
    // exactly CODE_COUNT. Any bytes past the first 112 are not read.
    const uint64_t characters = (texture_offset - widths_offset) * 2;
    if (characters < uint64_t(CODE_COUNT))
        throw ValueError(QStringLiteral("%1: the width table holds %2 characters, %3 expected (codes 0x20 to 0xFF)")
                             .arg(where)
                             .arg(characters)
                             .arg(CODE_COUNT));
    FontWidthTable table;
    for (int k = 0; k < CODE_COUNT; ++k) {
        // This index stays inside the file: the checks above put at least CODE_COUNT / 2 bytes
        // between the widths offset and a texture offset that lies within the file.
        const auto byte = static_cast<uint8_t>(tdw[qsizetype(widths_offset) + k / 2]);
        // Even k takes the low nibble and odd k the high one, so byte 0x53 gives code 0x20 width 3
        // and code 0x21 width 5.
        table.m_widths[FIRST_CODE + k] = (k % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
    }
    // A table read from bytes counts as not empty even if every width it holds is 0.
    table.m_empty = false;
    return table;
}

FontWidthTable FontWidthTable::from_file(const QString& path)
{
    return from_bytes(read_whole_file(path), QFileInfo(path).fileName());
}
