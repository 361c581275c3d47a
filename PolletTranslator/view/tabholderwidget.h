#pragma once
// The menu archive's tabs: one page per section type, sized to the current page.
#include "gamedata.h"

#include <QTabWidget>

class SectionTypeTabWidget;
class SectionWidget;

class TabHolderWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabHolderWidget(FileType file_type = FileType::MNGRP, QWidget* parent = nullptr);

    // Into the first page of the view's type; with none, logs "Type section not found: <type>".
    void add_section(SectionWidget* section_widget);
    void clear_sections();
    SectionTypeTabWidget* page(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void on_current_changed();
};
