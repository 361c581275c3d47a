#pragma once
// One section of texts in the translator: a title and one row per text, numbered from the section's
// first line.
#include "translatorkind.h"

#include <QList>
#include <QWidget>

class TranslationWidget;

class SectionWidget : public QWidget {
    Q_OBJECT
public:
    SectionWidget(const TranslatorView& section, int first_section_line_index, QWidget* parent = nullptr);

    // Hands text to row id through its editor; ignored for an id past the rows.
    void set_text_from_id(int id, const QString& text);
    void compress_str(int compressible);
    void uncompress_str();
    // Shows every row's text object again.
    void refresh_from_texts();

    const TranslatorView& section() const { return m_section; }
    SectionType section_type() const { return m_section.type; }
    int first_line() const { return m_first_line; }
    int nb_rows() const { return int(m_rows.size()); }
    const QList<TranslationWidget*>& rows() const { return m_rows; }

signals:
    void forbidden_character(const QString& editor_text, const QString& error);

private:
    TranslatorView m_section;
    int m_first_line;
    QList<TranslationWidget*> m_rows;
};
