#pragma once
// One text row of the translator: "Line n", the text as read, and an editor whose every change goes
// straight into the text object.
#include <QString>
#include <QWidget>
#include <optional>

class FF8Text;
class QLabel;
class QPlainTextEdit;

class TranslationWidget : public QWidget {
    Q_OBJECT
public:
    // `read_text` is what the "Data read" label shows: the text as it was when its section view was
    // built (the text object may have changed since, when the row is made later).
    TranslationWidget(FF8Text* translation, int line_number, const QString& read_text, QWidget* parent = nullptr);
    TranslationWidget(FF8Text* translation, int line_number, QWidget* parent = nullptr);

    // The height a row of this text (and of its reference, when one is shown) will take, without
    // making it; and the narrowest row.
    static int predicted_height(const QString& text, const std::optional<QString>& reference = std::nullopt);
    static int minimum_row_width();

    // Puts custom_text into the editor (stored like typing), then shows the stored text.
    void change_custom_text(const QString& custom_text);
    void compress_str(int compressible);
    void uncompress_str();
    // Shows the text object's current string again (after a change made below the widget).
    void refresh_from_text();

    // The text of the reference file beside this one (read-only); none hides the line.
    void set_reference(const std::optional<QString>& reference);
    const std::optional<QString>& reference() const { return m_reference; }
    // Marks a found match: the row is tinted and the match shown in the editor or in the reference
    // (start and length in the editor form of the text, line breaks as line breaks).
    void show_match(bool in_reference, int start, int length);
    void clear_match();
    bool is_highlighted() const { return m_highlighted; }
    // A marker beside the line number whose tooltip says what is wrong ("312 px of 307",
    // "{Squall} missing"); empty hides it.
    void set_problem(const QString& problem);
    QLabel* problem_marker() const { return m_problem_marker; }

    FF8Text* translation() const { return m_translation; }
    int line_number() const { return m_line_number; }
    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* read_label() const { return m_read_label; }
    QLabel* reference_label() const { return m_reference_label; }

    // The editor shows the backslash-n markers as line breaks; the text object keeps the markers.
    static QString markers_to_line_breaks(const QString& text);
    static QString line_breaks_to_markers(const QString& text);

signals:
    // The editor held a character the game font lacks; the row was reverted to the stored text.
    void forbidden_character(const QString& editor_text, const QString& error);
    // The editor grew or shrank with its number of lines.
    void height_changed();
    // The user's change went into the text object.
    void edited();

private slots:
    void on_text_changed();

private:
    void show_stored_text();
    void fit_height();

    FF8Text* m_translation;
    int m_line_number;
    QLabel* m_read_label = nullptr;
    QWidget* m_reference_row = nullptr;
    QLabel* m_problem_marker = nullptr;
    QLabel* m_reference_label = nullptr;
    std::optional<QString> m_reference;
    QPlainTextEdit* m_editor = nullptr;
    bool m_highlighted = false;
};
