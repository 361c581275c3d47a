#pragma once
// Placeholder for the Draw editor editor: holds its slot in the hub until the editor itself is built.
#include <QWidget>

class DrawEditorWidget : public QWidget {
    Q_OBJECT
public:
    explicit DrawEditorWidget(const QString& icon_path = QStringLiteral("Resources"), const QString& game_data_folder = QStringLiteral("Quillane"),
        QWidget* parent = nullptr);

    const QString& icon_path() const { return m_icon_path; }
    const QString& game_data_folder() const { return m_game_data_folder; }

private:
    QString m_icon_path;
    QString m_game_data_folder;
};
