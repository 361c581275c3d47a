/*
 * Shows a list of Draw values in a fixed 256-row table and writes each edit straight back into
 * that list. set_draw fills one row per draw point with read-only id and location items and fresh
 * combo and check box widgets, then empties the rows past the list's end. The widgets' lambdas
 * hold references to the list's elements, so the list must keep its elements in place while it is
 * shown, and set_draw must be called again once it is replaced or resized.
 */
#include "drawwidget.h"

#include "centeredcheckbox.h"
#include "draw.h"
#include "gamedata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>

DrawWidget::DrawWidget(const GameData& game_data, std::vector<Draw>* draw_list, QWidget* parent)
    : QTableWidget(NB_ROW, NB_COL, parent), m_game_data(game_data)
{
    setHorizontalHeaderLabels({QStringLiteral("Draw ID"), QStringLiteral("Magic"), QStringLiteral("HighYield"),
                               QStringLiteral("Refill"), QStringLiteral("Default Location")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setVisible(false);
    // Only the positions that fit the byte's six magic bits are offered.
    for (int i = 0; i <= Draw::MAGIC_MASK; ++i)
        m_magic_names << Draw::magic_name(game_data, i);
    // The magic names are built first because fill_row reads them for every combo box.
    if (draw_list)
        set_draw(draw_list);
}

void DrawWidget::set_draw(std::vector<Draw>* list)
{
    setEnabled(false);
    m_draws = list;
    // A list of 300 draw points shows its first 256; a null list shows none and empties all 256
    // rows.
    const int shown = list ? static_cast<int>(std::min<size_t>(list->size(), NB_ROW)) : 0;
    for (int row = 0; row < shown; ++row)
        fill_row(row, (*list)[static_cast<size_t>(row)]);
    for (int row = shown; row < NB_ROW; ++row)
        clear_row(row);
    setEnabled(true);
}

void DrawWidget::fill_row(int row, Draw& draw)
{
    // Id and location are read-only; only the magic, high-yield and refill cells edit the Draw,
    // through their widgets.
    auto* id = new QTableWidgetItem(QString::number(draw.get_id()));
    id->setTextAlignment(Qt::AlignCenter);
    id->setFlags(id->flags() & ~Qt::ItemIsEditable);
    setItem(row, COL_ID, id);
    auto* location = new QTableWidgetItem(draw.get_location());
    location->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    location->setFlags(location->flags() & ~Qt::ItemIsEditable);
    setItem(row, COL_LOCATION, location);

    // Fresh cell widgets, so no connection of a previous list survives.
    auto* magic = new QComboBox(this);
    magic->addItems(m_magic_names);
    magic->setCurrentIndex(draw.magic_index);
    connect(magic, &QComboBox::currentIndexChanged, this, [this, &draw](int index) {
        // A negative index means no item is selected; it is skipped so magic_index never becomes
        // -1.
        if (index < 0)
            return;
        draw.magic_index = index;
        emit edited();
    });
    setCellWidget(row, COL_MAGIC, magic);
    auto* high_yield = new CenteredCheckBox(this);
    high_yield->setChecked(draw.high_yield);
    connect(high_yield->check_box(), &QCheckBox::toggled, this, [this, &draw](bool state) {
        draw.high_yield = state;
        emit edited();
    });
    setCellWidget(row, COL_HIGH_YIELD, high_yield);
    auto* refill = new CenteredCheckBox(this);
    refill->setChecked(draw.refill);
    connect(refill->check_box(), &QCheckBox::toggled, this, [this, &draw](bool state) {
        draw.refill = state;
        emit edited();
    });
    setCellWidget(row, COL_REFILL, refill);
}

void DrawWidget::clear_row(int row)
{
    for (int column = 0; column < NB_COL; ++column) {
        // Replacing the cell widget deletes it, which also drops its connections to the old list's
        // elements.
        removeCellWidget(row, column);
        // takeItem hands the item over to the caller, so it is deleted here; an empty cell gives
        // null, which delete ignores.
        delete takeItem(row, column);
    }
}
