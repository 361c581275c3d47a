#pragma once
// Lays out a kernel.bin from a description: the sections of the store's kernel_bin_data.json (its
// record counts and sizes, its links), with texts chosen per data section and generated elsewhere.
#include "gamedata.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace kernelfixture {

struct KernelLayout {
    // Per data section id (1-based, as in the JSON): the stored bytes of each text, in field order
    // (record 0's fields, then record 1's ...), fields listed in no_text excluded. Missing texts are
    // generated as "S<section id> T<field index>" with one terminator.
    QMap<int, QList<QByteArray>> texts;
    // Per data section id: field indexes (in the same order) stored as FF FF, without text.
    QMap<int, QSet<int>> no_text;
    // Per data section id: bytes after the section's last record.
    QMap<int, QByteArray> trailing;
    quint32 first_entry = 56;
};

struct KernelFile {
    QByteArray bytes;
    QList<qint64> starts;             // starts[k] = file offset of section k (index 0 unused: the header)
    QMap<int, QList<qint64>> offsets; // per data section id: its text offsets as stored, FF FF included
};

KernelFile build_kernel(const GameData& game_data, const KernelLayout& layout = {});

// A text as the game stores it: its encoding and one terminator.
QByteArray stored_text(const GameData& game_data, const QString& text);
// The generated text of a field.
QString generated_text(int section_id, int field);
// The header entry of section k (4 bytes little-endian at 4 × k).
qint64 header_entry(const QByteArray& bytes, int k);
// Text offset `field` of a data section (record by record, field by field).
qint64 text_offset(const GameData& game_data, const QByteArray& bytes, int data_section_id, int field);

} // namespace kernelfixture
