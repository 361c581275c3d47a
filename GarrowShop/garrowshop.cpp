#include "garrowshop.h"

#include <QLabel>
#include <QVBoxLayout>

GarrowShop::GarrowShop(const QString& resource_folder, QWidget* parent)
    : QWidget(parent), m_resource_folder(resource_folder)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("GarrowShop (Shop editor)\nThis editor is not available yet."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
