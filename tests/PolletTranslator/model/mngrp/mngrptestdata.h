#pragma once
// One store for a whole test program (building it reads the staged font and JSON files), and small
// helpers over the menu archive fixture builder.
#include "gamedata.h"
#include "listff8text.h"
#include "mngrpfixture.h"

#include <QList>
#include <QStringList>

namespace mngrptest {

inline GameData& game_data()
{
    static GameData store = [] {
        GameData data;
        data.load_mngrp_data();
        return data;
    }();
    return store;
}

inline QByteArray zt(const QString& text)
{
    return testsupport::mngrp::text(game_data(), text);
}

inline QByteArray enc(const QString& text)
{
    return game_data().translate_str_to_hex(text);
}

template <typename List>
QStringList strings(const List& texts)
{
    QStringList out;
    for (const auto& text : texts)
        out << text->get_str();
    return out;
}

} // namespace mngrptest
