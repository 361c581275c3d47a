#pragma once
// Placeholder for the BraskSeq editor: holds its slot in the hub until the editor itself is built.
#include <QWidget>

class BraskSeqWidget : public QWidget {
    Q_OBJECT
public:
    explicit BraskSeqWidget(const QString& icon_path = QStringLiteral("Resources"), const QString& game_data_folder = QStringLiteral("Quillane"),
        QWidget* parent = nullptr);

    const QString& icon_path() const { return m_icon_path; }
    const QString& game_data_folder() const { return m_game_data_folder; }

private:
    QString m_icon_path;
    QString m_game_data_folder;
};
