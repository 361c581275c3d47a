/*
 * Shows a section's texts as rows placed by hand inside a rows area that has no layout. Each text
 * id has a height, which is predicted until its row exists, and a top offset. A TranslationWidget
 * is created only when row() is called, usually through make_rows_in for a visible rectangle.
 * place_rows_from recomputes tops from a given row downward and sets the area's height whenever a
 * height, the filter or the references change. References and the problem callback are applied at
 * once to rows already made, and to other rows when they are made.
 */
#include "sectionwidget.h"

#include "translationwidget.h"

#include <QEvent>
#include <algorithm>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Gap between consecutive shown rows; place_rows_from removes it once at the end, so the area's
// height has no trailing gap.
constexpr int ROW_SPACING = 6;
}

SectionWidget::SectionWidget(const TranslatorView& section, int first_section_line_index, QWidget* parent)
    : QWidget(parent), m_section(section), m_first_line(first_section_line_index)
{
    auto* layout = new QVBoxLayout(this);
    // Views of kinds that open several files (the monster files) also name their file.
    const QString name = section.source.isEmpty() ? section.name
                                                  : QStringLiteral("%1 (%2)").arg(section.name, section.source);
    auto* title = new QLabel(QStringLiteral("<b><u>Section text n°%1:</u></b> %2").arg(section.id).arg(name.toHtmlEscaped()),
                             this);
    title->setTextFormat(Qt::RichText);
    layout->addWidget(title);

    m_rows_area = new QWidget(this);
    // The area has no layout, so its resize events are watched to keep made rows at its full
    // width.
    m_rows_area->installEventFilter(this);
    m_rows_area->setMinimumWidth(TranslationWidget::minimum_row_width());
    layout->addWidget(m_rows_area);
    // m_rows, m_heights and m_tops are all indexed by text id and have the same length; a null
    // entry in m_rows means the row is not made yet.
    m_rows.resize(section.texts.size(), nullptr);
    m_heights.reserve(section.texts.size());
    for (FF8Text* text : section.texts) {
        // Read texts are captured now, so a row made later still shows the text as it was at build
        // time.
        m_read_texts.append(text->get_str());
        // No references are set yet, so predictions count only the text itself.
        m_heights.append(TranslationWidget::predicted_height(text->get_str()));
    }
    m_tops.resize(section.texts.size());
    place_rows_from(0);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setLineWidth(2);
    layout->addWidget(separator);
}

TranslationWidget* SectionWidget::row(int id)
{
    if (id < 0 || id >= m_rows.size())
        return nullptr;
    if (!m_rows[id]) {
        auto* made = new TranslationWidget(m_section.texts[id], m_first_line + id, m_read_texts[id], m_rows_area);
        made->set_reference(reference(id));
        connect(made, &TranslationWidget::forbidden_character, this, &SectionWidget::forbidden_character);
        connect(made, &TranslationWidget::edited, this, &SectionWidget::text_edited);
        // After each edit the problem is asked again for this id, because the marker depends on
        // the new text.
        connect(made, &TranslationWidget::edited, this, [this, id] {
            if (m_problem_of)
                m_rows[id]->set_problem(m_problem_of(id));
        });
        if (m_problem_of)
            made->set_problem(m_problem_of(id));
        // The editor changed its line count, so the real height is stored and every row below is
        // moved.
        connect(made, &TranslationWidget::height_changed, this, [this, id] {
            m_heights[id] = m_rows[id]->sizeHint().height();
            place_rows_from(id);
        });
        m_rows[id] = made;
        // The real height can differ from the prediction. For example, predicted 120 and real 130
        // stores 130 and pushes every later row down by 10 through place_rows_from(id).
        const int height = made->sizeHint().height();
        made->setGeometry(0, m_tops[id], m_rows_area->width(), height);
        // row() can make a filtered-out row when asked directly; it stays hidden until the filter
        // shows it.
        made->setVisible(is_row_shown(id));
        if (height != m_heights[id]) {
            m_heights[id] = height;
            place_rows_from(id);
        }
    }
    return m_rows[id];
}

int SectionWidget::make_rows_in(const QRect& area)
{
    // The area is moved into rows-area coordinates; a rectangle wholly above or below the rows
    // makes nothing.
    const QRect rows_rect = area.translated(-m_rows_area->pos());
    if (rows_rect.bottom() < 0 || rows_rect.top() > m_rows_area->height())
        return 0;
    int made = 0;
    // The first row whose bottom reaches the area, then every row that starts inside it.
    const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), rows_rect.top());
    // m_tops never decreases, so upper_bound finds the first row starting below the area's top,
    // and stepping back one gives the row that may reach into it. With tops 0, 100, 200 and an
    // area top of 150, upper_bound lands on index 2 and the loop starts at 1. qMax covers an area
    // top above the first row.
    for (int id = qMax(0, int(first - m_tops.cbegin()) - 1); id < m_rows.size() && m_tops[id] <= rows_rect.bottom(); ++id)
        if (!m_rows[id] && is_row_shown(id)) {
            row(id);
            ++made;
        }
    return made;
}

