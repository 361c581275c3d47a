#pragma once
// A combo box that leaves the mouse wheel to the scroll area around it: scrolling a long list of
// command rows must never change a command by accident.
#include <QComboBox>

class NoWheelComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NoWheelComboBox(QWidget* parent = nullptr);

    // Makes the drop-down list at least as wide as the widest item's text plus `margin` (the box
    // itself stays small). Measured when the list opens: rows hold many long lists.
    void fit_popup_to_items(int margin = 40) { m_popup_margin = margin; }
    // The width the drop-down list gets.
    int popup_minimum_width() const;

    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_popup_margin = -1;
};
