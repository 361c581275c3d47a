/*
 * Decides which hub editors open a file, from its name and its first bytes. hub_file_kind settles
 * the kind in a fixed order: the install's fixed kinds and .xlsx first, then the translator's name
 * table, then a monster-file layout check on the header bytes, then an MZ signature.
 * hub_editors_for maps that kind to selector indices and drops the translator wherever its own
 * name rule would give another kind. hub_refusal explains the kinds that are left without an
 * editor.
 */
#include "hubfilekind.h"

#include "bytesio.h"
#include "gameinstall.h"
#include "translatorkind.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Selector indices of the hub (KelvornWidget::TAMSEL_OPTION_ITEMS).
constexpr int AI_EDITOR = 0;
// These values follow the order of the hub's editor list; if that order changes without them,
// files go to the wrong editor.
constexpr int SPREADSHEET = 1;
constexpr int TRANSLATOR = 2;
constexpr int SHOP_EDITOR = 3;
constexpr int CARD_EDITOR = 4;
constexpr int SEQUENCE_EDITOR = 5;
constexpr int DRAW_EDITOR = 6;

// Sections of a monster file: 11, or 2 for the one trigger entity; a little room for files that
// carry a few more.
constexpr quint32 MAX_MONSTER_SECTIONS = 16;

// Maps the translator's file types onto hub kinds. NONE and TKMNMES have no hub kind and give
// UNKNOWN.
HubFileKind kind_of_translator_type(FileType type)
{
    switch (type) {
    case FileType::KERNEL:
        return HubFileKind::KERNEL;
    case FileType::NAMEDIC:
        return HubFileKind::NAMEDIC;
    case FileType::MNGRP:
        return HubFileKind::MENU_ARCHIVE;
    case FileType::EXE:
        return HubFileKind::EXECUTABLE;
    case FileType::DAT:
        return HubFileKind::MONSTER;
    case FileType::REMASTER_DAT:
        return HubFileKind::CARD_NAMES;
    case FileType::FIELD_FS:
        return HubFileKind::FIELD_ARCHIVE;
    case FileType::WORLD_FS:
        return HubFileKind::WORLD_ARCHIVE;
    case FileType::MSD:
        return HubFileKind::FIELD_TEXTS;
    case FileType::NONE:
    case FileType::TKMNMES:
        break;
    }
    return HubFileKind::UNKNOWN;
}

// The translator opens the file only when its own name rule gives it the same kind.
bool translator_takes(HubFileKind kind, const QString& file_name)
{
    // A null entry, where no name rule matches, also refuses.
    const TranslatorKindEntry* entry = translator_kind_for_file(file_name);
    return entry && kind_of_translator_type(entry->file_type) == kind;
}

} // namespace

bool looks_like_monster_file(const QByteArray& head, qint64 size)
{
    // Fewer than 4 bytes cannot hold the section count.
    if (head.size() < 4)
        return false;
    const quint64 count = bytesio::read_le(head, 0, 4);
    if (count == 0 || count > MAX_MONSTER_SECTIONS)
        return false;
    // Worked layout: a count of 2 gives header_size 4 + 8 + 4 = 16, holding the count, two section
    // offsets and the end offset; the first offset must then be 16.
    const qsizetype header_size = static_cast<qsizetype>(4 + 4 * count + 4);
    if (head.size() < header_size || size < header_size)
        return false;
    quint64 previous = static_cast<quint64>(header_size);
    if (bytesio::read_le(head, 4, 4) != previous)
        return false;
    // Each i reads the offset after the previous one, from the second section's offset up to the
    // end offset at 4 + 4 * count. None may be smaller than the one before it; equal offsets,
    // meaning empty sections, pass.
    for (quint64 i = 1; i <= count; ++i) {
        const quint64 offset = bytesio::read_le(head, static_cast<qsizetype>(4 + 4 * i), 4);
        if (offset < previous)
            return false;
        previous = offset;
    }
    // The last offset read is the end offset, which must equal the file size exactly.
    return previous == static_cast<quint64>(size);
}

