#include "translationwidget.h"

#include "ff8text.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QFrame* vertical_line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setLineWidth(2);
    return line;
}

int editor_height(int line_breaks)
{
    return (line_breaks + 1) * (QApplication::font("QPlainTextEdit").pointSize() + 10) + 10;
}

} // namespace

QString TranslationWidget::markers_to_line_breaks(const QString& text)
{
    QString out = text;
    return out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

QString TranslationWidget::line_breaks_to_markers(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

int TranslationWidget::predicted_height(const QString& text)
{
    const int breaks = int(text.count(QStringLiteral("\\n")));
    const int spacing = qMax(0, QApplication::style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    return (breaks + 1) * QFontMetrics(QApplication::font("QLabel")).height() + spacing + editor_height(breaks);
}

int TranslationWidget::minimum_row_width()
{
    const QFontMetrics metrics(QApplication::font("QLabel"));
    return metrics.horizontalAdvance(QStringLiteral("Line 00000 Data modified: ")) + 2 * 5 + 2 + 500 + 20;
}

TranslationWidget::TranslationWidget(FF8Text* translation, int line_number, QWidget* parent)
    : TranslationWidget(translation, line_number, translation->get_str(), parent)
{
}

TranslationWidget::TranslationWidget(FF8Text* translation, int line_number, const QString& read_text, QWidget* parent)
    : QWidget(parent), m_translation(translation), m_line_number(line_number)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Line %1").arg(line_number), this));
    layout->addSpacing(5);
    layout->addWidget(vertical_line(this));
    layout->addSpacing(5);

    auto* column = new QVBoxLayout();
    auto* read_row = new QHBoxLayout();
    read_row->addWidget(new QLabel(QStringLiteral("<b>Data read: </b>"), this));
    // The markers stay visible and are followed by a real line break.
    QString read = read_text;
    read.replace(QStringLiteral("\\n"), QStringLiteral("\\n\n"));
    m_read_label = new QLabel(read, this);
    m_read_label->setTextFormat(Qt::PlainText);
    m_read_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    read_row->addWidget(m_read_label, 1);
    column->addLayout(read_row);

    auto* modified_row = new QHBoxLayout();
    modified_row->addWidget(new QLabel(QStringLiteral("<b>Data modified: </b>"), this));
    m_editor = new QPlainTextEdit(this);
    m_editor->setMinimumWidth(500);
    m_editor->setReadOnly(translation->is_fixed_empty());
    if (translation->is_fixed_empty())
        m_editor->setToolTip(QStringLiteral("This entry has no text in the file (FF FF) and stays empty"));
    modified_row->addWidget(m_editor, 1);
    column->addLayout(modified_row);
    layout->addLayout(column, 1);

    show_stored_text();
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TranslationWidget::on_text_changed);
}

void TranslationWidget::show_stored_text()
{
    const QSignalBlocker blocker(m_editor);
    m_editor->setPlainText(markers_to_line_breaks(m_translation->get_str()));
    fit_height();
}

void TranslationWidget::fit_height()
{
    const int height = editor_height(int(m_editor->toPlainText().count(QLatin1Char('\n'))));
    if (height == m_editor->height() && m_editor->minimumHeight() == height)
        return;
    m_editor->setFixedHeight(height);
    emit height_changed();
}

void TranslationWidget::on_text_changed()
{
    const QString editor_text = m_editor->toPlainText();
    try {
        // Stored with markers, so a line break written before {NewPage} stays a line break.
        m_translation->set_str(line_breaks_to_markers(editor_text));
        fit_height();
        emit edited();
    } catch (const QuillaneError& error) {
        quillane_log(QStringLiteral("Value Error: ") + editor_text + QStringLiteral(" with info: ") + error.message());
        show_stored_text();
        emit forbidden_character(editor_text, error.message());
    }
}

void TranslationWidget::change_custom_text(const QString& custom_text)
{
    m_editor->setPlainText(custom_text);
    show_stored_text();
}

void TranslationWidget::refresh_from_text()
{
    if (m_editor->toPlainText() != markers_to_line_breaks(m_translation->get_str()))
        show_stored_text();
}

void TranslationWidget::compress_str(int compressible)
{
    m_translation->compress_str(compressible);
    refresh_from_text();
}

void TranslationWidget::uncompress_str()
{
    m_translation->uncompress_str();
    refresh_from_text();
}
