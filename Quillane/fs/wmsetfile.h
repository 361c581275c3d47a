#pragma once
// The world map's wmsetXX.obj: 48 sections behind a table of 48 absolute u32 offsets. Sections 13
// (world-map dialogs) and 31 (location names) hold texts: u32 offsets from the section start up
// to a zero entry, then the strings, each ended by 0x00.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

class WmsetFile {
public:
    static constexpr int NB_SECTION = 48;
    // The sections that hold texts (counted from 0).
    static constexpr int TEXT_SECTIONS[] = {13, 31};
    // How a rebuilt text section is padded at its end, so that the sections after it keep their
    // 4-byte alignment. UNCONFIRMED: one reader-writer pads each string to 4 bytes and adds 4 zero
    // bytes; no sample shows what retail files do. Unchanged sections keep their bytes as read.
    static constexpr int TEXT_SECTION_ALIGNMENT = 4;

    // True for "wmset" + two letters + ".obj", in any letter case (the file the game loads). The
    // letters are not checked against a list: "us", "fr", "it" are known, "gr"/"sp" against
    // "de"/"es" is UNCONFIRMED.
    static bool is_wmset_name(const QString& file_name);

    // Throws ArchiveError, prefixed with `what`, for offsets that do not fit the file. Whatever lies
    // between the table and section 0 (UNCONFIRMED: a zero u32 or nothing) is kept as read.
    WmsetFile(const QByteArray& bytes, const QString& what);

    // Texts of one text section: the bytes up to each string's 0x00.
    qsizetype text_count(int section) const { return m_texts.value(section).size(); }
    QByteArray text(int section, qsizetype index) const { return m_texts.value(section).value(index); }
    void set_text(int section, qsizetype index, const QByteArray& encoded);
    QByteArray to_bytes() const;

private:
    QByteArray m_bytes;
    QVector<quint64> m_offsets; // 48 section starts, then the file end
    QMap<int, QVector<QByteArray>> m_texts;
    QMap<int, bool> m_changed;
};
