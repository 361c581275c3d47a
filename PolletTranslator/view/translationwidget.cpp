/*
 * Builds one text row: a column with the line number and a hidden problem marker, a separator,
 * then a column holding the read label, an optional reference line and a plain-text editor. The
 * editor shows line breaks while the FF8Text stores backslash-n markers. on_text_changed converts
 * the editor text and writes it with set_str, and reverts and reports the change if set_str
 * throws. show_stored_text reloads the editor with its signals blocked, then fit_height sizes it
 * by line count and emits height_changed so the section can place rows again. Static helpers
 * estimate a row's height and width before any row exists.
 */
#include "translationwidget.h"

#include "ff8text.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "translatorsearch.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QFrame* vertical_line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setLineWidth(2);
    return line;
}

// A stored text as the read-only labels show it: the markers stay visible, each followed by a real
// line break.
QString label_form(const QString& stored)
{
    QString out = stored;
    // A stored "A", marker, "B" becomes A, the two-character marker, a real line break, then B.
    return out.replace(QStringLiteral("\\n"), QStringLiteral("\\n\n"));
}

// Where position `editor_position` of the editor form of `stored` falls in its label form.
int label_position(const QString& stored, int editor_position)
{
    int editor = 0;
    int label = 0;
    // Each marker is counted as one editor character: two characters stored, three in the label.
    // For stored "ab", marker, "c" and editor position 3, the walk goes a (1), b (2), marker (5),
    // so it lands on c at label index 5.
    for (qsizetype i = 0; i < stored.size() && editor < editor_position; ++editor) {
        if (stored.mid(i, 2) == QStringLiteral("\\n")) {
            i += 2;
            label += 3;
        } else {
            i += 1;
            label += 1;
        }
    }
    return label;
}

int editor_height(int line_breaks)
{
    // Each line gets the editor font's point size plus 10, and 10 more is added for the frame.
    return (line_breaks + 1) * (QApplication::font("QPlainTextEdit").pointSize() + 10) + 10;
}

} // namespace

// The search's forms: a match position in a text is a position in its editor.
QString TranslationWidget::markers_to_line_breaks(const QString& text)
{
    return TranslatorSearch::editor_form(text);
}

QString TranslationWidget::line_breaks_to_markers(const QString& text)
{
    return TranslatorSearch::stored_form(text);
}

int TranslationWidget::predicted_height(const QString& text, const std::optional<QString>& reference)
{
    // The marker count gives the line breaks. For example, 2 markers, a line height of 16, spacing
    // of 6 and point size 9 give 48 + 6 + (3 * 19 + 10) = 121.
    const int breaks = int(text.count(QStringLiteral("\\n")));
    // pixelMetric can answer -1 for this metric, meaning style-dependent, so it is clamped to 0.
    const int spacing = qMax(0, QApplication::style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    const int line = QFontMetrics(QApplication::font("QLabel")).height();
    int height = (breaks + 1) * line + spacing + editor_height(breaks);
    if (reference)
        height += (int(reference->count(QStringLiteral("\\n"))) + 1) * line + spacing;
    return height;
}

int TranslationWidget::minimum_row_width()
{
    const QFontMetrics metrics(QApplication::font("QLabel"));
    // The widest line-number label, the two 5-px spacings, the 2-px separator, the editor's 500-px
    // minimum, and 20 more.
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
    auto* number = new QVBoxLayout();
    number->addWidget(new QLabel(QStringLiteral("Line %1").arg(line_number), this));
    m_problem_marker = new QLabel(QStringLiteral("⚠"), this);
    m_problem_marker->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_problem_marker->hide();
    number->addWidget(m_problem_marker);
    number->addStretch(1);
    layout->addLayout(number);
    layout->addSpacing(5);
    layout->addWidget(vertical_line(this));
    layout->addSpacing(5);

    auto* column = new QVBoxLayout();
    auto* read_row = new QHBoxLayout();
    read_row->addWidget(new QLabel(QStringLiteral("<b>Data read: </b>"), this));
    // Plain text, so markup characters in game text show as they are.
    m_read_label = new QLabel(label_form(read_text), this);
    m_read_label->setTextFormat(Qt::PlainText);
    m_read_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    read_row->addWidget(m_read_label, 1);
    column->addLayout(read_row);

    m_reference_row = new QWidget(this);
    auto* reference_row = new QHBoxLayout(m_reference_row);
    reference_row->setContentsMargins(0, 0, 0, 0);
    reference_row->addWidget(new QLabel(QStringLiteral("<b>Reference: </b>"), m_reference_row));
    m_reference_label = new QLabel(m_reference_row);
    m_reference_label->setTextFormat(Qt::PlainText);
    m_reference_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reference_label->setStyleSheet(QStringLiteral("color: #2050a0;"));
    reference_row->addWidget(m_reference_label, 1);
    // Stays hidden until set_reference gives a value.
    m_reference_row->hide();
    column->addWidget(m_reference_row);

    auto* modified_row = new QHBoxLayout();
    modified_row->addWidget(new QLabel(QStringLiteral("<b>Data modified: </b>"), this));
    m_editor = new QPlainTextEdit(this);
    m_editor->setMinimumWidth(500);
    // An entry marked fixed-empty cannot be edited.
    m_editor->setReadOnly(translation->is_fixed_empty());
    if (translation->is_fixed_empty())
        m_editor->setToolTip(QStringLiteral("This entry has no text in the file (FF FF) and stays empty"));
    modified_row->addWidget(m_editor, 1);
    column->addLayout(modified_row);
    layout->addLayout(column, 1);

    // The text is loaded before textChanged is connected, so the first fill is not taken as an
    // edit.
    show_stored_text();
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TranslationWidget::on_text_changed);
}

