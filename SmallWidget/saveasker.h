#pragma once
// The one place that asks whether unsaved edits should be saved. Every editor and the hub go through
// it, so tests (and scripted runs) replace it with a function instead of clicking a modal box.
#include <QString>
#include <functional>

class QWidget;

enum class SaveChoice { Save,
                        Discard,
                        Cancel };

struct SaveQuestion {
    QString title;
    QString text;
    QString details;       // shown under the text, as written
    bool save_all = false; // the save button reads "Save All" (several files)
};

using SaveAsker = std::function<SaveChoice(QWidget* parent, const SaveQuestion& question)>;

// Asks through the installed asker; a Save / Discard / Cancel message box unless replaced.
SaveChoice ask_to_save(QWidget* parent, const SaveQuestion& question);

// Replaces the asker while alive (tests), then puts the previous one back.
class ScopedSaveAsker {
public:
    explicit ScopedSaveAsker(SaveAsker asker);
    ~ScopedSaveAsker();
    ScopedSaveAsker(const ScopedSaveAsker&) = delete;
    ScopedSaveAsker& operator=(const ScopedSaveAsker&) = delete;

private:
    SaveAsker m_previous;
};
