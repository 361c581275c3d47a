#pragma once
// kernel.bin: its header, data sections and text sections as kernel_bin_data.json describes them.
// Reading checks the file against the description (sizes, section order, text offsets) and refuses a
// file it could not write back intact; writing recomputes every text offset and section offset.
#include "gamedata.h"
#include "kernelsectiondata.h"
#include "kernelsectionheader.h"
#include "listff8text.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <vector>

class KernelManager {
public:
    // The store must have load_kernel_data done.
    explicit KernelManager(const GameData& game_data);

    // Reads the whole file and builds section_list; on any error nothing loaded before is kept.
    void load_file(const QString& file);
    void load_bytes(const QByteArray& data);
    // Rebuilds every offset and writes the whole file atomically.
    void save_file(const QString& file);
    QByteArray build_bytes();

    // The header, then one section per description entry, in file order (index k = section k).
    const std::vector<std::unique_ptr<Section>>& section_list() const { return m_section_list; }
    // The text sections in file order.
    QList<ListFF8Text*> text_sections() const;
    // The compressibility factor (0 to 3) of a text section's description entry; 0 when it gives none.
    int compressibility_factor(int section_id) const;

private:
    const GameData* m_game_data;
    std::vector<std::unique_ptr<Section>> m_section_list;
};
