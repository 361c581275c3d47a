#pragma once
// Lays out synthetic game installs of each release in a folder: small archives with the files the
// editors open (placeholder bytes unless given), nested field archives, the executable, and for the
// Remaster the .zzz containers with LZ4 entries (made by liblz4's own compressor).
#include "fsfixture.h"
#include "gamerelease.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace testsupport {

struct InstallFixture {
    GameRelease release = GameRelease::STEAM_2013;
    // Two-letter codes: one Data/lang-xx (2013) or data\lang-xx (Remaster) each; the 2000 release
    // uses the first only.
    QStringList languages{QStringLiteral("en")};
    QVector<FieldFixture> fields{{QStringLiteral("bccent12"), {"Hello", "Bye"}}, {QStringLiteral("bdifrit1"), {"Ifrit"}}};
    QMap<int, QVector<QByteArray>> world_texts{{13, {"Found a draw point"}}, {31, {"Balamb"}}};
    QByteArray kernel = QByteArray("KERNEL") + QByteArray(58, '\x01');
    QByteArray namedic = QByteArray("\x01\x00\x04\x00Nm\x00", 7);
    QByteArray mngrp = QByteArray(96, '\x4D');
    QByteArray mngrphd = QByteArray(16, '\x02');
    QByteArray shop = QByteArray(640, '\x03');
    QMap<int, QByteArray> monsters{{0, QByteArray(120, '\x10')}, {144, QByteArray(80, '\x11')}};
    QByteArray exe = QByteArray("MZ") + QByteArray(62, '\x00');
};

// Writes the install into `folder`; false when a file cannot be written.
bool write_install_fixture(const QString& folder, const InstallFixture& fixture);

// The list language folder of a code in the fixture ("en" -> "eng"; the Remaster: "x").
QString install_fixture_list_language(const InstallFixture& fixture, const QString& language);
// The install path of one of the fixture's archives ("main", "field" ...) for a language:
// "Data/lang-en/main.fs", "Data/main.fs", "main.zzz/data/lang-en/main.fs", "main.zzz/data/field.fs".
QString install_fixture_archive(const InstallFixture& fixture, const QString& archive, const QString& language);

// Every file below `folder`, but those in its sub-folder `skip` (a mod folder inside the game's):
// its bytes and modification time, to show that nothing was written.
QMap<QString, QPair<QByteArray, QDateTime>> folder_snapshot(const QString& folder, const QString& skip = QString());
// Removes, or gives back, the write permission of a folder and of everything in it.
void set_tree_writable(const QString& folder, bool writable);

// A .zzz container of (name, bytes) entries: the table, then the bytes in order.
QByteArray zzz_fixture(const QVector<QPair<QString, QByteArray>>& entries);

} // namespace testsupport
