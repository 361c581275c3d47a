#pragma once
// The four translatable text tables of the game executable (draw points, card texts, card names,
// monster scans), found at the positions of exe.json for the language the executable is built for.
// The executable is only read: edited tables leave as .msd files that the game-side loader reads
// in place of the executable's own tables.
#include "gamedata.h"
#include "section.h"
#include "sectionoffsetandtext.h"
#include "sectionsizeandoffsetandtext.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class SectionExeFile : public Section {
public:
    static constexpr int OFFSET_SIZE = 2;

    enum SectionId {
        IGNORED_START_DATA = 0,
        DRAW_TEXT = 1,
        CARD_MENU_DATA = 2,
        IGNORED_DATA = 3,
        CARD_MISC_TEXT = 4,
        CARD_GAME_DATA = 5,
        CARD_NAME = 6,
        SCAN_TEXT = 7,
    };

    // Loads exe.json and the card data into the store when they are not loaded yet. A file too short
    // for the language byte, an exe.json group or key missing, or a text table whose offsets point
    // outside the file is a ValueError/LookupError; nothing is kept.
    SectionExeFile(GameData& game_data, const QByteArray& data_hex);
    SectionExeFile(const SectionExeFile&) = delete;
    SectionExeFile& operator=(const SectionExeFile&) = delete;

    SectionOffsetAndText& get_section_draw_text();
    SectionSizeAndOffsetAndText& get_section_card_misc_text();
    SectionSizeAndOffsetAndText& get_section_card_name();
    SectionOffsetAndText& get_section_scan_text();
    // The eight sections; index = id.
    const std::vector<std::unique_ptr<Section>>& get_section_list() const { return m_section_list; }

    LangType get_lang() const { return m_lang; }
    // False when the language byte matched none of the known values (English is then assumed).
    bool is_lang_detected() const { return m_lang_detected; }
    // True when the positions of exe.json are known to hold for the detected language
    // (its code is listed in confirmed_languages).
    bool is_lang_confirmed() const { return m_lang_confirmed; }
    // "en", "fr", "de", "es", "it": the codes of confirmed_languages.
    static QString lang_code(LangType lang);

    // Rebuilds every section. The executable's own bytes are left as read: it is never written back.
    const QByteArray& update_data_hex() override;

    // The bytes of one .msd file: 4-byte offsets counted from the start of the file, then the texts
    // back to back, each with its terminator (an empty text is one 0 byte). The section is rebuilt
    // first, so the file holds the current texts.
    QByteArray produce_msd(MsdType msd_type);

    QString to_string() const override;

private:
    struct Positions;
    void detect_lang();
    Positions read_positions() const;
    void build_sections(const Positions& positions);

    std::vector<std::unique_ptr<Section>> m_section_list;
    LangType m_lang = LangType::ENGLISH;
    bool m_lang_detected = false;
    bool m_lang_confirmed = false;
};