void TranslationWidget::set_reference(const std::optional<QString>& reference)
{
    // An unchanged reference emits nothing, which avoids placing the rows again for nothing.
    if (reference == m_reference)
        return;
    m_reference = reference;
    m_reference_label->setText(reference ? label_form(*reference) : QString());
    m_reference_row->setVisible(reference.has_value());
    // The reference line changes the row's height even though the editor keeps its size.
    emit height_changed();
}

void TranslationWidget::set_problem(const QString& problem)
{
    m_problem_marker->setToolTip(problem);
    m_problem_marker->setVisible(!problem.isEmpty());
}

void TranslationWidget::show_match(bool in_reference, int start, int length)
{
    m_highlighted = true;
    // A palette window colour only paints when auto-fill is on.
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, QColor(255, 244, 200));
    setPalette(tinted);
    QList<QTextEdit::ExtraSelection> marks;
    // Reference matches are moved into label positions. A reference match with no reference falls
    // through and marks the editor, where positions are used as they are.
    if (in_reference && m_reference) {
        const int begin = label_position(*m_reference, start);
        m_reference_label->setSelection(begin, label_position(*m_reference, start + length) - begin);
    } else {
        m_reference_label->setSelection(0, 0);
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_editor->document());
        mark.cursor.setPosition(start);
        mark.cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor(255, 200, 0));
        marks.append(mark);
    }
    m_editor->setExtraSelections(marks);
}

void TranslationWidget::clear_match()
{
    // An unmarked row keeps any palette it already has.
    if (!m_highlighted)
        return;
    m_highlighted = false;
    setAutoFillBackground(false);
    setPalette(QPalette());
    m_reference_label->setSelection(0, 0);
    m_editor->setExtraSelections({});
}

void TranslationWidget::show_stored_text()
{
    // Without the blocker, setPlainText would fire on_text_changed and write the text back into
    // the object.
    const QSignalBlocker blocker(m_editor);
    m_editor->setPlainText(markers_to_line_breaks(m_translation->get_str()));
    fit_height();
}

void TranslationWidget::fit_height()
{
    const int height = editor_height(int(m_editor->toPlainText().count(QLatin1Char('\n'))));
    // Nothing is emitted when the editor is already fixed at this height.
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
        // The editor is reverted before the signal, so listeners see the stored text again.
        show_stored_text();
        emit forbidden_character(editor_text, error.message());
    }
}

void TranslationWidget::change_custom_text(const QString& custom_text)
{
    // Not blocked: on_text_changed stores the text (or rejects it), then the editor is reloaded in
    // the stored form.
    m_editor->setPlainText(custom_text);
    show_stored_text();
}

void TranslationWidget::refresh_from_text()
{
    // Comparison is in editor form; an unchanged row is not reloaded, which keeps its cursor and
    // undo history.
    if (m_editor->toPlainText() != markers_to_line_breaks(m_translation->get_str()))
        show_stored_text();
}

void TranslationWidget::compress_str(int compressible)
{
    // Changes the text object first, then shows the result if it differs.
    m_translation->compress_str(compressible);
    refresh_from_text();
}

void TranslationWidget::uncompress_str()
{
    m_translation->uncompress_str();
    refresh_from_text();
}
