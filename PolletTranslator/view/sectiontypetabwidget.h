#pragma once
// One page of the menu archive's tabs: the section views of one section type, top to bottom.
#include "gamedata.h"

#include <QList>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class SectionWidget;

class SectionTypeTabWidget : public QWidget {
    Q_OBJECT
public:
    // Without a type the page takes the type of its first view.
    SectionTypeTabWidget(const QList<SectionWidget*>& section_list = {},
                         std::optional<SectionType> section_type = std::nullopt, QWidget* parent = nullptr);

    // Adds below the existing views; a view of another type is logged and shown anyway.
    void add_section(SectionWidget* section_widget);
    // Removes and destroys every view.
    void clear_sections();

    std::optional<SectionType> section_type() const { return m_section_type; }
    const QList<SectionWidget*>& section_list() const { return m_section_list; }

private:
    QVBoxLayout* m_layout;
    std::optional<SectionType> m_section_type;
    QList<SectionWidget*> m_section_list;
};
