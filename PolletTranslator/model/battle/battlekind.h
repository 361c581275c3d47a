#pragma once
// The monster battle files (c0mNNN.dat) in the translator: several files at once, one view per
// monster (its name, then its battle texts), each file saved over itself.
#include "battlemanager.h"
#include "translatorkind.h"

class BattleKind : public TranslatorKind {
public:
    static constexpr FileType FILE_TYPE = FileType::DAT;
    static constexpr const char* KIND_NAME = "monster";
    static bool matches(const QString& file_name);

    explicit BattleKind(GameData& game_data);

    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
    // A hundred monster files take seconds to read and to write: the window does it on its worker.
    // No Cancel: a save stopped between two files would leave the set half-written.
    bool runs_long() const override { return true; }
    // Garbage files among the chosen ones are skipped (logged); when none can be read, nothing opens.
    void open(const TranslatorOpenRequest& request) override;
    QList<TranslatorView> views() override;
    // Names the files skipped as garbage.
    QStringList warnings() const override;
    TranslatorSaveReport save(const QString& folder) override;
    // The save that follows an import writes the import: an interruption is then reported as one.
    TranslatorCsvImportReport import_csv(const QString& csv_path) override;

    BattleManager& manager() { return m_manager; }
    // The files that were skipped as garbage by the last open.
    const QStringList& skipped_files() const { return m_skipped; }

private:
    BattleManager m_manager;
    QStringList m_skipped;
    bool m_imported = false;
};
