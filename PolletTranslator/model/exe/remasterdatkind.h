#pragma once
// A remastered card-name file (off_cards_names*.dat) in the translator: one view of its texts,
// saved over the opened file. The layout follows the file's name.
#include "remasterdatmanager.h"
#include "translatorkind.h"

class RemasterDatKind : public TranslatorKind {
public:
    static constexpr FileType FILE_TYPE = FileType::REMASTER_DAT;
    static constexpr const char* KIND_NAME = "remaster_dat";
    // Any .dat file but the monster files (c0mNNN.dat), whatever the table's order.
    static bool matches(const QString& file_name);

    explicit RemasterDatKind(GameData& game_data);

    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
    void open(const TranslatorOpenRequest& request) override;
    QList<TranslatorView> views() override;
    TranslatorSaveReport save(const QString& folder) override;

    RemasterDatManager& manager() { return m_manager; }

private:
    RemasterDatManager m_manager;
    QString m_path;
};