void SectionWidget::place_rows_from(int id)
{
    // A row that is not shown takes no room: its top is where the next shown row starts.
    int top = 0;
    // The start is the bottom of the nearest shown row above, or 0 if there is none.
    for (int i = id - 1; i >= 0; --i)
        if (is_row_shown(i)) {
            top = m_tops[i] + m_heights[i] + ROW_SPACING;
            break;
        }
    for (int i = id; i < m_rows.size(); ++i) {
        m_tops[i] = top;
        // A hidden row keeps the top of the next shown row, which keeps m_tops sorted for
        // make_rows_in.
        if (!is_row_shown(i))
            continue;
        if (m_rows[i])
            m_rows[i]->setGeometry(0, top, m_rows_area->width(), m_heights[i]);
        top += m_heights[i] + ROW_SPACING;
    }
    // With no shown rows, top stays 0 and 0 - 6 is clamped to 0.
    m_rows_area->setFixedHeight(qMax(0, top - ROW_SPACING));
}

std::optional<QString> SectionWidget::reference(int id) const
{
    // A reference list shorter than the rows gives the last rows no reference.
    if (id < 0 || id >= m_references.size())
        return std::nullopt;
    return m_references[id];
}

int SectionWidget::predicted_height(int id) const
{
    // Uses the text's current string, not the read text, and counts the reference line.
    return TranslationWidget::predicted_height(m_section.texts[id]->get_str(), reference(id));
}

void SectionWidget::set_references(const QStringList& references)
{
    m_references = references;
    // Made rows are measured from their sizeHint; unmade rows get a prediction. Then everything is
    // placed again.
    for (int id = 0; id < m_rows.size(); ++id) {
        if (m_rows[id]) {
            m_rows[id]->set_reference(reference(id));
            m_heights[id] = m_rows[id]->sizeHint().height();
        } else {
            m_heights[id] = predicted_height(id);
        }
    }
    place_rows_from(0);
}

void SectionWidget::set_shown_rows(const QList<bool>& shown)
{
    // Entries past the end of the list count as hidden (value(id, false)); only an empty list
    // shows every row.
    m_shown = shown;
    for (int id = 0; id < m_rows.size(); ++id)
        if (m_rows[id])
            m_rows[id]->setVisible(is_row_shown(id));
    place_rows_from(0);
}

int SectionWidget::nb_shown_rows() const
{
    if (m_shown.isEmpty())
        return nb_rows();
    return int(std::count(m_shown.cbegin(), m_shown.cend(), true));
}

bool SectionWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only the width follows the area; each row keeps its own height.
    if (watched == m_rows_area && event->type() == QEvent::Resize)
        for (TranslationWidget* made : m_rows)
            if (made)
                made->resize(m_rows_area->width(), made->height());
    return QWidget::eventFilter(watched, event);
}

void SectionWidget::set_text_from_id(int id, const QString& text)
{
    // The row is made if needed, so the text goes through the editor's conversion and checks; an
    // id out of range gives null and is ignored.
    if (TranslationWidget* target = row(id))
        target->change_custom_text(text);
}

void SectionWidget::compress_str(int compressible)
{
    // Every text object changes, made or not; unmade rows read the new string when they are made.
    for (FF8Text* text : m_section.texts)
        text->compress_str(compressible);
    refresh_from_texts();
}

void SectionWidget::uncompress_str()
{
    for (FF8Text* text : m_section.texts)
        text->uncompress_str();
    refresh_from_texts();
}

void SectionWidget::refresh_from_texts()
{
    for (int id = 0; id < m_rows.size(); ++id)
        if (m_rows[id]) {
            // A changed string goes through show_stored_text and fit_height, and the resulting
            // height_changed places the rows again. The problem is then asked again for the new
            // text.
            m_rows[id]->refresh_from_text();
            if (m_problem_of)
                m_rows[id]->set_problem(m_problem_of(id));
        }
}

void SectionWidget::set_problem_source(std::function<QString(int id)> problem_of)
{
    // An empty function clears the markers of made rows, and rows made later get none.
    m_problem_of = std::move(problem_of);
    for (int id = 0; id < m_rows.size(); ++id)
        if (m_rows[id])
            m_rows[id]->set_problem(m_problem_of ? m_problem_of(id) : QString());
}
