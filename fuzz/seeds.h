#pragma once
// Seed inputs of the harnesses, laid out by the test suite's fixture builders.
#include <QByteArray>
#include <QList>
#include <QString>

class GameData;

namespace kelvornfuzz {

struct Seed {
    QString harness; // HarnessEntry::name
    QString name;    // file name in the seed folder
    QByteArray bytes;
};

// Needs a store with every table loaded (GameData::load_all).
QList<Seed> seed_inputs(GameData& game_data);

} // namespace kelvornfuzz
