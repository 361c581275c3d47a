#pragma once
// Lays out a synthetic monster battle file (c0mNNN.dat) from a description, with the exact byte
// layout the monster writer produces, so that loading a built file and writing it back gives the
// same bytes. The layout is written out here on its own (not taken from the library's layout table)
// so the tests check the library against an independent description of the format.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

namespace testsupport {

// The 380-byte info and stat record, field by field, as the raw bytes/integers stored in the file.
struct MonsterRecordFixture {
    struct Ability {
        uint8_t type = 0;
        uint8_t animation = 0;
        uint16_t id = 0;
    };
    struct Pair {
        uint8_t id = 0;
        uint8_t value = 0;
    };

    QByteArray name;                                    // game-encoded name without terminator (at most 23 bytes)
    std::array<std::array<uint8_t, 4>, 7> stats{};      // hp, str, vit, mag, spr, spd, eva
    std::array<std::array<Ability, 16>, 3> abilities{}; // low, med, high
    uint8_t med_lvl = 0;
    uint8_t high_lvl = 0;
    std::array<uint8_t, 4> byte_flags{}; // byte_flag_0 .. byte_flag_3
    std::array<uint8_t, 3> card{};
    std::array<uint8_t, 3> devour{};
    uint16_t extra_xp = 0;
    uint16_t xp = 0;
    // low/med/high mag, low/med/high mug, low/med/high drop: four (id, value) pairs each
    std::array<std::array<Pair, 4>, 9> draws{};
    uint8_t mug_rate = 0;
    uint8_t drop_rate = 0;
    uint8_t padding = 0;
    uint8_t ap = 0;
    std::array<uint16_t, 8> renzokuken{};
    std::array<uint8_t, 8> elem_def{};
    std::array<uint8_t, 20> status_def{};

    // The record's 380 bytes.
    QByteArray bytes() const;
    // A record with a distinct value in every field (names still empty), handy for decode tests.
    static MonsterRecordFixture sample();
};

struct MonsterFixture {
    struct Sequence {
        int id = 0;
        QByteArray data; // empty: the sequence's offset is 0
    };

    // Sections copied through unchanged, as opaque bytes.
    QByteArray skeleton = QByteArray("SKEL", 4);
    QByteArray model_geometry = QByteArray("GEOMETRY", 8);
    QByteArray model_animation = QByteArray("ANIM", 4);
    QByteArray unknown_section4;
    QByteArray unknown_section6 = QByteArray("CAM6", 4);
    QByteArray sound = QByteArray("AKAO", 4);
    QByteArray unknown_section10;
    QByteArray texture = QByteArray("TIMTEXTURE", 10);

    // Section 5, in storage order; offsets are assigned in this order like the writer does.
    QVector<Sequence> sequences;

    MonsterRecordFixture record;

    // Section 8.
    uint32_t battle_nb_sub = 3;
    QVector<QByteArray> battle_texts;    // game-encoded texts without terminator
    std::array<QByteArray, 5> ai_blocks; // code bytes of the five blocks, stored as given

    // Sections given as raw bytes instead of being built from the description (index 1 .. 11), for
    // layouts the writer would not produce (odd record lengths, shared sequence offsets, garbage ...).
    QMap<int, QByteArray> raw_sections;

    // Header: the number of sections written (11 for a monster file); sections beyond the count are
    // left out of the position table but their bytes still follow.
    uint32_t nb_section = 11;
    // Bytes appended after the file size (not part of the file as described by its header).
    QByteArray trailing;

    // Section bytes of the battle script alone.
    QByteArray battle_script_bytes() const;
    QByteArray sequence_bytes() const;
    // All twelve sections, header first, as the writer lays them out.
    QVector<QByteArray> sections() const;
    // The whole file.
    QByteArray build() const;
    // A filled-in file: sequences, a sample record with the given name, two texts, five small blocks
    // of stop commands already padded like the writer pads them.
    static MonsterFixture sample(const QByteArray& encoded_name = QByteArray());
};

// A code block that ends the way the writer leaves it: the given commands, one stop (op code 0),
// then stops until the length is a non-zero multiple of 4. Only valid for code without jumps.
QByteArray padded_block(const QByteArray& code);

} // namespace testsupport
