#include "drosselwidget.h"

#include <QLabel>
#include <QVBoxLayout>

DrosselWidget::DrosselWidget(const QString& icon_path, const QString& game_data_path, QWidget* parent)
    : QWidget(parent), m_icon_path(icon_path), m_game_data_path(game_data_path)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Drossel (Card value editor)\nThis editor is not available yet."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
