#pragma once
// Lays out synthetic menu archives (mngrp.bin with mngrphd.bin) and namedic.bin from a description,
// written out here on their own so the tests check the library against an independent picture of
// the formats. Texts are given as game bytes (terminator included) so the builders need no codec,
// except standard_archive, which fills a whole archive after the store's mngrp_bin_data.json.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class GameData;

namespace testsupport::mngrp {

QByteArray le16(qint64 value);
QByteArray le32(qint64 value);

// A text as the game stores it: its encoding and one terminator.
QByteArray text(const GameData& game_data, const QString& string);

// Count, offsets from byte 0 (nullopt: slot 0 without text), texts back to back. Also namedic.bin.
QByteArray string_section(const QList<std::optional<QByteArray>>& texts);

// A SeeD test string as the game stores it: the answer byte (0-based choice: 0 yes, 1 no), the text
// (game bytes without terminator), one terminator, zeros up to a multiple of 4 bytes.
QByteArray seed_question(quint8 answer, const QByteArray& text);

// Stored value `stored_count`, `nb_slot` slot offsets (groups given in slot order; nullopt: empty
// slot), then the groups back to back. nb_slot defaults to stored_count + 1.
QByteArray tkmnmes_section(const QList<std::optional<QByteArray>>& groups, std::optional<int> stored_count = {});

struct TextBox {
    quint16 origin = 0xFFFF, left = 0xFFFF, right = 0xFFFF;
    QByteArray title; // game bytes without terminator
    QByteArray text;
};
struct TextBoxSection {
    QByteArray bytes;
    QList<qint64> starts;
};
// Entries back to back (length field = size - 1); with `aligned`, each padded with zeros to 4 bytes.
TextBoxSection textbox_section(const QList<TextBox>& boxes, bool aligned = false);
// Count, then (location, section number) pairs.
QByteArray textbox_index(const QList<QPair<qint64, qint64>>& entries);

// The number of records of refining table m00<id> (102, 143, 10, 12, 110).
int m00_record_count(int m00_id);
// A table whose record k has text_offset offsets[k] and other fields derived from k.
QByteArray m00_table(int m00_id, const QList<qint64>& offsets);
struct Messages {
    QByteArray bytes;
    QList<qint64> offsets;
};
Messages m00_messages(const QList<QByteArray>& texts);

struct ArchiveSection {
    QByteArray bytes;
    bool invalid = false;
    qint64 stored_seek = 0xFFFFFFFF; // invalid entries only
    bool unpadded_size = false;      // record the bare length instead of the padded one
};
struct Archive {
    QByteArray mngrp;
    QByteArray mngrphd;
};
// Valid sections back to back from 0, each padded with zeros to a multiple of 2048.
Archive build_archive(const QList<ArchiveSection>& sections);

// A whole archive following the store's mngrp_bin_data.json (which must be loaded): every section of
// the kind the file gives it, texts named after their section, raw sections of `raw_size` bytes.
// With `seed_answers`, the "Test seed" string sections hold SeeD test strings (seed_question) whose
// answers run 0, 1, 0, 1 ...; otherwise plain texts like every string section.
Archive standard_archive(const GameData& game_data, int raw_size = 2048, int texts_per_section = 4,
                         bool seed_answers = false);

} // namespace testsupport::mngrp
