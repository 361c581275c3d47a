/*
 * One editable row of the sequence editor, a label and a fixed-height monospace text box holding
 * the bytes as text; getByteData parses the text as it currently stands.
 */
#include "seqwidget.h"

#include "seqlisting.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace {
constexpr int ROW_HEIGHT = 60;
}

SeqWidget::SeqWidget(const QByteArray& bytes, int id, QWidget* parent) : QWidget(parent), m_id(id)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(QStringLiteral("Seq ID %1:").arg(id), this);
    m_text_edit = new QPlainTextEdit(SeqListing::row_text(bytes), this);
    m_text_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text_edit->setFixedHeight(ROW_HEIGHT);
    layout->addWidget(m_label);
    layout->addWidget(m_text_edit, 1);
}

QByteArray SeqWidget::getByteData() const
{
    // Parsed anew on each call; an error names this row's id.
    return SeqListing::row_bytes(m_text_edit->toPlainText(), m_id);
}
