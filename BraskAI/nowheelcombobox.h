#pragma once
// A combo box that leaves the mouse wheel to the scroll area around it: scrolling a long list of
// command rows must never change a command by accident.
#include <QComboBox>

class NoWheelComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NoWheelComboBox(QWidget* parent = nullptr);

    // Widens the drop-down list to the widest item's text plus margin (the box itself stays small).
    void fit_popup_to_items(int margin = 40);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
