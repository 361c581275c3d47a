/*
 * Keeps the process-wide asker in a function-local static, a message box by default. ask_to_save
 * calls whichever asker is installed. ScopedSaveAsker swaps its own asker in and restores the
 * previous one when destroyed, so nested scopes unwind in reverse order.
 */
#include "saveasker.h"

#include <QMessageBox>

namespace {

SaveChoice ask_with_message_box(QWidget* parent, const SaveQuestion& question)
{
    const QMessageBox::StandardButton save = question.save_all ? QMessageBox::SaveAll : QMessageBox::Save;
    QMessageBox box(QMessageBox::Warning, question.title, question.text, save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setTextFormat(Qt::PlainText);
    if (!question.details.isEmpty())
        box.setInformativeText(question.details);
    box.setDefaultButton(save);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == save)
        return SaveChoice::Save;
    if (answer == QMessageBox::Discard)
        return SaveChoice::Discard;
    // Escape, closing the box or any other answer counts as Cancel.
    return SaveChoice::Cancel;
}

SaveAsker& installed_asker()
{
    static SaveAsker asker = ask_with_message_box;
    return asker;
}

} // namespace

SaveChoice ask_to_save(QWidget* parent, const SaveQuestion& question)
{
    return installed_asker()(parent, question);
}

ScopedSaveAsker::ScopedSaveAsker(SaveAsker asker) : m_previous(std::move(installed_asker()))
{
    installed_asker() = std::move(asker);
}

ScopedSaveAsker::~ScopedSaveAsker()
{
    installed_asker() = std::move(m_previous);
}
