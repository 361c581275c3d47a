#pragma once
// The executable's four text tables for the translator: loaded from the executable (only ever read)
// and saved as four .msd files into a folder.
#include "gamedata.h"
#include "sectionexefile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class ExeManager {
public:
    struct MsdFile {
        QString file_name;
        MsdType msd_type;
    };
    // The files save_file writes, in this order.
    static const QList<MsdFile> MSD_FILES;

    // Shown by the window above the tables and printed by the command line when the positions of
    // exe.json are not known to hold for the executable's language.
    static const QString UNCONFIRMED_LANGUAGE_WARNING;

    explicit ExeManager(GameData& game_data);

    // Reads the whole file and builds a new SectionExeFile; on any failure the previous one stays.
    void load_file(const QString& file_exe);
    void load_data(const QByteArray& data);
    // Absent until a file is loaded.
    SectionExeFile* get_exe_section() const { return m_exe_section.get(); }
    // The four text lists in the order the translator shows them: draw-point texts, card texts,
    // card names, scan texts (empty until a file is loaded).
    QList<ListFF8Text*> get_text_sections() const;
    // True when a loaded executable's language is one whose positions are confirmed.
    bool is_lang_confirmed() const { return m_exe_section && m_exe_section->is_lang_confirmed(); }

    // The four .msd files in memory, in the order of MSD_FILES. Throws when any of them cannot be
    // built (a table whose offsets overflow), before anything is written.
    QList<QByteArray> produce_msd_files();
    // Builds all four first, then writes them together into `folder` (created when missing): when
    // building or writing any of them fails, none is replaced.
    void save_file(const QString& folder);

private:
    GameData* m_game_data;
    std::unique_ptr<SectionExeFile> m_exe_section;
};
