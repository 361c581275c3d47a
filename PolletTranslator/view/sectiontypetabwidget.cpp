/*
 * A page that stacks section views from the top, above a trailing stretch. Its section type comes
 * from the constructor or, if none is given, from the first view added. Each view is reparented to
 * the page and kept in a list, so clear_sections can destroy them all.
 */
#include "sectiontypetabwidget.h"

#include "quillanelog.h"
#include "sectionwidget.h"

#include <QVBoxLayout>

SectionTypeTabWidget::SectionTypeTabWidget(const QList<SectionWidget*>& section_list,
                                           std::optional<SectionType> section_type, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_section_type(section_type)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // The stretch is added first and always stays last, because add_section inserts at count() -
    // 1. With only the stretch, count is 1 and the first view goes to index 0, so views pile up at
    // the top.
    m_layout->addStretch(1);
    for (SectionWidget* section : section_list)
        add_section(section);
}

void SectionTypeTabWidget::add_section(SectionWidget* section_widget)
{
    // A view of a different type is only logged; it is still reparented and added below.
    if (!m_section_type)
        m_section_type = section_widget->section_type();
    else if (*m_section_type != section_widget->section_type())
        quillane_log(QStringLiteral("Error in sectiontabwidget, type %1 given when expected %2")
                         .arg(int(section_widget->section_type()))
                         .arg(int(*m_section_type)));
    section_widget->setParent(this);
    m_layout->insertWidget(m_layout->count() - 1, section_widget);
    m_section_list.append(section_widget);
}

void SectionTypeTabWidget::clear_sections()
{
    // Deleting a widget also takes it out of the layout. The list is emptied afterwards so it
    // holds no dangling pointers.
    for (SectionWidget* section : m_section_list)
        delete section;
    m_section_list.clear();
}
