#pragma once
// A table of 2-byte little-endian offsets, each entry an FF8Data with offset_type set.
#include "ff8data.h"
#include "listff8text.h"
#include "section.h"

#include <QList>
#include <vector>

class SectionData : public Section {
public:
    static constexpr int OFFSET_SIZE = 2;

    // Parses nb_offset entries at once. With ignore_empty_offset, 00 00 entries get no FF8Data (later
    // entries keep their table index as id) and nb_offset becomes the number of entries kept.
    SectionData(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset, int nb_offset,
                const QString& name = QString(), ListFF8Text* section_text_linked = nullptr,
                bool ignore_empty_offset = true);
    SectionData(const SectionData&) = delete;
    SectionData& operator=(const SectionData&) = delete;

    QList<qint64> get_all_offset() const;
    const std::vector<FF8Data>& get_offset_list() const { return m_offset_list; }
    int get_nb_offset() const { return m_nb_offset; }

    // Entries holding 0 stay 0 and take no text; every other entry takes a running offset that starts
    // at `shift` and grows by the size of each text in turn. All new offsets are computed before any is
    // written: one that does not fit 2 bytes is a ValueError and the table stays as it was.
    void set_all_offset_by_text_list(const FF8TextList& text_list, qint64 shift = 0);
    // The same walk, each non-zero entry taking the next value of value_list.
    void set_all_offset_by_value_list(const QList<qint64>& value_list);

    // The offsets the text walk would give, without changing anything (ValueError on overflow).
    QList<qint64> offsets_by_text_list(const FF8TextList& text_list, qint64 shift) const;
    // Replaces every entry, zeros included, by the given values in table order (ValueError on a value
    // that does not fit, before anything changes).
    void set_all_offset_values(const QList<qint64>& values);

    // Rebuilds the table. Entries skipped at parsing are written back as 00 00 at their place, so the
    // table keeps the width it was read with.
    const QByteArray& update_data_hex() override;

    ListFF8Text* get_section_text_linked() const { return m_section_text_linked; }
    void set_section_text_linked(ListFF8Text* section) { m_section_text_linked = section; }

    QString to_string() const override;

protected:
    bool is_true() const override { return !m_offset_list.empty(); }

private:
    void check_fits(const QList<qint64>& values) const;
    void replace_entries(const QList<qint64>& values);

    std::vector<FF8Data> m_offset_list;
    int m_nb_offset = 0;
    int m_table_slots = 0;                        // entries of the table as read, skipped ones included
    ListFF8Text* m_section_text_linked = nullptr; // not owned
};
