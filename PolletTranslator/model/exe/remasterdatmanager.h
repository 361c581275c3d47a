#pragma once
// One card-name file of the remastered edition (off_cards_names*.dat), edited in place:
// CARD_NAME: a count, that many offsets from the start of the file, then the texts;
// CARD_NAME2: one offset from the start of the file, then the text it points to.
#include "gamedata.h"
#include "listff8text.h"
#include "section.h"

#include <QByteArray>
#include <QString>
#include <memory>

class RemasterDatManager {
public:
    explicit RemasterDatManager(const GameData& game_data);

    // From the file's name: "off_cards_names" with a "2" is the second layout; any other name is
    // read with the first, with a log line for a name that is not a card-name file.
    static RemasterCardType remaster_type_from_file_name(const QString& file_name);

    // Reads the whole file. A file that ends inside its offset table or whose offsets point outside
    // it is a ValueError; the previously loaded file then stays loaded.
    void load_file(const QString& file_to_load, RemasterCardType remaster_type);
    void load_data(const QByteArray& data, RemasterCardType remaster_type, const QString& name);

    // Absent until a file is loaded: a SectionSizeAndOffsetAndText (CARD_NAME) or a
    // SectionOffsetAndText (CARD_NAME2).
    Section* get_section() const { return m_section.get(); }
    // The texts of the section (absent until a file is loaded).
    ListFF8Text* get_text_section() const { return m_text_section; }
    RemasterCardType get_remaster_type() const { return m_remaster_type; }

    // The file rebuilt from the current texts.
    QByteArray produce_data();
    // Rebuilds and writes the file atomically, replacing it.
    void save_file(const QString& file_dat);

private:
    const GameData* m_game_data;
    std::unique_ptr<Section> m_section;
    ListFF8Text* m_text_section = nullptr; // owned by m_section
    RemasterCardType m_remaster_type = RemasterCardType::CARD_NAME;
    QByteArray m_tail; // bytes after the last text, kept as read
};
