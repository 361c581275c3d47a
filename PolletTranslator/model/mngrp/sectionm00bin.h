#pragma once
// A refining table of the menu archive (m000 to m004): fixed sub-tables of 8-byte records whose
// first field locates the record's message in the matching message section.
#include "listff8text.h"
#include "m00xbin.h"
#include "section.h"

#include <memory>

class Sectionm00Bin : public Section {
public:
    // m00_id outside 0 to 4 logs "Wrong m00_id, should be in [0;4]" and is a ValueError; bytes shorter
    // than the table are a ValueError too.
    Sectionm00Bin(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset, int m00_id,
                  const QString& name = QString(), ListFF8Text* section_text_linked = nullptr);

    int get_m00_id() const { return m_m00_id; }
    M00xBin& get_m00_bin() { return *m_bin; }
    const M00xBin& get_m00_bin() const { return *m_bin; }
    ListFF8Text* get_section_text_linked() const { return m_section_text_linked; }
    void set_section_text_linked(ListFF8Text* section) { m_section_text_linked = section; }

    // Every record's text_offset, sub-table by sub-table, record by record.
    QList<qint64> get_all_offset() const;
    // The offsets the texts give (record k locates text k), without changing anything. Fewer texts than
    // records, or an offset past 65535, is a ValueError; more texts only log.
    QList<qint64> offsets_by_text_list(const FF8TextList& text_list) const;
    void set_offset_by_text_list(const FF8TextList& text_list);

    // The records, then whatever followed them in the section as read.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

private:
    int m_m00_id;
    std::unique_ptr<M00xBin> m_bin;
    ListFF8Text* m_section_text_linked = nullptr; // not owned
    QByteArray m_tail;
};
