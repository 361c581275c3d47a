#include "document.h"

#include <QFileInfo>

QString Document::display_name() const
{
    return m_file_path.isEmpty() ? QStringLiteral("untitled") : QFileInfo(m_file_path).fileName();
}

void Document::set_clean(const QString& path)
{
    if (path != m_file_path) {
        m_file_path = path;
        emit file_path_changed(m_file_path);
    }
    set_modified(false);
}

void Document::set_modified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modified_changed(m_modified);
}
