/*
 * Keeps the open file's texts, a snapshot of their strings taken at set_views, and optional
 * reference texts, and answers row filters, counts, find and replace over them. set_views must
 * come before any query, because is_edited reads m_opened at the same view and text indices.
 * Searches run on the editor form, where the two-character marker backslash-n is a line break, so
 * match positions are editor positions. replace_one and replace_all rebuild that form and hand it
 * to store, which converts back and returns the QuillaneError message set_str throws. Filters and
 * counts use the same per-text predicates, so shown_rows and counts agree.
 */
#include "translatorsearch.h"

#include "ff8text.h"
#include "quillaneerrors.h"

void TranslatorSearch::set_views(const QList<TranslatorView>& views)
{
    m_views = views;
    // m_opened is rebuilt to mirror m_views text for text, so calling set_views again makes every
    // text count as unedited.
    m_opened.clear();
    m_opened.reserve(views.size());
    for (const TranslatorView& view : views) {
        QStringList texts;
        texts.reserve(view.texts.size());
        for (const FF8Text* text : view.texts)
            texts.append(text->get_str());
        m_opened.append(texts);
    }
}

void TranslatorSearch::set_references(const QList<QStringList>& references)
{
    m_references = references;
    // Editor forms are built once here, so find does not convert every reference on each
    // keystroke; m_references keeps the stored forms for reference() and is_untranslated.
    m_reference_editor_forms.clear();
    for (const QStringList& view : references) {
        QStringList forms;
        forms.reserve(view.size());
        for (const QString& text : view)
            forms.append(editor_form(text));
        m_reference_editor_forms.append(forms);
    }
}

std::optional<QString> TranslatorSearch::reference(int view, int text) const
{
    // Bounds-checked, unlike the other predicates: a reference list shorter than the views gives
    // no reference for the texts beyond it, instead of an out-of-range read.
    if (view < 0 || view >= m_references.size() || text < 0 || text >= m_references[view].size())
        return std::nullopt;
    return m_references[view][text];
}

bool TranslatorSearch::can_filter(TranslatorFilter filter) const
{
    // Untranslated needs references, CodeDifferences needs both references and the code check, and
    // TooWide needs only the width check; the trailing false covers a value outside the enum.
    switch (filter) {
    case TranslatorFilter::All:
    case TranslatorFilter::Edited:
        return true;
    case TranslatorFilter::Untranslated:
        return has_references();
    case TranslatorFilter::CodeDifferences:
        return has_references() && has_code_check();
    case TranslatorFilter::TooWide:
        return has_width_check();
    }
    return false;
}

bool TranslatorSearch::is_edited(int view, int text) const
{
    // No bounds check: view and text must index both m_views and m_opened, which holds after
    // set_views as long as the views' text lists keep their lengths.
    return m_views[view].texts[text]->get_str() != m_opened[view][text];
}

bool TranslatorSearch::is_untranslated(int view, int text) const
{
    const std::optional<QString> ref = reference(view, text);
    // Untranslated means the stored string still equals its reference; a text with no reference at
    // that index is never untranslated.
    return ref && *ref == m_views[view].texts[text]->get_str();
}

bool TranslatorSearch::has_code_difference(int view, int text) const
{
    if (!m_code_check)
        return false;
    // The callback is asked only when a reference exists at that index, so a text past the
    // reference lists never counts as a code difference.
    return reference(view, text) && m_code_check(view, text);
}

bool TranslatorSearch::is_too_wide(int view, int text) const
{
    // Without a width check no text is too wide.
    return m_width_check && m_width_check(view, text);
}

bool TranslatorSearch::passes(TranslatorFilter filter, int view, int text) const
{
    switch (filter) {
    case TranslatorFilter::All:
        return true;
    case TranslatorFilter::Edited:
        return is_edited(view, text);
    case TranslatorFilter::Untranslated:
        return is_untranslated(view, text);
    case TranslatorFilter::CodeDifferences:
        return has_code_difference(view, text);
    case TranslatorFilter::TooWide:
        return is_too_wide(view, text);
    }
    // A value outside the enum shows the row.
    return true;
}

QList<QList<bool>> TranslatorSearch::shown_rows(TranslatorFilter filter) const
{
    // The result has the shape of m_views: one flag per text, in view and text order.
    QList<QList<bool>> out;
    out.reserve(m_views.size());
    for (int v = 0; v < m_views.size(); ++v) {
        QList<bool> rows;
        rows.reserve(m_views[v].texts.size());
        for (int t = 0; t < m_views[v].texts.size(); ++t)
            rows.append(passes(filter, v, t));
        out.append(rows);
    }
    return out;
}

