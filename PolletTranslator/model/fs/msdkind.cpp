/*
 * Opens one .msd file: it decodes every text into a row named by the file name and builds a single
 * view from those rows. Saving encodes only the edited texts into a copy of the MsdFile and writes
 * that copy atomically. Only then is the copy swapped in and the views marked saved.
 */
#include "msdkind.h"

#include "atomicfile.h"
#include "gamedata.h"
#include "quillaneerrors.h"

#include <QFileInfo>

bool MsdKind::matches(const QString& file_name)
{
    return file_name.endsWith(QLatin1String(".msd"), Qt::CaseInsensitive);
}

void MsdKind::open(const TranslatorOpenRequest& request)
{
    if (request.paths.size() != 1)
        throw ValueError(QStringLiteral("Open one .msd file at a time (%1 given)").arg(request.paths.size()));
    const QString path = request.paths.first();
    const QString name = QFileInfo(path).fileName();
    auto msd = std::make_unique<MsdFile>(read_whole_file(path), name);
    QVector<FsTextRow> rows;
    for (qsizetype t = 0; t < msd->size(); ++t)
        rows.append({name, static_cast<int>(t), game_data().translate_hex_to_str(msd->text(t))});
    // build runs before m_msd and m_path change, so a text the codec rejects keeps the previously
    // opened file.
    m_texts.build(rows);
    m_msd = std::move(msd);
    m_path = path;
}

TranslatorSaveReport MsdKind::save(const QString&)
{
    const QString name = QFileInfo(m_path).fileName();
    // Built on a copy: a text that cannot be encoded leaves the file and the model as they were.
    MsdFile edited = *m_msd;
    for (const FsTextRow& row : m_texts.edited_rows()) {
        const QByteArray before = edited.text(row.index);
        // A text whose string equals what its stored bytes decode to is skipped, so its bytes are
        // not re-encoded.
        if (game_data().translate_hex_to_str(before) == row.text)
            continue; // the stored bytes stay, whatever the codec would make of them
        QByteArray encoded;
        try {
            encoded = game_data().translate_str_to_hex(row.text);
        } catch (const QuillaneError& error) {
            throw ValueError(QStringLiteral("%1, text %2 cannot be encoded: %3").arg(name).arg(row.index).arg(error.message()));
        }
        if (encoded.contains('\0'))
            throw ValueError(QStringLiteral("%1, text %2 holds a 0x00 byte, which would end it early").arg(name).arg(row.index));
        edited.set_text(row.index, encoded);
    }
    // The file is written before the model is updated, so a failed write leaves m_msd and the
    // saved strings unchanged.
    write_file_atomically(m_path, edited.to_bytes());
    *m_msd = std::move(edited);
    m_texts.mark_saved();
    return {QStringLiteral("Data saved to file "), name};
}
