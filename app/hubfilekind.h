#pragma once
// Which editor of the hub opens a file handed to the hub as a whole (dropped on the window): the
// kind of the file from its name, by the command line's own rules (the translator's kind table, as
// `translate` uses it, and the install's file kinds, as `game list` names them), and from its first
// bytes where the name says nothing sure (a monster file under another name, an executable).
#include <QByteArray>
#include <QList>
#include <QString>

enum class HubFileKind {
    MONSTER,       // c0mNNN.dat, or any file laid out as one
    KERNEL,        // kernel.bin
    NAMEDIC,       // namedic.bin
    MENU_ARCHIVE,  // mngrp.bin
    MENU_HEADER,   // mngrphd.bin: opened with its archive, never alone
    EXECUTABLE,    // FF8.exe and the like
    CARD_NAMES,    // the Remaster's off_cards_names_*.dat
    FIELD_ARCHIVE, // field.fs
    WORLD_ARCHIVE, // world.fs
    FIELD_TEXTS,   // one field's texts, NAME.msd
    SHOP,          // shop.bin
    WORKBOOK,      // .xlsx
    UNKNOWN,
};

// The number of first bytes hub_file_kind looks at.
constexpr int HUB_FILE_HEAD_SIZE = 64;

// The kind of a file named `file_name` (no folder needed) whose first bytes are `head` (up to
// HUB_FILE_HEAD_SIZE of them) and whose size is `size`.
HubFileKind hub_file_kind(const QString& file_name, const QByteArray& head, qint64 size);
// The same for a file on disk; UNKNOWN when it cannot be read.
HubFileKind hub_file_kind(const QString& path);

// True when `head` and `size` are laid out as a monster file: a section count, the sections' offsets
// from the end of the header on, never going back, and an end offset equal to the size.
bool looks_like_monster_file(const QByteArray& head, qint64 size);

// The editors (selector indices of the hub) that open a file of `kind` named `file_name`, the usual
// one first; empty when none does.
QList<int> hub_editors_for(HubFileKind kind, const QString& file_name);

// Why no editor opens the file named `file_name` of `kind` (a kind hub_editors_for has no editor for).
QString hub_refusal(HubFileKind kind, const QString& file_name);
