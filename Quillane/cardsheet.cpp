/*
 * Keeps one CardSheet per image file in a process-wide table of weak pointers, so stores that open
 * the same unchanged file share one object, which dies with its last holder. open() reads only the
 * image header; the pixels are decoded lazily by decoded() the first time tile() runs, under the
 * sheet's own mutex, and the result or the failure is kept. tile() returns a view sharing the
 * decoded pixels or a copy, and CardTiles turns an entry index into a cell of its sheet for
 * tile().
 */
#include "cardsheet.h"

#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

namespace {

std::mutex g_sheets_mutex;
// Weak pointers, so the table never keeps a sheet alive; the key changes when the file's size or
// modification time changes.
QHash<QString, std::weak_ptr<CardSheet>> g_sheets; // by path, size and modification time

// Keeps the decoded sheet alive for as long as a tile viewing it exists.
void release_sheet(void* sheet)
{
    // Destroys the copy of the sheet handed to the view in tile(), dropping that view's share of
    // the pixels.
    delete static_cast<QImage*>(sheet);
}

} // namespace

std::shared_ptr<CardSheet> CardSheet::open(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw FileNotFoundError(QStringLiteral("No such file: '%1'").arg(path));
    QImageReader reader(path);
    if (!reader.canRead() || !reader.size().isValid())
        throw ValueError(QStringLiteral("Cannot read image '%1'").arg(path));

    // Absolute path, size and modification time in milliseconds, e.g.
    // "/art/cards.png|1048576|1700000000000".
    const QString key = QStringLiteral("%1|%2|%3").arg(info.absoluteFilePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    // Held through lookup and insert, so two threads opening the same file get the same sheet.
    const std::lock_guard lock(g_sheets_mutex);
    std::shared_ptr<CardSheet> sheet = g_sheets.value(key).lock();
    if (!sheet) {
        // Expired entries are pruned only when a new sheet is made.
        for (auto it = g_sheets.begin(); it != g_sheets.end();)
            it = it.value().expired() ? g_sheets.erase(it) : std::next(it);
        sheet = std::make_shared<CardSheet>(path);
        g_sheets.insert(key, sheet);
    }
    return sheet;
}

CardSheet::CardSheet(const QString& path) : m_path(path) {}

bool CardSheet::is_decoded() const
{
    const std::lock_guard lock(m_mutex);
    return !m_image.isNull();
}

QString CardSheet::decode_error() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

const QImage& CardSheet::decoded() const
{
    // m_tried is set before decoding, so a failed decode is not retried and is logged only once.
    if (!m_tried) {
        m_tried = true;
        QImageReader reader(m_path);
        {
            // The limit is process-wide: raise it for this decode only.
            static std::mutex limit_mutex;
            const std::lock_guard limit_lock(limit_mutex);
            const int previous = QImageReader::allocationLimit();
            // Zero means no limit, so it is raised only from a nonzero value below ours, and it is
            // always restored afterwards; limit_mutex stops one decode from restoring the limit
            // while another still needs it raised.
            if (previous != 0 && previous < ALLOCATION_LIMIT_MB)
                QImageReader::setAllocationLimit(ALLOCATION_LIMIT_MB);
            m_image = reader.read();
            QImageReader::setAllocationLimit(previous);
        }
        if (m_image.isNull()) {
            m_error = QStringLiteral("Cannot read image '%1'").arg(m_path);
            quillane_log(m_error);
            if (!reader.errorString().isEmpty())
                m_error += QStringLiteral(": ") + reader.errorString();
        }
    }
    return m_image;
}

QImage CardSheet::tile(int x, int y, QSize size) const
{
    const QRect rect(QPoint(x, y), size);
    QImage sheet;
    {
        const std::lock_guard lock(m_mutex);
        // Copying the QImage shares its pixels, so the lock covers only the decode and not the
        // cutting.
        sheet = decoded();
    }
    if (sheet.isNull())
        return QImage();
    // Inside the sheet and on a whole byte, a tile is a read-only view of the sheet's pixels
    // (writing to it detaches a copy); anything else is cut the usual way.
    const int bits = sheet.depth();
    // The start of a row must fall on a 32-bit boundary: at depth 32 any x works, at depth 8 x
    // must be a multiple of 4.
    if (!sheet.rect().contains(rect) || (x * bits) % 32 != 0)
        return sheet.copy(rect);
    const uchar* first = sheet.constScanLine(y) + x * bits / 8;
    // The view points into the sheet's buffer; the new QImage handed to release_sheet keeps that
    // buffer alive until the view is destroyed.
    QImage view(first, size.width(), size.height(), sheet.bytesPerLine(), sheet.format(), release_sheet,
                new QImage(sheet));
    // A view built on a raw buffer carries no colour table or resolution, so they are copied from
    // the sheet.
    view.setColorTable(sheet.colorTable());
    view.setDotsPerMeterX(sheet.dotsPerMeterX());
    view.setDotsPerMeterY(sheet.dotsPerMeterY());
    return view;
}

CardTiles::CardTiles(std::shared_ptr<const CardSheet> sheet, QVector<QPoint> cells, QSize tile_size)
    : m_sheet(std::move(sheet)), m_cells(std::move(cells)), m_tile_size(tile_size)
{
}

QImage CardTiles::value(qsizetype index) const
{
    if (!m_sheet || index < 0 || index >= m_cells.size())
        return QImage();
    const QPoint cell = m_cells[index];
    // Cell (2, 1) with 256 x 256 tiles is the rectangle at x 512, y 256.
    return m_sheet->tile(cell.x() * m_tile_size.width(), cell.y() * m_tile_size.height(), m_tile_size);
}
