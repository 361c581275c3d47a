#pragma once
// The draw point table: id, magic, high-yield and refill boxes and the default location, one row
// per draw point. Edits go straight into the shown list.
#include <QStringList>
#include <QTableWidget>
#include <vector>

class Draw;
class GameData;

class DrawWidget : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int NB_ROW = 256;
    enum Column { COL_ID = 0,
                  COL_MAGIC,
                  COL_HIGH_YIELD,
                  COL_REFILL,
                  COL_LOCATION,
                  NB_COL };

    explicit DrawWidget(const GameData& game_data, std::vector<Draw>* draw_list = nullptr, QWidget* parent = nullptr);

    // Shows `list` (at most NB_ROW rows); rows past its end are emptied.
    void set_draw(std::vector<Draw>* list);
    std::vector<Draw>* get_draw() const { return m_draws; }

signals:
    // The user changed a draw point of the shown list.
    void edited();

private:
    void fill_row(int row, Draw& draw);
    void clear_row(int row);

    const GameData& m_game_data;
    std::vector<Draw>* m_draws = nullptr;
    QStringList m_magic_names; // the 64 magic positions a draw point byte can hold
};
