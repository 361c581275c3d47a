#pragma once
// The menu archive (mngrp.bin with its table of contents mngrphd.bin) as text sections: every section
// that mngrp_bin_data.json describes as text is replaced by its text model, and saving rebuilds texts,
// inner offsets, the tutorial index, the refining tables' message offsets, the archive and its table
// of contents, inside out.
#include "gamedata.h"
#include "m00xmanager.h"
#include "mngrp.h"
#include "mngrphd.h"
#include "textboxmanager.h"

#include <memory>

class MngrpManager {
public:
    struct Files {
        QByteArray mngrp;
        QByteArray mngrphd;
    };

    explicit MngrpManager(GameData& game_data);

    // Reads both files whole and builds everything into a fresh model, which replaces the loaded one
    // only when the whole load succeeded. Bytes the model cannot place (a malformed table of
    // contents, a section that does not fit its kind, sections in an order the rebuild cannot follow)
    // are a ValueError naming what is wrong.
    void load_file(const QString& file_mngrphd, const QString& file_mngrp);
    void load_data(const QByteArray& mngrphd_bytes, const QByteArray& mngrp_bytes);

    // Both files rebuilt in memory (ValueError when a section cannot be written; nothing is written).
    Files build_files();
    // Builds both files, then writes both atomically: the archive first, then its table of contents.
    void save_file(const QString& file_mngrp, const QString& file_mngrphd);

    bool is_loaded() const { return m_mngrp != nullptr; }
    // The archive, whose section list the translator walks; nullptr before the first load.
    Mngrp* mngrp() const { return m_mngrp.get(); }
    Mngrphd* mngrphd() const { return m_mngrphd.get(); }
    TextBoxManager* text_box_manager() const { return m_text_box_manager.get(); }
    m00XManager* m00x_manager() const { return m_m00x_manager.get(); }

private:
    GameData& m_game_data;
    std::unique_ptr<Mngrphd> m_mngrphd;
    std::unique_ptr<Mngrp> m_mngrp;
    std::unique_ptr<TextBoxManager> m_text_box_manager;
    std::unique_ptr<m00XManager> m_m00x_manager;
};
