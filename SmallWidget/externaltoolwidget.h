#pragma once
// One button of the hub's tool row: an update check box above a square launch button.
#include <QWidget>
#include <functional>

class QCheckBox;
class QPushButton;

class ExternalToolWidget : public QWidget {
    Q_OBJECT
public:
    ExternalToolWidget(const QString& icon_path, std::function<void()> func_callback,
                       const QString& tooltip_text = QString(), QWidget* parent = nullptr);

    // True while the check box marks this tool for the next update run.
    bool update_selected() const { return m_update_selected; }

    QCheckBox* check_box() const { return m_check_box; }
    QPushButton* button() const { return m_button; }

private:
    void on_check_state_changed(int state);

    bool m_update_selected = false;
    std::function<void()> m_func_callback;
    QCheckBox* m_check_box;
    QPushButton* m_button;
};
