#pragma once
// Takes the "Save changes?" questions of the editors and the hub while alive: records each one and
// answers with `answer`, so no modal box opens under the offscreen platform. Header-only: the
// suites that use it link the widget libraries that define the asker.
#include "saveasker.h"

#include <QList>
#include <QTest>

namespace testsupport {

struct SaveAskerSpy {
    QList<SaveQuestion> questions;
    SaveChoice answer = SaveChoice::Cancel;
    ScopedSaveAsker scope{[this](QWidget*, const SaveQuestion& question) {
        questions.append(question);
        return answer;
    }};
};

} // namespace testsupport

namespace testsupport {

// The answers to "Save changes to <file>?" that every editor must handle, as data rows with the
// columns "answer" (a SaveChoice as int) and "save_fails" (the save cannot write).
inline void add_save_question_rows()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("save_fails");
    QTest::newRow("cancel keeps the edits") << int(SaveChoice::Cancel) << false;
    QTest::newRow("discard reopens") << int(SaveChoice::Discard) << false;
    QTest::newRow("save writes, then reopens") << int(SaveChoice::Save) << false;
    QTest::newRow("failed save keeps the edits") << int(SaveChoice::Save) << true;
}

// What a row must lead to: the new file opened, and the edits written first.
struct SaveQuestionOutcome {
    bool reopened;
    bool written;
};

// Whether exactly one question was asked, the editor `tool` asking to save `file`.
inline bool asked_once_to_save(const SaveAskerSpy& spy, const QString& tool, const QString& file)
{
    return spy.questions.size() == 1 && spy.questions[0].title == tool + QStringLiteral(" - Unsaved changes") && spy.questions[0].text == QStringLiteral("Save changes to %1?").arg(file) && !spy.questions[0].save_all;
}

inline SaveQuestionOutcome save_question_outcome(int answer, bool save_fails)
{
    const bool written = answer == int(SaveChoice::Save) && !save_fails;
    return {answer == int(SaveChoice::Discard) || written, written};
}

} // namespace testsupport
