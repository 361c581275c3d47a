#include "lzss.h"

#include "quillaneerrors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lzss {

namespace {

constexpr int RING_SIZE = 4096;
constexpr int RING_START = 0xFEE;
constexpr int MIN_MATCH = 3;
constexpr int MAX_MATCH = 18;

// Output-addressed decoding: ring position p at output index o lies d = (o + 0xFEE - p) & 0xFFF
// bytes back (0 meaning 4096); bytes before the first output byte are the zero-filled ring.
// Decoding stops at `limit` bytes of output.
QByteArray decode(QByteArrayView stream, qsizetype limit)
{
    // Nothing decodes to more than 9 bytes per stream byte, so a huge index size allocates nothing.
    limit = std::min(limit, stream.size() * 9 + MAX_MATCH);
    QByteArray bytes(limit, Qt::Uninitialized);
    char* const out = bytes.data();
    qsizetype o = 0;
    const auto* in = reinterpret_cast<const uint8_t*>(stream.data());
    const auto* const in_end = in + stream.size();
    while (in < in_end && o < limit) {
        unsigned flags = *in++;
        for (int bit = 0; bit < 8 && in < in_end && o < limit; ++bit, flags >>= 1) {
            if (flags & 1) {
                out[o++] = static_cast<char>(*in++);
                continue;
            }
            if (in + 1 >= in_end) { // half a reference: the stream is cut
                in = in_end;
                break;
            }
            const int pos = in[0] | ((in[1] & 0xF0) << 4);
            const int length = (in[1] & 0x0F) + MIN_MATCH;
            in += 2;
            qsizetype distance = (o + RING_START - pos) & (RING_SIZE - 1);
            if (distance == 0)
                distance = RING_SIZE;
            const qsizetype n = std::min<qsizetype>(length, limit - o);
            qsizetype source = o - distance;
            qsizetype k = 0;
            for (; k < n && source + k < 0; ++k) // the zero-filled ring before the first byte
                out[o + k] = '\0';
            if (distance >= n - k && source + k >= 0) {
                std::memcpy(out + o + k, out + source + k, static_cast<size_t>(n - k));
            } else {
                for (; k < n; ++k) // overlapping copy repeats bytes
                    out[o + k] = out[source + k];
            }
            o += n;
        }
    }
    bytes.truncate(o);
    return bytes;
}

} // namespace

QByteArray decompress(QByteArrayView stream, qsizetype expected_size, const QString& what)
{
    // The game reads an entry up to its index size: items after it (the unused flag bits of the
    // last group, or more) are never read, so they do not make the entry unreadable.
    QByteArray bytes = decode(stream, expected_size);
    if (bytes.size() != expected_size)
        throw ArchiveError(QStringLiteral("%1: the LZSS stream decodes to %2 bytes, its index entry says %3")
                               .arg(what)
                               .arg(bytes.size())
                               .arg(expected_size));
    return bytes;
}

QByteArray decompress_prefix(QByteArrayView stream, qsizetype length)
{
    return decode(stream, length);
}

QByteArray compress(QByteArrayView data)
{
    // Hash chains over three-byte prefixes, searched a bounded number of steps back. Matches reach
    // only bytes already written, at most 4078 back, so no reference ever touches the ring's write
    // position.
    constexpr int HASH_BITS = 14;
    constexpr int MAX_CHAIN = 48;
    constexpr qsizetype MAX_DISTANCE = RING_SIZE - MAX_MATCH;
    const auto* src = reinterpret_cast<const uint8_t*>(data.data());
    const qsizetype n = data.size();
    std::vector<int32_t> head(size_t(1) << HASH_BITS, -1);
    std::vector<int32_t> prev(static_cast<size_t>(n), -1);
    auto hash = [&](qsizetype i) {
        return ((uint32_t(src[i]) << 16 | uint32_t(src[i + 1]) << 8 | src[i + 2]) * 2654435761u) >> (32 - HASH_BITS);
    };
    auto insert = [&](qsizetype i) {
        if (i + MIN_MATCH <= n) {
            const uint32_t h = hash(i);
            prev[static_cast<size_t>(i)] = head[h];
            head[h] = static_cast<int32_t>(i);
        }
    };

    QByteArray out;
    out.reserve(n + n / 8 + 16);
    qsizetype flag_pos = -1;
    int bit = 8;
    auto next_item = [&] {
        if (bit == 8) {
            flag_pos = out.size();
            out.append('\0');
            bit = 0;
        }
        return bit++;
    };

    qsizetype i = 0;
    while (i < n) {
        qsizetype best_length = 0, best_source = 0;
        if (i + MIN_MATCH <= n) {
            const qsizetype max_length = std::min<qsizetype>(MAX_MATCH, n - i);
            int steps = 0;
            for (int32_t c = head[hash(i)]; c >= 0 && i - c <= MAX_DISTANCE && steps < MAX_CHAIN; c = prev[c], ++steps) {
                qsizetype length = 0;
                while (length < max_length && src[c + length] == src[i + length])
                    ++length;
                if (length > best_length) {
                    best_length = length;
                    best_source = c;
                    if (length == max_length)
                        break;
                }
            }
        }
        const int b = next_item();
        if (best_length >= MIN_MATCH) {
            const int pos = static_cast<int>((best_source + RING_START) & (RING_SIZE - 1));
            out.append(static_cast<char>(pos & 0xFF));
            out.append(static_cast<char>(((pos >> 4) & 0xF0) | (best_length - MIN_MATCH)));
            for (qsizetype k = 0; k < best_length; ++k)
                insert(i + k);
            i += best_length;
        } else {
            out[flag_pos] = static_cast<char>(out[flag_pos] | (1 << b));
            out.append(static_cast<char>(src[i]));
            insert(i);
            ++i;
        }
    }
    return out;
}

} // namespace lzss