TranslatorTextCounts TranslatorSearch::counts() const
{
    // Each text adds 1 to texts and 1 to each count whose predicate holds, since a bool adds as 0
    // or 1. A text that is edited and too wide adds 1 to edited and 1 to too_wide.
    TranslatorTextCounts counts;
    for (int v = 0; v < m_views.size(); ++v)
        for (int t = 0; t < m_views[v].texts.size(); ++t) {
            ++counts.texts;
            counts.edited += is_edited(v, t);
            counts.untranslated += is_untranslated(v, t);
            counts.code_differences += has_code_difference(v, t);
            counts.too_wide += is_too_wide(v, t);
        }
    return counts;
}

QString TranslatorSearch::editor_form(const QString& stored)
{
    QString out = stored;
    // Stored "A\nB" with a literal backslash and n becomes two editor lines. stored_form reverses
    // this, so a line break stored directly would come back as a marker after a round trip.
    return out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

QString TranslatorSearch::stored_form(const QString& editor_text)
{
    QString out = editor_text;
    return out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QRegularExpression TranslatorSearch::expression(const TranslatorSearchQuery& query, QString* error)
{
    // Letters with accents are word letters too, and "é" matches "É" without case.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!query.match_case)
        options |= QRegularExpression::CaseInsensitiveOption;
    QString pattern;
    switch (query.mode) {
    case TranslatorSearchQuery::Mode::Plain:
        pattern = QRegularExpression::escape(query.pattern);
        break;
    case TranslatorSearchQuery::Mode::WholeWord:
        // A word letter at either end must not run on into another; an end that is not a letter (the
        // brace of a code, "{Squall}") needs nothing around it.
        pattern = QRegularExpression::escape(query.pattern);
        // "Squall" gets lookarounds at both ends, so it does not match inside "Squalls".
        // "{Squall}" begins and ends with a brace, so it is only escaped and still matches inside
        // "x{Squall}y".
        if (!query.pattern.isEmpty() && (query.pattern.front().isLetterOrNumber() || query.pattern.front() == QLatin1Char('_')))
            pattern.prepend(QStringLiteral("(?<![\\w])"));
        if (!query.pattern.isEmpty() && (query.pattern.back().isLetterOrNumber() || query.pattern.back() == QLatin1Char('_')))
            pattern.append(QStringLiteral("(?![\\w])"));
        break;
    case TranslatorSearchQuery::Mode::RegularExpression:
        pattern = query.pattern;
        break;
    }
    QRegularExpression re(pattern, options);
    // The invalid expression is still returned: callers test isValid, and the message carries Qt's
    // error text and offset.
    if (!re.isValid() && error)
        *error = QStringLiteral("Invalid regular expression: %1 (at position %2)")
                     .arg(re.errorString())
                     .arg(re.patternErrorOffset());
    return re;
}

TranslatorFindResult TranslatorSearch::find(const TranslatorSearchQuery& query, const RowPredicate& shown) const
{
    TranslatorFindResult result;
    // An empty pattern gives no matches and no error.
    if (query.pattern.isEmpty())
        return result;
    const QRegularExpression re = expression(query, &result.error);
    if (!re.isValid())
        return result;
    // Both sets both flags; Texts sets only texts, and References sets only references.
    const bool texts = query.scope != TranslatorSearchQuery::Scope::References;
    const bool references = query.scope != TranslatorSearchQuery::Scope::Texts;
    const auto collect = [&](const QString& subject, int v, int t, bool in_reference) {
        QRegularExpressionMatchIterator it = re.globalMatch(subject);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Zero-length matches, as from "a*" or "^", are dropped, so every reported match has
            // characters to select or replace.
            if (m.capturedLength() > 0)
                result.matches.append({v, t, in_reference, int(m.capturedStart()), int(m.capturedLength())});
        }
    };
    for (int v = 0; v < m_views.size(); ++v)
        for (int t = 0; t < m_views[v].texts.size(); ++t) {
            // An empty predicate accepts every row.
            if (shown && !shown(v, t))
                continue;
            if (texts)
                collect(editor_form(m_views[v].texts[t]->get_str()), v, t, false);
            if (references && v < m_reference_editor_forms.size() && t < m_reference_editor_forms[v].size())
                collect(m_reference_editor_forms[v][t], v, t, true);
        }
    return result;
}

QString TranslatorSearch::expand(const TranslatorSearchQuery& query, const QString& replacement,
                                 const QRegularExpressionMatch& match)
{
    // In Plain and WholeWord modes the replacement goes in literally, backslashes included.
    if (query.mode != TranslatorSearchQuery::Mode::RegularExpression)
        return replacement;
    // \1 .. \9 are the groups, \0 the whole match, \\ a backslash; any other backslash stays as typed
    // (a "\n" is the line-break marker the texts use).
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar next = replacement[i + 1];
            // Only one digit is read, so "\12" is group 1 followed by "2". A group that does not
            // exist or did not take part adds an empty string.
            if (next.isDigit() && next.digitValue() >= 0 && next.digitValue() <= 9) {
                out += match.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::optional<QString> TranslatorSearch::store(int view, int text, const QString& editor_text)
{
    // A refusal thrown as QuillaneError comes back as its message instead of propagating to the
    // caller.
    try {
        m_views[view].texts[text]->set_str(stored_form(editor_text));
    } catch (const QuillaneError& error) {
        return error.message();
    }
    return std::nullopt;
}

std::optional<QString> TranslatorSearch::replace_one(const TranslatorSearchQuery& query, const TranslatorMatch& match,
                                                     const QString& replacement)
{
    // Checks run in order: reference, index range, expression, then the match itself.
    if (match.in_reference)
        return QStringLiteral("the reference texts are read-only");
    if (match.view < 0 || match.view >= m_views.size() || match.text < 0 ||
        match.text >= m_views[match.view].texts.size())
        return QStringLiteral("there is no such text");
    QString error;
    const QRegularExpression re = expression(query, &error);
    if (!re.isValid())
        return error;
    const QString subject = editor_form(m_views[match.view].texts[match.text]->get_str());
    // AnchorAtOffsetMatchOption forces the match to begin at match.start. A text edited since find
    // therefore fails the start and length comparison, instead of matching a later occurrence.
    const QRegularExpressionMatch m =
        re.match(subject, match.start, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || m.capturedStart() != match.start || m.capturedLength() != match.length)
        return QStringLiteral("the text no longer holds the match");
    // For subject "Hello world", start 6, length 5 and replacement "there", changed is "Hello
    // there". A result equal to the subject is reported as success without calling store.
    const QString changed = subject.left(match.start) + expand(query, replacement, m) +
                            subject.mid(match.start + match.length);
    if (changed == subject)
        return std::nullopt;
    return store(match.view, match.text, changed);
}

TranslatorReplaceReport TranslatorSearch::replace_all(const TranslatorSearchQuery& query, const QString& replacement,
                                                      const RowPredicate& shown)
{
    TranslatorReplaceReport report;
    // References are read-only, so a References-only scope changes nothing and returns an empty
    // report.
    if (query.pattern.isEmpty() || query.scope == TranslatorSearchQuery::Scope::References)
        return report;
    const QRegularExpression re = expression(query, &report.error);
    if (!re.isValid())
        return report;
    for (int v = 0; v < m_views.size(); ++v)
        for (int t = 0; t < m_views[v].texts.size(); ++t) {
            if (shown && !shown(v, t))
                continue;
            const QString subject = editor_form(m_views[v].texts[t]->get_str());
            QString changed;
            qsizetype done = 0;
            int count = 0;
            QRegularExpressionMatchIterator it = re.globalMatch(subject);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedLength() == 0)
                    continue;
                // The text is rebuilt piece by piece: the gap since the previous match end, then
                // the expansion. For subject "aXbXc", pattern "X" and replacement "-", changed is
                // "a-b-" after the loop, and the tail "c" is appended below.
                changed += subject.mid(done, m.capturedStart() - done) + expand(query, replacement, m);
                done = m.capturedEnd();
                ++count;
            }
            if (count == 0)
                continue;
            changed += subject.mid(done);
            // When every match expands to itself nothing changes, and the text is neither stored
            // nor counted.
            if (changed == subject)
                continue;
            // A refused text is recorded with its reason and not counted. The remaining texts are
            // still processed, so a run can apply to some texts and not others.
            if (const std::optional<QString> refused = store(v, t, changed)) {
                report.refused.append({v, t, *refused});
                continue;
            }
            ++report.texts_changed;
            report.replacements += count;
        }
    return report;
}
