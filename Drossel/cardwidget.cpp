/*
 * Builds one editor row for a Card: spin boxes for the four sides and the power, a combo box for
 * the element, and labels for the name and picture. Each control writes into the referenced Card
 * through a lambda and then emits edited, so the Card must outlive the widget. Name and picture
 * are refreshed only by redraw, at construction and when change_card_mod switches the card's
 * design or size.
 */
#include "cardwidget.h"

#include "card.h"
#include "nowheel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// A value the executable holds outside the editor's range stays shown as it is.
QSpinBox* value_box(int value, int maximum, QWidget* parent)
{
    auto* box = new NoWheelSpinBox(parent);
    // The range is fixed here: a side value of 12 gets a range of 0-12, so it is shown unclamped
    // but can later only be lowered to 10 or below and raised back to 12.
    box->setRange(0, std::max(maximum, value));
    box->setValue(value);
    return box;
}

} // namespace

CardWidget::CardWidget(Card& card, const QVector<CardElement>& elements, QWidget* parent)
    : QWidget(parent), m_card(card)
{
    m_top = value_box(card.top_value, 10, this);
    m_down = value_box(card.down_value, 10, this);
    m_left = value_box(card.left_value, 10, this);
    m_right = value_box(card.right_value, 10, this);
    m_power = value_box(card.power_value, 255, this);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_name = new QLabel(this);

    m_element = new NoWheelComboBox(this);
    int current = -1;
    for (const CardElement& element : elements) {
        m_element->addItem(element.icon, element.name, element.id);
        // The first element whose id equals the card's type is selected; later duplicates of that
        // id are not.
        if (element.id == card.get_type_int() && current < 0)
            current = m_element->count() - 1;
    }
    if (current < 0) {
        // A type byte card.json lacks stays selectable as it is and is written back unchanged.
        m_element->addItem(card.get_type_name(), card.get_type_int());
        current = m_element->count() - 1;
    }
    m_element->setCurrentIndex(current);

    connect(m_top, &QSpinBox::valueChanged, this, [this](int v) { m_card.top_value = v; });
    connect(m_down, &QSpinBox::valueChanged, this, [this](int v) { m_card.down_value = v; });
    connect(m_left, &QSpinBox::valueChanged, this, [this](int v) { m_card.left_value = v; });
    connect(m_right, &QSpinBox::valueChanged, this, [this](int v) { m_card.right_value = v; });
    connect(m_power, &QSpinBox::valueChanged, this, [this](int v) { m_card.power_value = v; });
    connect(m_element, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        // The first type with the chosen name.
        const QString name = m_element->itemText(index);
        // When two types share a name, choosing the second still stores the first one's id.
        m_card.set_elemental(m_element->itemData(m_element->findText(name)).toInt());
    });
    // After the stores above, so whoever listens sees the card as edited.
    for (QSpinBox* box : {m_top, m_down, m_left, m_right, m_power})
        connect(box, &QSpinBox::valueChanged, this, &CardWidget::edited);
    connect(m_element, &QComboBox::currentIndexChanged, this, &CardWidget::edited);

    auto* centre = new QVBoxLayout;
    centre->addWidget(m_top, 0, Qt::AlignCenter);
    centre->addWidget(m_picture, 0, Qt::AlignCenter);
    centre->addWidget(m_down, 0, Qt::AlignCenter);

    auto* name_row = new QHBoxLayout;
    name_row->addWidget(new QLabel(QStringLiteral("Name: "), this));
    name_row->addWidget(m_name);
    name_row->addStretch(1);
    auto* power_row = new QHBoxLayout;
    auto* power_label = new QLabel(QStringLiteral("Power"), this);
    power_label->setToolTip(QStringLiteral("When game is lost, the PNJ take the card with the highest level"));
    power_row->addWidget(power_label);
    power_row->addWidget(m_power);
    power_row->addStretch(1);
    auto* element_row = new QHBoxLayout;
    element_row->addWidget(new QLabel(QStringLiteral("Elemental: "), this));
    element_row->addWidget(m_element);
    element_row->addStretch(1);
    auto* info = new QVBoxLayout;
    info->addLayout(name_row);
    info->addLayout(power_row);
    info->addLayout(element_row);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_left, 0, Qt::AlignVCenter);
    layout->addLayout(centre);
    layout->addWidget(m_right, 0, Qt::AlignVCenter);
    layout->addSpacing(20);
    layout->addLayout(info);
    layout->addStretch(1);
    // Called last, once the name and picture labels exist.
    redraw();
}

void CardWidget::change_card_mod(int mod, int size)
{
    // The card changes its own design first, so redraw shows the new name and picture.
    m_card.change_card_mod(mod, size);
    redraw();
}

void CardWidget::redraw()
{
    m_name->setText(m_card.get_name());
    m_picture->setPixmap(QPixmap::fromImage(m_card.get_image()));
}
