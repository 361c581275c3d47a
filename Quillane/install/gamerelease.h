#pragma once
// The PC releases whose installs Kelvorn reads.
#include <QString>

enum class GameRelease {
    CD_2000,      // Data\*.fs
    STEAM_2013,   // Data\lang-xx\*.fs
    REMASTER_2019 // main.zzz / other.zzz
};

inline QString game_release_name(GameRelease release)
{
    switch (release) {
    case GameRelease::CD_2000: return QStringLiteral("2000 CD");
    case GameRelease::STEAM_2013: return QStringLiteral("2013 Steam");
    case GameRelease::REMASTER_2019: return QStringLiteral("2019 Remaster");
    }
    return QString();
}
