#include "pollettranslator.h"

#include <QLabel>
#include <QVBoxLayout>

PolletTranslator::PolletTranslator(const QString& icon_path, const QString& game_data_folder, QWidget* parent)
    : QWidget(parent), m_icon_path(icon_path), m_game_data_folder(game_data_folder)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("PolletTranslator (All text editor)\nThis editor is not available yet."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
