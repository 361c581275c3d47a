/*
 * Asks whether to save only when the document has unsaved edits; only Discard, or a Save that
 * wrote, lets the caller go on.
 */
#include "documenteditor.h"

#include "saveasker.h"

bool DocumentEditor::may_drop_edits(QWidget* parent, const QString& tool)
{
    if (!document().is_modified())
        return true;
    const SaveQuestion question{tool + QStringLiteral(" - Unsaved changes"),
                                QStringLiteral("Save changes to %1?").arg(document().display_name()), QString(), false};
    switch (ask_to_save(parent, question)) {
    case SaveChoice::Save:
        return save_document();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}
