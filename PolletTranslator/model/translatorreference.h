#pragma once
// A reference file beside the open file: a second file of the same kind (the original language, or
// the unmodified file) whose texts are shown read-only beside the editable ones. Texts are matched by
// view index and text index; where the views or their text counts differ, what matches still
// matches and the differences are listed once (mismatch_report).
//
// The reference is opened through the kind table exactly as the open file (a new kind object of the
// open file's type, with its own companion file: the menu archive's header) and is never written:
// nothing here saves, imports or compresses it.
#include "translatorkind.h"

#include <QList>
#include <QString>
#include <memory>

struct TranslatorReferenceMismatch {
    enum class Kind {
        VIEW_MISSING, // a view of the open file the reference lacks
        VIEW_EXTRA,   // a view of the reference past the open file's views
        TEXT_COUNT    // a view whose text counts differ
    };
    Kind kind = Kind::TEXT_COUNT;
    int view = 0; // view index
    QString view_name;
    int texts = 0;           // texts of the open file's view (0 for VIEW_EXTRA)
    int reference_texts = 0; // texts of the reference's view (0 for VIEW_MISSING)
};

class TranslatorReference {
public:
    // Matches an opened reference kind against the open file's views. `name` names the reference in
    // messages (its file name).
    TranslatorReference(std::unique_ptr<TranslatorKind> reference, const QList<TranslatorView>& open_views,
                        const QString& name);

    // Opens the reference files of `request` for the open file's kind. The reference must be a file
    // of the same kind, decided from its name as for any open: ValueError "the reference is a menu
    // archive, the open file a kernel file" otherwise; the kind's own errors while reading it. Monster
    // files keep only usable numbers, as when opening them.
    static std::unique_ptr<TranslatorReference> open(GameData& game_data, TranslatorKind& open_kind,
                                                     const TranslatorOpenRequest& request);
    // The refusal above, or nothing when the file name's kind is the open kind's.
    static void check_kind(const TranslatorKind& open_kind, const QString& reference_file_name);

    const QString& name() const { return m_name; }
    const TranslatorKind& kind() const { return *m_kind; }

    // The reference text of text `index` of view `view` of the open file; null where the reference has
    // none (a view or text past its own).
    const FF8Text* text(int view, int index) const
    {
        return view >= 0 && view < m_texts.size() && index >= 0 && index < m_texts[view].size() ? m_texts[view][index]
                                                                                                : nullptr;
    }
    int view_count() const { return int(m_texts.size()); }
    // Texts of the open file that have a reference text.
    int matched_count() const { return m_matched; }

    const QList<TranslatorReferenceMismatch>& mismatches() const { return m_mismatches; }
    // Plain text, one line each, empty when the reference has the open file's views and counts:
    // "The reference kernel_en.bin differs from the open file; texts are matched where both have them:"
    // then "section 3 "Magic text": 12 texts, the reference 10", "section 5 "Items": not in the
    // reference", "section 7 "Extra": only in the reference (4 texts)". At most `shown` lines of
    // differences, then how many more.
    QString mismatch_report(int shown = 20) const;

private:
    std::unique_ptr<TranslatorKind> m_kind;
    QString m_name;
    QList<QList<const FF8Text*>> m_texts; // per open view: the reference texts it matches
    QList<TranslatorReferenceMismatch> m_mismatches;
    int m_matched = 0;
};
