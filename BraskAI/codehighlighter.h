#pragma once
// Colours the parameter values of AI code ("[...]") in the code view, in the colour the user chose
// for them; the text itself stays plain.
#include <QColor>
#include <QSyntaxHighlighter>

class CodeHighlighter : public QSyntaxHighlighter {
public:
    CodeHighlighter(QTextDocument* document, const QColor& color);
    void set_color(const QColor& color);
    const QColor& color() const { return m_color; }

protected:
    void highlightBlock(const QString& text) override;

private:
    QColor m_color;
};
