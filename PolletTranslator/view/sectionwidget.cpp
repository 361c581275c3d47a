#include "sectionwidget.h"

#include "translationwidget.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

SectionWidget::SectionWidget(const TranslatorView& section, int first_section_line_index, QWidget* parent)
    : QWidget(parent), m_section(section), m_first_line(first_section_line_index)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b><u>Section text n°%1:</u></b> %2")
                                 .arg(section.id).arg(section.name.toHtmlEscaped()),
                             this);
    title->setTextFormat(Qt::RichText);
    layout->addWidget(title);
    for (qsizetype i = 0; i < section.texts.size(); ++i) {
        auto* row = new TranslationWidget(section.texts[i], first_section_line_index + int(i), this);
        connect(row, &TranslationWidget::forbidden_character, this, &SectionWidget::forbidden_character);
        layout->addWidget(row);
        m_rows.append(row);
    }
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setLineWidth(2);
    layout->addWidget(separator);
}

void SectionWidget::set_text_from_id(int id, const QString& text)
{
    if (id >= 0 && id < m_rows.size())
        m_rows[id]->change_custom_text(text);
}

void SectionWidget::compress_str(int compressible)
{
    for (TranslationWidget* row : m_rows)
        row->compress_str(compressible);
}

void SectionWidget::uncompress_str()
{
    for (TranslationWidget* row : m_rows)
        row->uncompress_str();
}

void SectionWidget::refresh_from_texts()
{
    for (TranslationWidget* row : m_rows)
        row->refresh_from_text();
}
