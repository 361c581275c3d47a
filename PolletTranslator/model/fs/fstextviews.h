#pragma once
// The texts of a field or world archive as the translator's views: one view per .msd message file
// and one per text section of a wmsetXX.obj, built from the built-in archive tool's text rows (the
// rows of its CSV). The views hold FF8Text objects the window edits in place; beside them the texts
// as the archive last held them, so that the edits can be told apart and turned back into the rows
// an import takes.
#include "ff8text.h"
#include "fstexttable.h"
#include "translatorkind.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class GameData;

class FsTextViews {
public:
    explicit FsTextViews(const GameData& game_data) : m_game_data(&game_data) {}

    // The views of the rows, in row order: consecutive rows of one file (or one wmset section) form
    // a view; a file without texts has none. Throws ValueError naming the text when a text reads
    // back as a string the codec cannot write again (nothing is kept then). Only before views()
    // was handed out: it replaces every text object.
    void build(const QVector<FsTextRow>& rows);
    // The archive's texts again after something else wrote it (a CSV import), put into the same
    // text objects. ValueError when the rows do not have the views' files and counts, or a text
    // cannot be held: nothing changes then.
    void refresh(const QVector<FsTextRow>& rows);
    // The archive now holds the texts as they are (after a save).
    void mark_saved();

    QList<TranslatorView> views() const;
    bool is_empty() const { return m_views.empty(); }
    // Texts whose string differs from the archive's.
    int edited_count() const;
    // The rows of the edited texts, for an import. (The text objects take only texts the codec can
    // write, and the import checks every row once more before anything is written.)
    QVector<FsTextRow> edited_rows() const;
    // Every text as it is now.
    QVector<FsTextRow> rows() const;

    // The title of the view of a row file: "bccent12.msd"; "wmsetus.obj: world map dialogs (section 13)".
    static QString view_name(const QString& row_file);

private:
    struct View {
        QString file; // the rows' file: the path inside its archive, "#<section>" added for a wmset section
        QString name;
        std::vector<std::unique_ptr<FF8Text>> texts;
        QStringList saved; // the texts as the archive holds them
    };
    // Groups the rows by file, checking that a file's rows come together and number its texts from 0.
    static std::vector<std::pair<QString, QStringList>> group(const QVector<FsTextRow>& rows);

    const GameData* m_game_data;
    std::vector<View> m_views;
};
