#pragma once
// Placeholder for the Drossel editor: holds its slot in the hub until the editor itself is built.
#include <QWidget>

class DrosselWidget : public QWidget {
    Q_OBJECT
public:
    explicit DrosselWidget(const QString& icon_path = QStringLiteral("Resources"), const QString& game_data_path = QStringLiteral("Quillane"),
        QWidget* parent = nullptr);

    const QString& icon_path() const { return m_icon_path; }
    const QString& game_data_path() const { return m_game_data_path; }

private:
    QString m_icon_path;
    QString m_game_data_path;
};
