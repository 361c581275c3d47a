#pragma once
// The checks of a translation, text by text: its control codes against its reference's and its lines
// against the dialog window (translatorcodes.h, translatorwidth.h). The window's filters and status
// line and `kelvorn-cli translate check` read the same results.
#include "translatorcodes.h"
#include "translatorreference.h"
#include "translatorwidth.h"

#include <QList>
#include <QString>

struct TranslatorTextCheck {
    // The text is its reference's string as it is (not translated yet).
    bool untranslated = false;
    TranslatorCodeComparison codes; // equal when there is no reference
    TranslatorWidthResult width;    // nothing while the width check is off
    bool codes_differ() const { return codes.differs(); }
    bool too_wide() const { return width.too_wide(); }
    bool has_problem() const { return codes_differ() || too_wide(); }
    // "{Squall} missing; line 2: 312 px of 307"; empty without problem.
    QString reason() const;
};

// `reference` may be null (no reference text), `widths` off.
TranslatorTextCheck translator_check_text(const FF8Text& text, const FF8Text* reference,
                                          const TranslatorWidthCheck& widths);

// One text with a problem, as `translate check` prints it: view index, tab, text index, tab, reason.
struct TranslatorCheckRow {
    int view = 0;
    int index = 0;
    QString reason;
    QString line() const { return QStringLiteral("%1\t%2\t%3").arg(view).arg(index).arg(reason); }
};

// Every text of the views with a problem, in view and text order. `reference` may be null.
QList<TranslatorCheckRow> translator_check_views(const QList<TranslatorView>& views, const TranslatorReference* reference,
                                                 const TranslatorWidthCheck& widths);
