#pragma once
// The game executable in the translator: its four text tables as four views, saved as .msd files
// into a folder chosen at saving time; the executable itself is only read.
#include "exemanager.h"
#include "translatorkind.h"

class ExeKind : public TranslatorKind {
public:
    static constexpr FileType FILE_TYPE = FileType::EXE;
    static constexpr const char* KIND_NAME = "exe";
    static bool matches(const QString& file_name);

    explicit ExeKind(GameData& game_data);

    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
    void open(const TranslatorOpenRequest& request) override;
    // Draw-point texts, card texts, card names, scan texts.
    QList<TranslatorView> views() override;
    // The unconfirmed-language warning when exe.json does not confirm the positions for the
    // executable's language.
    QStringList warnings() const override;
    std::optional<TranslatorSaveFolder> save_folder() const override;
    TranslatorSaveReport save(const QString& folder) override;

    ExeManager& manager() { return m_manager; }

private:
    ExeManager m_manager;
};
