#pragma once
// One dialog file (.msd) on its own, as a game install lists a field's texts (or as the loader's
// loose executable texts are stored): one view of its texts, saved over the opened file. Texts left
// as they were keep their stored bytes.
#include "fstextviews.h"
#include "msdfile.h"
#include "translatorkind.h"

#include <memory>

class MsdKind : public TranslatorKind {
public:
    static constexpr FileType FILE_TYPE = FileType::MSD;
    static constexpr const char* KIND_NAME = "msd";
    static bool matches(const QString& file_name);

    explicit MsdKind(GameData& game_data) : TranslatorKind(game_data), m_texts(game_data) {}

    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
    void open(const TranslatorOpenRequest& request) override;
    QList<TranslatorView> views() override { return m_texts.views(); }
    // Every edited text is encoded and checked before the file is written.
    TranslatorSaveReport save(const QString& folder) override;

private:
    std::unique_ptr<MsdFile> m_msd;
    FsTextViews m_texts;
    QString m_path;
};
