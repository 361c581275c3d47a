/*
 * A tab widget whose pages are SectionTypeTabWidget objects. For the menu file type it creates
 * four pages, each fixed to one section type, and add_section sends each view to the first page of
 * its type. Its size hints follow only the current page plus the tab bar and corner widgets.
 * Changing tab calls updateGeometry so whatever holds it can resize.
 */
#include "tabholderwidget.h"

#include "quillanelog.h"
#include "sectiontypetabwidget.h"
#include "sectionwidget.h"

#include <QTabBar>

TabHolderWidget::TabHolderWidget(FileType file_type, QWidget* parent) : QTabWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    // Other file types get no pages, so every add_section call is logged as not found.
    if (file_type == FileType::MNGRP) {
        const QList<QPair<QString, SectionType>> pages{
            {QStringLiteral("Tkmnmes"), SectionType::MNGRP_STRING},
            {QStringLiteral("GF Refining"), SectionType::MNGRP_M00MSG},
            {QStringLiteral("Tutorial TextBox"), SectionType::MNGRP_TEXTBOX},
            {QStringLiteral("Miscellaneous"), SectionType::FF8_TEXT},
        };
        for (const auto& [title, type] : pages)
            addTab(new SectionTypeTabWidget({}, type, this), title);
    }
    connect(this, &QTabWidget::currentChanged, this, &TabHolderWidget::on_current_changed);
}

SectionTypeTabWidget* TabHolderWidget::page(int index) const
{
    // Null for an index out of range or a page of another class; callers check for null.
    return qobject_cast<SectionTypeTabWidget*>(widget(index));
}

void TabHolderWidget::add_section(SectionWidget* section_widget)
{
    for (int i = 0; i < count(); ++i)
        if (page(i) && page(i)->section_type() == section_widget->section_type()) {
            page(i)->add_section(section_widget);
            // The hint depends on the pages' contents, so the parent is told to ask again.
            updateGeometry();
            return;
        }
    quillane_log(QStringLiteral("Type section not found: %1").arg(int(section_widget->section_type())));
}

void TabHolderWidget::clear_sections()
{
    for (int i = 0; i < count(); ++i)
        if (page(i))
            page(i)->clear_sections();
    updateGeometry();
}

QSize TabHolderWidget::sizeHint() const
{
    // Only the current page counts, so the hint changes with the tab.
    const QWidget* current = currentWidget();
    const QSize page_size = current ? current->sizeHint() : QSize();
    const QSize bar = tabBar()->sizeHint();
    int corner_width = 0;
    int corner_height = 0;
    for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner})
        if (const QWidget* w = cornerWidget(corner)) {
            corner_width += w->sizeHint().width();
            corner_height = qMax(corner_height, w->sizeHint().height());
        }
    // With the bar on top or bottom, widths take the maximum and heights add. For example, a
    // 600x400 page, a 300x30 bar and a 20x25 corner give 600x430.
    if (tabPosition() == QTabWidget::North || tabPosition() == QTabWidget::South)
        return {qMax(page_size.width(), bar.width() + corner_width),
                page_size.height() + qMax(bar.height(), corner_height)};
    // For a bar on the left or right, the same rule applies with width and height swapped.
    return {page_size.width() + qMax(bar.width(), corner_width),
            qMax(page_size.height(), bar.height() + corner_height)};
}

QSize TabHolderWidget::minimumSizeHint() const
{
    // Combined with the Maximum vertical policy, this pins the height to the hint; horizontally
    // the widget can only grow.
    return sizeHint();
}

void TabHolderWidget::on_current_changed()
{
    // The scroll area's content follows the new hint through its layout.
    updateGeometry();
}
