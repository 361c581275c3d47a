#pragma once
// What the hub needs from an editor that holds a document: its open file and unsaved-edit flag,
// and a save that says whether it wrote. Editors that only run one-shot jobs are not document editors.
#include "document.h"

#include <QString>

class QWidget;

class DocumentEditor {
public:
    virtual ~DocumentEditor() = default;

    virtual Document& document() = 0;
    // Writes the edits the way the editor's save button does. False when nothing was written: the
    // editor has shown why, or the user cancelled its dialog.
    virtual bool save_document() = 0;

    // Before the open file is replaced or reloaded: with unsaved edits, asks "Save changes to <file>?"
    // titled "<tool> - Unsaved changes". False when the user cancelled or the save failed; the
    // caller then keeps everything as it is.
    bool may_drop_edits(QWidget* parent, const QString& tool);
};
