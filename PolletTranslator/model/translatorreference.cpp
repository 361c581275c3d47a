/*
 * Pairs a second, read-only file of the open file's type with the open file's texts by view
 * position and text position. open checks every reference name against the open kind, applies the
 * monster-file rule, creates and opens a fresh kind of that type, then hands it to the
 * constructor. The constructor keeps that kind alive and builds one list of reference texts per
 * open view, noting every view or count that differs; text() reads those lists and mismatch_report
 * turns the notes into lines for the user.
 */
#include "translatorreference.h"

#include "quillaneerrors.h"

#include <QFileInfo>

TranslatorReference::TranslatorReference(std::unique_ptr<TranslatorKind> reference,
                                         const QList<TranslatorView>& open_views, const QString& name)
    : m_kind(std::move(reference)), m_name(name)
{
    const QList<TranslatorView> reference_views = m_kind->views();
    // m_texts gets exactly one list per open view, empty when the reference lacks the view, so
    // text(view, index) can index it by the open file's view number.
    for (qsizetype v = 0; v < open_views.size(); ++v) {
        QList<const FF8Text*> texts;
        const int count = int(open_views[v].texts.size());
        if (v >= reference_views.size()) {
            m_mismatches.append({TranslatorReferenceMismatch::Kind::VIEW_MISSING, int(v), open_views[v].name, count, 0});
            m_texts.append(texts);
            continue;
        }
        // Example: 12 open texts against 10 reference texts record a TEXT_COUNT difference, match
        // the first 10, and leave text(v, 10) and text(v, 11) null.
        const int reference_count = int(reference_views[v].texts.size());
        if (count != reference_count)
            m_mismatches.append(
                {TranslatorReferenceMismatch::Kind::TEXT_COUNT, int(v), open_views[v].name, count, reference_count});
        for (int t = 0; t < count && t < reference_count; ++t)
            texts.append(reference_views[v].texts[t]);
        // The pointers stay valid because m_kind, which owns the texts, lives as long as this
        // object.
        m_matched += int(texts.size());
        m_texts.append(texts);
    }
    // Reference views past the open file's are only reported; m_texts gets no list for them.
    for (qsizetype v = open_views.size(); v < reference_views.size(); ++v)
        m_mismatches.append({TranslatorReferenceMismatch::Kind::VIEW_EXTRA, int(v), reference_views[v].name, 0,
                             int(reference_views[v].texts.size())});
}

void TranslatorReference::check_kind(const TranslatorKind& open_kind, const QString& reference_file_name)
{
    // The kind is decided from the name alone, as for opening any file.
    const TranslatorKindEntry* entry = translator_kind_for_file(reference_file_name);
    if (!entry)
        throw ValueError(QStringLiteral("the reference \"%1\" is not a file the translator knows; the open file is %2")
                             .arg(reference_file_name, translator_kind_display_name(open_kind.file_type())));
    if (entry->file_type != open_kind.file_type())
        throw ValueError(QStringLiteral("the reference is %1, the open file %2")
                             .arg(translator_kind_display_name(entry->file_type),
                                  translator_kind_display_name(open_kind.file_type())));
}

std::unique_ptr<TranslatorReference> TranslatorReference::open(GameData& game_data, TranslatorKind& open_kind,
                                                               const TranslatorOpenRequest& request)
{
    const bool monsters = open_kind.file_type() == FileType::DAT;
    if (request.paths.isEmpty())
        throw ValueError(QStringLiteral("no reference file given"));
    // Every name is checked before anything is read, so one wrong file refuses the whole request.
    for (const QString& path : request.paths)
        check_kind(open_kind, QFileInfo(path).fileName());
    const TranslatorChosenFiles chosen = translator_choose_files(request.paths, monsters);
    if (chosen.paths.isEmpty())
        throw ValueError(QStringLiteral("none of the reference's monster files can be used (c0m127 and numbers from "
                                        "144 up are garbage)"));
    if (chosen.paths.size() > 1 && !monsters)
        throw ValueError(QStringLiteral("a reference is one file; only monster files come several at a time"));
    // check_kind has found a table entry of this type, so this lookup is not null.
    const TranslatorKindEntry* entry = translator_kind_for_type(open_kind.file_type());
    std::unique_ptr<TranslatorKind> reference = entry->create(game_data);
    reference->open({chosen.paths, request.companion_path});
    return std::make_unique<TranslatorReference>(std::move(reference), open_kind.views(), chosen.display_name);
}

QString TranslatorReference::mismatch_report(int shown) const
{
    if (m_mismatches.isEmpty())
        return QString();
    QStringList lines{QStringLiteral("The reference %1 differs from the open file; texts are matched where both have them:")
                          .arg(m_name)};
    // Example: 25 differences with shown at 20 give the heading, 20 lines and "... and 5 more
    // differences".
    for (qsizetype k = 0; k < m_mismatches.size() && k < shown; ++k) {
        const TranslatorReferenceMismatch& m = m_mismatches[k];
        const QString section = QStringLiteral("section %1 \"%2\": ").arg(m.view).arg(m.view_name);
        auto texts = [](int n) { return n == 1 ? QStringLiteral("1 text") : QStringLiteral("%1 texts").arg(n); };
        switch (m.kind) {
        case TranslatorReferenceMismatch::Kind::VIEW_MISSING:
            lines.append(section + QStringLiteral("not in the reference"));
            break;
        case TranslatorReferenceMismatch::Kind::VIEW_EXTRA:
            lines.append(section + QStringLiteral("only in the reference (%1)").arg(texts(m.reference_texts)));
            break;
        case TranslatorReferenceMismatch::Kind::TEXT_COUNT:
            // Only the open count goes through the plural helper: "12 texts, the reference 10".
            lines.append(section + QStringLiteral("%1, the reference %2").arg(texts(m.texts)).arg(m.reference_texts));
            break;
        }
    }
    if (m_mismatches.size() > shown)
        lines.append(QStringLiteral("... and %1 more differences").arg(m_mismatches.size() - shown));
    return lines.join(QLatin1Char('\n'));
}
