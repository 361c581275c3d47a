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
        // Another file: whatever the last one stood in for, this one does not.
        if (m_origin) {
            m_origin.reset();
            emit origin_changed();
        }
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

void Document::set_origin(std::shared_ptr<DocumentOrigin> origin)
{
    m_origin = std::move(origin);
    emit origin_changed();
}

QString Document::origin_note() const
{
    return m_origin ? m_origin->note() : QString();
}

void Document::finish_write()
{
    if (!m_origin)
        return;
    m_origin->after_write();
    // Where the file comes from may have changed with it (a game file now has its mod copy).
    emit origin_changed();
}
