#pragma once
// Card picture sheets shared by every store of the process: a sheet is decoded once, on the first
// picture asked of it, and its tiles are views into the decoded sheet, cut when asked for.
// Users replace the placeholder sheets with their own art (2816 x 2816 RGBA for the 256-pixel sets),
// so decoding every sheet in every editor's store at start-up cost seconds and hundreds of megabytes.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>
#include <memory>
#include <mutex>

class CardSheet {
public:
    // Qt refuses to decode images over 128 MB by default; a user's remastered sheet can be far
    // larger (11 x 10 tiles of 1024 pixels in RGBA is 440 MB), so sheets are decoded with this limit.
    static constexpr int ALLOCATION_LIMIT_MB = 1024;

    // The process's sheet for the file at `path`, shared while any store holds it. Only the file's
    // header is read here: FileNotFoundError when the file is missing, ValueError when it is no
    // image Qt can read. A file replaced on disk (other size or time) gives a new sheet.
    static std::shared_ptr<CardSheet> open(const QString& path);

    explicit CardSheet(const QString& path);
    CardSheet(const CardSheet&) = delete;
    CardSheet& operator=(const CardSheet&) = delete;

    const QString& path() const { return m_path; }
    bool is_decoded() const;
    // Why the sheet gave no pictures ("Cannot read image '…': …"); empty before the first picture
    // and when the sheet decoded.
    QString decode_error() const;
    // The rectangle of `size` at column `x`, row `y` (as QImage::copy would cut it). Decodes the
    // sheet on first use; a sheet that fails to decode is logged once and gives null images.
    QImage tile(int x, int y, QSize size) const;

private:
    const QImage& decoded() const; // called with m_mutex held

    QString m_path;
    mutable std::mutex m_mutex;
    mutable bool m_tried = false;
    mutable QImage m_image;
    mutable QString m_error;
};

// The tiles of one sheet for the entries of one card.json array, in array order.
class CardTiles {
public:
    CardTiles() = default;
    CardTiles(std::shared_ptr<const CardSheet> sheet, QVector<QPoint> cells, QSize tile_size);

    qsizetype size() const { return m_cells.size(); }
    bool isEmpty() const { return m_cells.isEmpty(); }
    // The tile of entry `index`; a null image for an index out of range.
    QImage value(qsizetype index) const;
    QImage operator[](qsizetype index) const { return value(index); }
    const CardSheet* sheet() const { return m_sheet.get(); }
    QSize tile_size() const { return m_tile_size; }

private:
    std::shared_ptr<const CardSheet> m_sheet;
    QVector<QPoint> m_cells;
    QSize m_tile_size;
};
