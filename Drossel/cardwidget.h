#pragma once
// One row of the card editor: the four side values around the picture, the name, the power and
// the element. Every change is stored in the card at once.
#include <QIcon>
#include <QString>
#include <QVector>
#include <QWidget>

class Card;
class QComboBox;
class QLabel;
class QSpinBox;

// One choice of the element combo boxes.
struct CardElement {
    int id;
    QString name;
    QIcon icon;
};

class CardWidget : public QWidget {
    Q_OBJECT
public:
    CardWidget(Card& card, const QVector<CardElement>& elements, QWidget* parent = nullptr);

    Card& card() { return m_card; }
    void change_card_mod(int mod, int size);

    QSpinBox* top_spin() const { return m_top; }
    QSpinBox* down_spin() const { return m_down; }
    QSpinBox* left_spin() const { return m_left; }
    QSpinBox* right_spin() const { return m_right; }
    QSpinBox* power_spin() const { return m_power; }
    QComboBox* element_combo() const { return m_element; }
    QLabel* name_label() const { return m_name; }
    QLabel* picture_label() const { return m_picture; }

signals:
    // The user changed a value of the card.
    void edited();

private:
    void redraw();

    Card& m_card;
    QSpinBox* m_top;
    QSpinBox* m_down;
    QSpinBox* m_left;
    QSpinBox* m_right;
    QSpinBox* m_power;
    QComboBox* m_element;
    QLabel* m_name;
    QLabel* m_picture;
};
