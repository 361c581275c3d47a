#pragma once
// One section of texts in the translator: a title and one row per text, numbered from the section's
// first line. Rows are made when they first come into view (or are asked for): a file holds thousands
// of texts, and making every editor up front would keep the window waiting for seconds. Until then a
// row is only a reserved strip of its predicted height.
#include "translatorkind.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class TranslationWidget;

class SectionWidget : public QWidget {
    Q_OBJECT
public:
    SectionWidget(const TranslatorView& section, int first_section_line_index, QWidget* parent = nullptr);

    // Hands text to row id through its editor; ignored for an id past the rows.
    void set_text_from_id(int id, const QString& text);
    void compress_str(int compressible);
    void uncompress_str();
    // Shows every made row's text object again (rows made later read it when they are made).
    void refresh_from_texts();

    // The reference text of each row (a list shorter than the rows leaves the last rows without).
    void set_references(const QStringList& references);
    // Which rows are shown (a filter); rows not shown take no room. An empty list shows every row.
    void set_shown_rows(const QList<bool>& shown);
    // What each row's marker says (code differences, lines too wide; empty: no marker), asked when a
    // row is made or edited and now for the rows made.
    void set_problem_source(std::function<QString(int id)> problem_of);
    bool is_row_shown(int id) const { return m_shown.isEmpty() || m_shown.value(id, false); }
    int nb_shown_rows() const;

    // Makes the rows that intersect `area` (in this widget's coordinates); answers how many were made.
    int make_rows_in(const QRect& area);
    // Row id, made when needed; null past the rows.
    TranslationWidget* row(int id);
    // The rows made so far (null where not made yet).
    const QList<TranslationWidget*>& made_rows() const { return m_rows; }

    const TranslatorView& section() const { return m_section; }
    SectionType section_type() const { return m_section.type; }
    int first_line() const { return m_first_line; }
    int nb_rows() const { return int(m_section.texts.size()); }

signals:
    void forbidden_character(const QString& editor_text, const QString& error);
    // A row's editor changed its text.
    void text_edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place_rows_from(int id);
    int predicted_height(int id) const;
    std::optional<QString> reference(int id) const;

    TranslatorView m_section;
    int m_first_line;
    QStringList m_read_texts; // the texts as they were when the view was built
    QWidget* m_rows_area = nullptr;
    QList<TranslationWidget*> m_rows;
    QList<int> m_heights;
    QList<int> m_tops;
    QStringList m_references;
    QList<bool> m_shown; // empty: every row
    std::function<QString(int id)> m_problem_of;
};
