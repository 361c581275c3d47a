/*
 * Turns text rows (file, index, string) into per-file views of FF8Text objects and back into rows.
 * group() checks that each file's rows come together and are numbered from 0. build() makes new
 * text objects from those groups, while refresh() puts new strings into the objects already held
 * once it has checked the layout. Each view's saved list holds the strings the archive has, so
 * edited_count() and edited_rows() compare every text's current string with it, and mark_saved()
 * copies the current strings into it. build() must run before the other calls, and views() hands
 * out raw pointers into the text objects that build() replaces.
 */
#include "fstextviews.h"

#include "gamedata.h"
#include "quillaneerrors.h"

#include <QSet>

namespace {

QString file_name_of(const QString& path)
{
    // Cuts after the last backslash and then after the last slash, so either separator works:
    // "field\\a/b.msd" gives "a/b.msd", then "b.msd".
    return path.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
}

QString where(const QString& view_name, int index)
{
    return QStringLiteral("%1, text %2").arg(view_name).arg(index);
}

} // namespace

QString FsTextViews::view_name(const QString& row_file)
{
    // The last '#' splits off a wmset section: "data/wmsetus.obj#13" gives "wmsetus.obj: world map
    // dialogs (section 13)". Sections other than 13 and 31 are called "texts", and a path with no
    // '#' keeps only its file name.
    const qsizetype hash = row_file.lastIndexOf(QLatin1Char('#'));
    if (hash < 0)
        return file_name_of(row_file);
    const QString section = row_file.mid(hash + 1);
    const QString what = section == QLatin1String("13")   ? QStringLiteral("world map dialogs")
                         : section == QLatin1String("31") ? QStringLiteral("location names")
                                                          : QStringLiteral("texts");
    return QStringLiteral("%1: %2 (section %3)").arg(file_name_of(row_file.left(hash)), what, section);
}

std::vector<std::pair<QString, QStringList>> FsTextViews::group(const QVector<FsTextRow>& rows)
{
    std::vector<std::pair<QString, QStringList>> groups;
    QSet<QString> seen;
    for (const FsTextRow& row : rows) {
        // A group starts whenever the file differs from the previous row's file, and this
        // comparison is case-sensitive.
        if (groups.empty() || groups.back().first != row.file) {
            // seen holds lowercased names, so a file that comes back after another file throws
            // instead of forming a second view. A name repeated with different case throws the
            // same way.
            if (seen.contains(row.file.toLower()))
                throw ValueError(QStringLiteral("%1: its texts are not listed together").arg(view_name(row.file)));
            seen.insert(row.file.toLower());
            groups.emplace_back(row.file, QStringList());
        }
        QStringList& texts = groups.back().second;
        // Indices must run 0, 1, 2 within a file: a row numbered 3 after two texts throws, and so
        // do a repeat or a gap.
        if (row.index != texts.size())
            throw ValueError(QStringLiteral("%1: listed as text %2 after %3 text(s)")
                                 .arg(view_name(row.file))
                                 .arg(row.index)
                                 .arg(texts.size()));
        texts.append(row.text);
    }
    return groups;
}

void FsTextViews::build(const QVector<FsTextRow>& rows)
{
    // Views are built into a local vector and moved into m_views only at the end, so a throw keeps
    // the previous views.
    std::vector<View> views;
    for (auto& [file, texts] : group(rows)) {
        View view;
        view.file = file;
        view.name = view_name(file);
        for (int i = 0; i < texts.size(); ++i) {
            // Each text starts empty with index i. set_str fills it, and its ValueError is thrown
            // again with the view name and the text number.
            auto text = std::make_unique<FF8Text>(*m_game_data, 0, QByteArray(), i);
            try {
                text->set_str(texts[i]);
            } catch (const ValueError& error) {
                throw ValueError(QStringLiteral("%1 reads as \"%2\", which the text codec cannot write back: %3")
                                     .arg(where(view.name, i), texts[i], error.message()));
            }
            view.texts.push_back(std::move(text));
        }
        // saved starts equal to the strings read, so nothing counts as edited right after build.
        view.saved = texts;
        views.push_back(std::move(view));
    }
    m_views = std::move(views);
}

void FsTextViews::refresh(const QVector<FsTextRow>& rows)
{
    const auto groups = group(rows);
    // The layout matches only with the same number of views, the same files in the same order
    // (compared without case) and the same text counts.
    bool same_layout = groups.size() == m_views.size();
    for (size_t v = 0; same_layout && v < groups.size(); ++v)
        same_layout = groups[v].first.compare(m_views[v].file, Qt::CaseInsensitive) == 0 &&
                      groups[v].second.size() == qsizetype(m_views[v].texts.size());
    if (!same_layout)
        throw ValueError(QStringLiteral("the archive's text files or text counts are no longer the ones shown"));
    // Every new text is checked before any object changes.
    for (size_t v = 0; v < groups.size(); ++v)
        for (int i = 0; i < groups[v].second.size(); ++i)
            try {
                // encode is called here only as a check, and its result is dropped. A failing text
                // throws before the second pass changes any object.
                m_views[v].texts[i]->encode(groups[v].second[i]);
            } catch (const ValueError& error) {
                throw ValueError(QStringLiteral("%1 reads as \"%2\", which the text codec cannot write back: %3")
                                     .arg(where(m_views[v].name, i), groups[v].second[i], error.message()));
            }
    for (size_t v = 0; v < groups.size(); ++v) {
        for (int i = 0; i < groups[v].second.size(); ++i)
            if (m_views[v].texts[i]->get_str() != groups[v].second[i])
                m_views[v].texts[i]->set_str(groups[v].second[i]);
        // saved takes the new strings, so after a refresh no text counts as edited.
        m_views[v].saved = groups[v].second;
    }
}

void FsTextViews::mark_saved()
{
    for (View& view : m_views)
        for (size_t i = 0; i < view.texts.size(); ++i)
            view.saved[qsizetype(i)] = view.texts[i]->get_str();
}

QList<TranslatorView> FsTextViews::views() const
{
    QList<TranslatorView> out;
    out.reserve(qsizetype(m_views.size()));
    for (size_t v = 0; v < m_views.size(); ++v) {
        TranslatorView view;
        // The id is the view's position in m_views.
        view.id = int(v);
        view.name = m_views[v].name;
        for (const auto& text : m_views[v].texts)
            view.texts.append(text.get());
        out.append(view);
    }
    return out;
}

int FsTextViews::edited_count() const
{
    int count = 0;
    for (const View& view : m_views)
        for (size_t i = 0; i < view.texts.size(); ++i)
            count += view.texts[i]->get_str() != view.saved[qsizetype(i)] ? 1 : 0;
    return count;
}

QVector<FsTextRow> FsTextViews::edited_rows() const
{
    QVector<FsTextRow> rows;
    for (const View& view : m_views)
        for (size_t i = 0; i < view.texts.size(); ++i)
            if (view.texts[i]->get_str() != view.saved[qsizetype(i)])
                rows.append({view.file, int(i), view.texts[i]->get_str()});
    return rows;
}

QVector<FsTextRow> FsTextViews::rows() const
{
    QVector<FsTextRow> rows;
    for (const View& view : m_views)
        for (size_t i = 0; i < view.texts.size(); ++i)
            rows.append({view.file, int(i), view.texts[i]->get_str()});
    return rows;
}
