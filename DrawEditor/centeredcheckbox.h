#pragma once
// A check box centred in a table cell.
#include <QWidget>

class QCheckBox;

class CenteredCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit CenteredCheckBox(QWidget* parent = nullptr);

    bool isChecked() const;
    void setChecked(bool state);
    QCheckBox* check_box() const { return m_check_box; }

private:
    QCheckBox* m_check_box;
};