HubFileKind hub_file_kind(const QString& file_name, const QByteArray& head, qint64 size)
{
    // The header alone: the translator's rule would take it for the archive itself.
    const GameFileKind game_kind = game_file_kind(file_name);
    if (game_kind == GameFileKind::MENU_HEADER)
        return HubFileKind::MENU_HEADER;
    // shop.bin is known by the install's rule; the translator's table is never asked about it.
    if (game_kind == GameFileKind::SHOP)
        return HubFileKind::SHOP;
    if (file_name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return HubFileKind::WORKBOOK;
    const TranslatorKindEntry* entry = translator_kind_for_file(file_name);
    const HubFileKind by_name = entry ? kind_of_translator_type(entry->file_type) : HubFileKind::UNKNOWN;
    // Any .dat that is not named c0m... is a card-name file to the translator; one laid out as a
    // monster file is a monster file under another name.
    if (by_name != HubFileKind::UNKNOWN && by_name != HubFileKind::CARD_NAMES)
        return by_name;
    // A .dat whose name makes it a card-name file but whose bytes have a monster layout reads as
    // MONSTER. A card-name .dat without that layout stays CARD_NAMES. A name the table leaves
    // UNKNOWN still gets the layout check.
    if (looks_like_monster_file(head, size))
        return HubFileKind::MONSTER;
    if (by_name == HubFileKind::CARD_NAMES)
        return by_name;
    // The last resort for an executable under an unknown name is the DOS "MZ" signature.
    if (head.startsWith("MZ"))
        return HubFileKind::EXECUTABLE;
    return HubFileKind::UNKNOWN;
}

HubFileKind hub_file_kind(const QString& path)
{
    QFile file(path);
    // A folder or an unreadable file gives UNKNOWN rather than being judged on an empty head.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return HubFileKind::UNKNOWN;
    // Only the first HUB_FILE_HEAD_SIZE bytes are read; the full size comes from the file itself,
    // for the end-offset check.
    return hub_file_kind(QFileInfo(path).fileName(), file.read(HUB_FILE_HEAD_SIZE), file.size());
}

QList<int> hub_editors_for(HubFileKind kind, const QString& file_name)
{
    // The usual editor comes first in each list; KelvornWidget::open_files takes the first one
    // unless the editor already shown is in the list.
    QList<int> editors;
    switch (kind) {
    case HubFileKind::MONSTER:
        editors = {AI_EDITOR, SEQUENCE_EDITOR, TRANSLATOR, SPREADSHEET};
        break;
    case HubFileKind::EXECUTABLE:
        editors = {TRANSLATOR, CARD_EDITOR, DRAW_EDITOR};
        break;
    case HubFileKind::KERNEL:
    case HubFileKind::NAMEDIC:
    case HubFileKind::MENU_ARCHIVE:
    case HubFileKind::CARD_NAMES:
    case HubFileKind::FIELD_ARCHIVE:
    case HubFileKind::WORLD_ARCHIVE:
    case HubFileKind::FIELD_TEXTS:
        editors = {TRANSLATOR};
        break;
    case HubFileKind::SHOP:
        editors = {SHOP_EDITOR};
        break;
    case HubFileKind::WORKBOOK:
        editors = {SPREADSHEET};
        break;
    case HubFileKind::MENU_HEADER:
    case HubFileKind::UNKNOWN:
        break;
    }
    // For example, x.dat laid out as a monster file is MONSTER here, but the translator's rule
    // makes it CARD_NAMES, so only the AI, sequence and spreadsheet editors remain.
    if (!translator_takes(kind, file_name))
        editors.removeAll(TRANSLATOR);
    return editors;
}

QString hub_refusal(HubFileKind kind, const QString& file_name)
{
    // The menu header gets its own message because it is a known file that is never opened alone;
    // every other kind gets the list of names the editors know.
    if (kind == HubFileKind::MENU_HEADER)
        return QStringLiteral("%1 is the header of the menu archive: open mngrp.bin, the translator then asks for its "
                              "header.")
            .arg(file_name);
    return QStringLiteral("No editor of Kelvorn opens %1: it is none of the files the editors know (c0mNNN.dat, "
                          "kernel.bin, namedic.bin, mngrp.bin, FF8*.exe, off_cards_names_*.dat, field.fs, world.fs, "
                          "a field's .msd, shop.bin, .xlsx).")
        .arg(file_name);
}
