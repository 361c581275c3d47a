/*
 * Declares the translator kind for namedic.bin. It owns its SectionString by value and keeps the
 * opened path for saving.
 */
#pragma once
// namedic.bin in the translator: one string section, one view, saved over the opened file.
#include "sectionstring.h"
#include "translatorkind.h"

class NamedicKind : public TranslatorKind {
public:
    static constexpr FileType FILE_TYPE = FileType::NAMEDIC;
    static constexpr const char* KIND_NAME = "namedic";
    // Matches file names on the parts namedic and .bin through translator_file_name_matches.
    static bool matches(const QString& file_name);

    explicit NamedicKind(GameData& game_data);

    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
    void open(const TranslatorOpenRequest& request) override;
    QList<TranslatorView> views() override;
    TranslatorSaveReport save(const QString& folder) override;

    // Gives direct access to the owned section, valid as long as the kind itself.
    SectionString& section() { return m_section; }

private:
    // The section is built from the game data when the kind is constructed, before any file is
    // opened.
    SectionString m_section;
    QString m_path;
};
