#pragma once
// Find, replace and the row filters over the texts of the open file, below the widgets: the window
// drives it from its find bar and filter choice, and it is fast enough to run on every keystroke of
// a search over thousands of texts.
//
// Texts are searched as the row editors show them: the stored line-break markers (backslash n) are
// line breaks, so a match's start and length are positions in the editor. A replaced text is stored
// the way typing stores it (line breaks back to markers, through FF8Text::set_str, which encodes
// first): a replacement the game's font cannot encode is refused for that text with the codec's reason.
#include "translatorkind.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct TranslatorSearchQuery {
    enum class Mode { Plain,
                      WholeWord,
                      RegularExpression };
    enum class Scope { Texts,
                       References,
                       Both };
    QString pattern;
    Mode mode = Mode::Plain;
    bool match_case = false;
    Scope scope = Scope::Texts;
};

struct TranslatorMatch {
    int view = 0;
    int text = 0;
    bool in_reference = false;
    int start = 0; // in the editor form of the text (or of its reference)
    int length = 0;
    bool operator==(const TranslatorMatch&) const = default;
};

struct TranslatorFindResult {
    QList<TranslatorMatch> matches; // views in order, texts in order, the text before its reference
    QString error;                  // an invalid regular expression: why; then no matches
};

struct TranslatorReplaceRefusal {
    int view = 0;
    int text = 0;
    QString reason; // the codec's reason ("the game's font has no character '€'")
};

struct TranslatorReplaceReport {
    QString error; // an invalid regular expression: nothing was changed
    int texts_changed = 0;
    int replacements = 0;
    QList<TranslatorReplaceRefusal> refused;
};

// Which rows the window shows.
enum class TranslatorFilter { All,
                              Edited,
                              Untranslated,
                              CodeDifferences,
                              TooWide };

struct TranslatorTextCounts {
    int texts = 0;
    int edited = 0;
    int untranslated = 0;
    int code_differences = 0;
    int too_wide = 0;
};

class TranslatorSearch {
public:
    // Whether text `text` of view `view` has control codes that differ from its reference's, or a line
    // too wide for the game's window: the checks of the reference and width models (translatorcheck.h).
    // While unset, the filters that need them are not available.
    using CodeCheck = std::function<bool(int view, int text)>;
    using WidthCheck = std::function<bool(int view, int text)>;

    // The texts of the open file; their strings now are what "edited" is measured against.
    void set_views(const QList<TranslatorView>& views);
    const QList<TranslatorView>& views() const { return m_views; }
    // Reference texts (stored form, as get_str) per view and text; a view or text past the lists
    // has no reference. Empty: no reference open.
    void set_references(const QList<QStringList>& references);
    bool has_references() const { return !m_references.isEmpty(); }
    std::optional<QString> reference(int view, int text) const;

    void set_code_check(CodeCheck check) { m_code_check = std::move(check); }
    void set_width_check(WidthCheck check) { m_width_check = std::move(check); }
    bool has_code_check() const { return bool(m_code_check); }
    bool has_width_check() const { return bool(m_width_check); }
    // A filter that needs a reference or a check that is missing shows nothing: the window offers
    // it only when this is true.
    bool can_filter(TranslatorFilter filter) const;

    bool is_edited(int view, int text) const;
    bool is_untranslated(int view, int text) const;
    bool has_code_difference(int view, int text) const;
    bool is_too_wide(int view, int text) const;
    bool passes(TranslatorFilter filter, int view, int text) const;
    // Per view, per text: whether the filter shows it.
    QList<QList<bool>> shown_rows(TranslatorFilter filter) const;
    TranslatorTextCounts counts() const;

    // The expression a query searches with; invalid (and `error` set) for a bad regular expression.
    static QRegularExpression expression(const TranslatorSearchQuery& query, QString* error = nullptr);
    // Every non-empty match, in the rows `shown` accepts (all rows when it is empty).
    using RowPredicate = std::function<bool(int view, int text)>;
    TranslatorFindResult find(const TranslatorSearchQuery& query, const RowPredicate& shown = {}) const;
    // Replaces one match of a text (not of a reference). An empty answer: replaced. Otherwise why not
    // (the codec's reason, or the text no longer holds the match); the text is then unchanged.
    std::optional<QString> replace_one(const TranslatorSearchQuery& query, const TranslatorMatch& match,
                                       const QString& replacement);
    // Every match in the texts of the rows `shown` accepts; references are never changed. Each text
    // is changed whole or not at all.
    TranslatorReplaceReport replace_all(const TranslatorSearchQuery& query, const QString& replacement,
                                        const RowPredicate& shown = {});

    // The editor form of a stored text (markers as line breaks), and back.
    static QString editor_form(const QString& stored);
    static QString stored_form(const QString& editor_text);

private:
    static QString expand(const TranslatorSearchQuery& query, const QString& replacement,
                          const QRegularExpressionMatch& match);
    // Stores `editor_text` into the text; the codec's reason when it refuses.
    std::optional<QString> store(int view, int text, const QString& editor_text);

    QList<TranslatorView> m_views;
    QList<QStringList> m_opened;     // the stored strings when the file was opened
    QList<QStringList> m_references; // stored form
    QList<QStringList> m_reference_editor_forms;
    CodeCheck m_code_check;
    WidthCheck m_width_check;
};
