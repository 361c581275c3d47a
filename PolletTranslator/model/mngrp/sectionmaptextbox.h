#pragma once
// The index of the tutorial text boxes: a 4-byte count, then per entry the 2-byte start of one text
// box entry inside its text box section and the 2-byte number of that section.
#include "section.h"

#include <QList>

struct SeekLocationInfo {
    qint64 seek_location = 0;
    qint64 section_number = 0;
};

class SectionMapTextBox : public Section {
public:
    static constexpr int HEADER_SIZE = 4;
    static constexpr int SEEK_LOCATION_SIZE = 2;
    static constexpr int SEEK_SECTION_NB_SIZE = 2;
    static constexpr int ENTRY_SIZE = SEEK_LOCATION_SIZE + SEEK_SECTION_NB_SIZE;

    // Parses at once; a count whose entries run past the bytes is a ValueError.
    SectionMapTextBox(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                      const QString& name = QString());

    const QList<SeekLocationInfo>& get_seek_location_list() const { return m_seek_location_list; }
    // The seek_location of every entry of section `section_id`, in index order.
    QList<qint64> get_offset_list_from_id(qint64 section_id) const;
    // Gives the entries of section `section_number`, in index order, the given locations. The entries
    // keep their place in the index, so an unedited archive is written back as read.
    void set_offset_list_from_id(qint64 section_number, const QList<qint64>& seek_locations);

    // The count as read, then every entry, then whatever followed the entries as read.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

private:
    qint64 m_count = 0;
    QList<SeekLocationInfo> m_seek_location_list;
    QByteArray m_tail;
};
