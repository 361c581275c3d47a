/*
 * Runs the code and width checks on one text, or on every text of the views, and keeps only the
 * texts that fail either check.
 */
#include "translatorcheck.h"

QString TranslatorTextCheck::reason() const
{
    QStringList parts;
    // Code differences come first, then width, joined by "; " when both fail.
    if (codes_differ())
        parts.append(codes.reason);
    if (too_wide())
        parts.append(width.reason());
    return parts.join(QStringLiteral("; "));
}

TranslatorTextCheck translator_check_text(const FF8Text& text, const FF8Text* reference,
                                          const TranslatorWidthCheck& widths)
{
    TranslatorTextCheck check;
    if (reference) {
        // A text still equal to its reference skips the code comparison, so an untranslated text
        // is never a code problem; the width check still runs on it.
        check.untranslated = text.get_str() == reference->get_str();
        if (!check.untranslated)
            check.codes = translator_compare_codes(text, *reference);
    }
    check.width = widths.check(text);
    return check;
}

QList<TranslatorCheckRow> translator_check_views(const QList<TranslatorView>& views, const TranslatorReference* reference,
                                                 const TranslatorWidthCheck& widths)
{
    QList<TranslatorCheckRow> rows;
    for (qsizetype v = 0; v < views.size(); ++v)
        for (qsizetype t = 0; t < views[v].texts.size(); ++t) {
            // Reference texts are looked up by the same view index and text index as the
            // translation.
            const FF8Text* reference_text = reference ? reference->text(int(v), int(t)) : nullptr;
            const TranslatorTextCheck check = translator_check_text(*views[v].texts[t], reference_text, widths);
            if (check.has_problem())
                rows.append({int(v), int(t), check.reason()});
        }
    return rows;
}
