#pragma once
// Sets the working folder for the lifetime of the object, for code that works relative to it.
#include <QDir>
#include <QString>

class WorkingFolder {
public:
    explicit WorkingFolder(const QString& dir) : m_saved(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~WorkingFolder() { QDir::setCurrent(m_saved); }

    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString m_saved;
};
