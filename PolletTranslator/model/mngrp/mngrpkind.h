#pragma once
// The menu archive (mngrp.bin with its header mngrphd.bin) in the translator: its texts in the four
// tabs, both files rewritten in place on saving.
#include "listff8text.h"
#include "mngrpmanager.h"
#include "translatorkind.h"

class MngrpKind : public TranslatorKind {
public:
    static constexpr FileType FILE_TYPE = FileType::MNGRP;
    static constexpr const char* KIND_NAME = "mngrp";
    static bool matches(const QString& file_name);

    explicit MngrpKind(GameData& game_data);

    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
    std::optional<TranslatorCompanionFile> companion_file() const override;
    // Without a header file nothing is read: the tabs stay empty and saving is refused.
    void open(const TranslatorOpenRequest& request) override;
    // Walking the archive in order: a string section gives a view of its text list ("Miscellaneous"),
    // a tkmnmes section one view per string section it holds ("Tkmnmes"), a text box section and a
    // refining message section a view of themselves.
    QList<TranslatorView> views() override;
    bool shows_tabs() const override { return true; }
    TranslatorSaveReport save(const QString& folder) override;

    MngrpManager& manager() { return m_manager; }

private:
    MngrpManager m_manager;
    QString m_path;
    QString m_header_path;
};

// A view of a section and its texts, titled with the section's id and name.
TranslatorView mngrp_section_view(const Section& section, const QList<FF8Text*>& texts);
TranslatorView mngrp_section_view(ListFF8Text& list);
