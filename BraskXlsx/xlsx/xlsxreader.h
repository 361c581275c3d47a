#pragma once
// A small read-only xlsx reader: the stored value of every cell of every sheet, nothing else.
// Formulas are not evaluated; a formula cell gives the result the writing program stored.
// Styles, charts, validations and external links are ignored.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

struct zip;
typedef struct zip zip_t;

class XlsxCellValue {
public:
    enum class Type { Empty,
                      Text,
                      Number,
                      Boolean,
                      Error };

    XlsxCellValue() = default;
    static XlsxCellValue from_text(const QString& text);
    static XlsxCellValue from_number(double number);
    static XlsxCellValue from_boolean(bool value);
    static XlsxCellValue from_error(const QString& code);

    Type type() const { return m_type; }
    bool is_empty() const { return m_type == Type::Empty; }
    bool is_text() const { return m_type == Type::Text; }
    bool is_number() const { return m_type == Type::Number; }
    bool is_boolean() const { return m_type == Type::Boolean; }
    bool is_error() const { return m_type == Type::Error; }

    // Text and error cells: their text. Numbers and booleans: their usual spelling ("12", "0.5", "TRUE").
    QString to_string() const;
    // Numbers: the number; booleans: 0 or 1; anything else: 0.
    double number() const { return m_number; }
    const QString& text() const { return m_text; }

private:
    Type m_type = Type::Empty;
    QString m_text;
    double m_number = 0;
};

// The size of a sheet in the xlsx format: no file may place a cell outside it.
constexpr int XLSX_MAX_ROWS = 1048576;
constexpr int XLSX_MAX_COLUMNS = 16384;

// One worksheet: cells addressed 0-based (row, column) or by name ("B45").
class XlsxSheet {
public:
    explicit XlsxSheet(const QString& title = QString()) : m_title(title) {}

    const QString& title() const { return m_title; }
    XlsxCellValue cell(int row, int column) const;
    XlsxCellValue cell(const QString& name) const;
    // One past the last row / column that holds a stored value (0 for an empty sheet).
    int row_count() const { return m_row_count; }
    int column_count() const { return m_column_count; }
    // Changes a cell in memory (an empty value removes it); the workbook file is not touched.
    // IndexError for a position outside the sheet limits.
    void set_cell(int row, int column, const XlsxCellValue& value);
    void set_cell(const QString& name, const XlsxCellValue& value);

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    QString m_title;
    QHash<quint64, XlsxCellValue> m_cells;
    int m_row_count = 0;
    int m_column_count = 0;
};

class XlsxReader {
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // Reads the workbook's parts into memory and lists its sheets. FileNotFoundError for a missing
    // file, ValueError for a file that is not an xlsx workbook or whose parts cannot be parsed.
    void open(const QString& path);
    // The same for a workbook already in memory; `name` stands for the file in messages.
    void open_data(const QByteArray& bytes, const QString& name);
    // Forgets the workbook.
    void close();
    bool is_open() const { return m_open; }
    const QString& path() const { return m_path; }

    // Worksheets in workbook order (chart sheets and other sheet kinds are left out).
    int sheet_count() const { return static_cast<int>(m_sheets.size()); }
    QStringList sheet_titles() const;
    // Parsed on first use. IndexError for an index out of range; ValueError for a malformed part.
    const XlsxSheet& sheet(int index);
    // -1 when no sheet has this title.
    int sheet_index(const QString& title) const;

private:
    struct SheetEntry {
        QString title;
        QString part;
        std::unique_ptr<XlsxSheet> parsed;
    };

    void read_parts(zip_t* archive, const QString& name);
    void read_xml_parts(zip_t* archive, const QString& name);
    QByteArray part_data(const QString& name) const;
    void parse_workbook();
    void parse_shared_strings(const QString& part);
    void parse_sheet(SheetEntry& entry);

    bool m_open = false;
    QString m_path;
    QHash<QString, QByteArray> m_parts; // by lower-case part name, without a leading slash
    QStringList m_shared_strings;
    std::vector<SheetEntry> m_sheets;
};

// Cell names: column letters + row number, both from 0 here ("A1" is (0, 0)).
QString xlsx_column_name(int column);
QString xlsx_cell_name(int row, int column);
// Returns false for a text that is not a plain cell name ("$" marks are accepted) or that names a
// cell outside the sheet limits (past XFD1048576).
bool xlsx_parse_cell_name(const QString& name, int* row, int* column);
