#pragma once
// Placeholder for the GarrowShop editor: holds its slot in the hub until the editor itself is built.
#include <QWidget>

class GarrowShop : public QWidget {
    Q_OBJECT
public:
    explicit GarrowShop(const QString& resource_folder = QStringLiteral("Resources"),
        QWidget* parent = nullptr);

    const QString& resource_folder() const { return m_resource_folder; }

private:
    QString m_resource_folder;
};
