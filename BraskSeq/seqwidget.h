#pragma once
// One sequence row of the sequence editor: "Seq ID {id}:" and its bytes as editable text.
#include <QByteArray>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

class SeqWidget : public QWidget {
    Q_OBJECT
public:
    SeqWidget(const QByteArray& bytes, int id, QWidget* parent = nullptr);

    // The bytes of the text as it stands; ValueError naming the row when it is not hexadecimal pairs.
    QByteArray getByteData() const;
    int getId() const { return m_id; }

    QPlainTextEdit* text_edit() const { return m_text_edit; }

private:
    int m_id;
    QLabel* m_label = nullptr;
    QPlainTextEdit* m_text_edit = nullptr;
};
