#pragma once
// kernel.bin in the translator: one view per text section, saved over the opened file, compressible.
#include "kernelmanager.h"
#include "translatorkind.h"

class KernelKind : public TranslatorKind {
public:
    static constexpr FileType FILE_TYPE = FileType::KERNEL;
    static constexpr const char* KIND_NAME = "kernel";
    static bool matches(const QString& file_name);

    explicit KernelKind(GameData& game_data);

    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
    void open(const TranslatorOpenRequest& request) override;
    QList<TranslatorView> views() override;
    TranslatorSaveReport save(const QString& folder) override;
    bool can_compress() const override { return true; }
    // Each text section with the compressibility factor its description gives.
    void compress() override;
    void uncompress() override;

    KernelManager& manager() { return m_manager; }

private:
    KernelManager m_manager;
    QString m_path;
};
