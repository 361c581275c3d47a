/*
 * Reads an xlsx workbook, which is a zip of XML parts, into sheets of typed cell values. open or
 * open_data loads every .xml and .rels entry into a map keyed by lowercased part name.
 * parse_workbook then follows the package relationships to the workbook part, lists its worksheets
 * in workbook order and loads the shared string table. A sheet's cells are parsed only on its
 * first request through sheet(), and the result is kept in its entry. Any failure while loading
 * clears the reader through close() before the exception goes on.
 */
#include "xlsxreader.h"

#include "platformfile.h"
#include "quillaneerrors.h"

#include <QFileInfo>
#include <QXmlStreamReader>
#include <zip.h>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Cell values

XlsxCellValue XlsxCellValue::from_text(const QString& text)
{
    XlsxCellValue value;
    value.m_type = Type::Text;
    value.m_text = text;
    return value;
}

XlsxCellValue XlsxCellValue::from_number(double number)
{
    XlsxCellValue value;
    value.m_type = Type::Number;
    value.m_number = number;
    return value;
}

XlsxCellValue XlsxCellValue::from_boolean(bool flag)
{
    XlsxCellValue value;
    value.m_type = Type::Boolean;
    // Booleans keep their flag in m_number as 1 or 0, so to_string tests the same field for both
    // numeric kinds.
    value.m_number = flag ? 1 : 0;
    return value;
}

XlsxCellValue XlsxCellValue::from_error(const QString& code)
{
    XlsxCellValue value;
    value.m_type = Type::Error;
    value.m_text = code;
    return value;
}

QString XlsxCellValue::to_string() const
{
    switch (m_type) {
    case Type::Empty:
        return QString();
    case Type::Text:
    case Type::Error:
        return m_text;
    case Type::Boolean:
        return m_number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Number:
        // Whole numbers under 1e15 print without a decimal part (42.0 gives "42"), and the bound
        // keeps the qint64 cast in range; every other number uses up to 15 significant digits (0.1
        // gives "0.1").
        if (std::floor(m_number) == m_number && std::fabs(m_number) < 1e15)
            return QString::number(static_cast<qint64>(m_number));
        return QString::number(m_number, 'g', 15);
    }
    return QString();
}

XlsxCellValue XlsxSheet::cell(int row, int column) const
{
    // A position with no stored cell returns the hash's default-constructed value.
    return m_cells.value(key(row, column));
}

XlsxCellValue XlsxSheet::cell(const QString& name) const
{
    int row = 0;
    int column = 0;
    if (!xlsx_parse_cell_name(name, &row, &column))
        throw ValueError(QStringLiteral("Invalid cell name: ") + name);
    return cell(row, column);
}

void XlsxSheet::set_cell(int row, int column, const XlsxCellValue& value)
{
    if (row < 0 || column < 0 || row >= XLSX_MAX_ROWS || column >= XLSX_MAX_COLUMNS)
        throw IndexError(QStringLiteral("Invalid cell position %1, %2").arg(row).arg(column));
    // Storing an empty value erases the cell, so the map only ever holds non-empty cells; the row
    // and column counts are not lowered when that happens.
    if (value.is_empty()) {
        m_cells.remove(key(row, column));
        return;
    }
    m_cells.insert(key(row, column), value);
    // The counts are one past the highest row and column ever stored, e.g. a cell at row 4 makes
    // m_row_count at least 5.
    m_row_count = std::max(m_row_count, row + 1);
    m_column_count = std::max(m_column_count, column + 1);
}

void XlsxSheet::set_cell(const QString& name, const XlsxCellValue& value)
{
    int row = 0;
    int column = 0;
    if (!xlsx_parse_cell_name(name, &row, &column))
        throw ValueError(QStringLiteral("Invalid cell name: ") + name);
    set_cell(row, column, value);
}

// ---------------------------------------------------------------------------------------------
// Cell names

QString xlsx_column_name(int column)
{
    QString name;
    // Bijective base 26, built from the last letter backwards: column 27 gives n = 28, letter (27
    // % 26) = 'B', then n = 27 / 26 = 1, letter 'A', so "AB"; column 25 is "Z" and column 26 is
    // "AA".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString xlsx_cell_name(int row, int column)
{
    // Row and column are 0-based here, so (0, 0) becomes "A1".
    return xlsx_column_name(column) + QString::number(row + 1);
}

bool xlsx_parse_cell_name(const QString& name, int* row, int* column)
{
    // Accepts an optional '$' before the letters and before the digits, letters in either case,
    // and at most 4 letters and 8 digits: "$b$3" gives row 2, column 1.
    int i = 0;
    const int size = name.size();
    if (i < size && name[i] == u'$')
        ++i;
    qint64 col = 0;
    const int letters_start = i;
    // The 4-letter cap keeps col far inside qint64; a fifth letter stops the loop on a letter, so
    // the digit check below then fails.
    while (i < size && name[i].toUpper() >= u'A' && name[i].toUpper() <= u'Z' && i - letters_start < 4) {
        col = col * 26 + (name[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    if (i == letters_start)
        return false;
    if (i < size && name[i] == u'$')
        ++i;
    const int digits_start = i;
    qint64 r = 0;
    while (i < size && name[i].isDigit() && i - digits_start < 8) {
        r = r * 10 + name[i].digitValue();
        ++i;
    }
    // Rejects names with no digits, with characters after the digits, with row 0, or beyond the
    // sheet limits; col is at least 1 here because one letter was read.
    if (i == digits_start || i != size || r < 1 || r > XLSX_MAX_ROWS || col > XLSX_MAX_COLUMNS)
        return false;
    *row = static_cast<int>(r - 1);
    *column = static_cast<int>(col - 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

// Relationship types are compared by their endings, so whatever namespace prefix comes before
// these suffixes is accepted.
const QString kOfficeDocumentType = QStringLiteral("/officeDocument");
const QString kWorksheetType = QStringLiteral("/worksheet");
const QString kSharedStringsType = QStringLiteral("/sharedStrings");

struct ZipCloser {
    void operator()(zip_t* archive) const
    {
        // The archive is only ever read, so it is closed with zip_discard, which writes nothing
        // back.
        if (archive)
            zip_discard(archive);
    }
};

// Text in OOXML strings escapes characters that XML cannot carry as "_xHHHH_"
// (a literal "_x" sequence is itself written as "_x005F_x...").
QString decode_xstring(const QString& text)
{
    // Text without "_x" cannot hold an escape and is returned untouched.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        // An escape needs seven characters, '_', 'x', four hex digits and '_': "_x000D_" becomes
        // U+000D; if the four characters are not hex, the underscore is copied and scanning goes
        // on.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 7;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// Resolves a relationship target against the folder of the part that holds the relationship.
QString resolve_target(const QString& base_folder, const QString& target)
{
    // A target starting with '/' is taken from the package root, any other from the base folder;
    // "." pieces are dropped and ".." removes the previous piece, or nothing at the root. Folder
    // "xl" with "../docProps/app.xml" gives "docProps/app.xml".
    QString path = target;
    if (path.startsWith(u'/'))
        path = path.mid(1);
    else if (!base_folder.isEmpty())
        path = base_folder + u'/' + path;
    QStringList out;
    for (const QString& piece : path.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << piece;
    }
    return out.join(u'/');
}

QString folder_of(const QString& part)
{
    // "xl/workbook.xml" gives "xl"; a name without a slash lies in the root and gives an empty
    // folder.
    const int slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString rels_part_of(const QString& part)
{
    const QString folder = folder_of(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

struct Relationship {
    QString id;
    QString type;
    QString target; // resolved part name
    bool external = false;
};

[[noreturn]] void throw_xml_error(const QXmlStreamReader& xml, const QString& part)
{
    throw ValueError(QStringLiteral("Malformed xlsx part %1 (line %2): %3")
                         .arg(part)
                         .arg(xml.lineNumber())
                         .arg(xml.errorString()));
}

// Collects the visible text of a shared string item or an inline string: the <t> texts of the
// element and of its rich-text runs, leaving out phonetic runs. The reader stands on the start
// element and ends on its end element.
QString read_string_item(QXmlStreamReader& xml)
{
    QString text;
    // depth counts the open elements, the item itself included, so the loop stops on the item's
    // own end element; phonetic_depth above 0 means the reader is inside an rPh run, whose text is
    // dropped.
    int depth = 1;
    int phonetic_depth = 0;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml.name() == QLatin1String("rPh")) {
                ++phonetic_depth;
            } else if (xml.name() == QLatin1String("t")) {
                const QString piece = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed the end of <t>, so depth is lowered here
                // because the EndElement branch will not see it.
                --depth;
                if (phonetic_depth == 0)
                    text += piece;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic_depth;
        }
    }
    // Escapes are decoded once, on the joined text of all runs.
    return decode_xstring(text);
}

QVector<Relationship> parse_relationships(const QByteArray& data, const QString& rels_part,
                                          const QString& source_folder)
{
    QVector<Relationship> out;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")) {
            const auto attributes = xml.attributes();
            Relationship rel;
            rel.id = attributes.value(QLatin1String("Id")).toString();
            rel.type = attributes.value(QLatin1String("Type")).toString();
            rel.external = attributes.value(QLatin1String("TargetMode")) == QLatin1String("External");
            const QString target = attributes.value(QLatin1String("Target")).toString();
            // External targets such as links are kept as written; only package parts are resolved
            // to part names.
            rel.target = rel.external ? target : resolve_target(source_folder, target);
            out << rel;
        }
    }
    if (xml.hasError())
        throw_xml_error(xml, rels_part);
    return out;
}

} // namespace

XlsxReader::XlsxReader() = default;

XlsxReader::~XlsxReader() = default;

void XlsxReader::close()
{
    // Resets every member, parsed sheets and shared strings included, so the reader can be opened
    // again.
    m_open = false;
    m_path.clear();
    m_parts.clear();
    m_shared_strings.clear();
    m_sheets.clear();
}

QByteArray XlsxReader::part_data(const QString& name) const
{
    // Keys are stored lowercased, so part names from relationships match whatever case the zip
    // entries use.
    return m_parts.value(name.toLower());
}

namespace {

[[noreturn]] void throw_zip_open_error(int error_code, const QString& name)
{
    zip_error_t error;
    zip_error_init_with_code(&error, error_code);
    const QString reason = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    // These two codes mean the bytes are not a usable zip, reported as ValueError; every other
    // code, such as a permission or read failure, becomes a FileAccessError with libzip's message.
    if (error_code == ZIP_ER_NOZIP || error_code == ZIP_ER_INCONS)
        throw ValueError(QStringLiteral("Not an xlsx workbook: ") + name);
    throw FileAccessError(QStringLiteral("Cannot open %1: %2").arg(name, reason));
}

} // namespace

void XlsxReader::open(const QString& path)
{
    // Closing first means a failed open leaves an empty reader rather than the previous workbook.
    close();
    if (!QFileInfo(path).isFile())
        throw FileNotFoundError(QStringLiteral("No such file: ") + path);

    int error_code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(c_library_file_name(path).constData(), ZIP_RDONLY, &error_code));
    if (!archive)
        throw_zip_open_error(error_code, path);
    read_parts(archive.get(), path);
}

void XlsxReader::open_data(const QByteArray& bytes, const QString& name)
{
    close();
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the caller's bytes in place; they outlive the archive, which read_parts closes.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw ValueError(QStringLiteral("Not an xlsx workbook: ") + name);
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    // When opening fails the source still belongs to the caller, so it is freed here; after
    // success the archive owns it.
    if (!archive) {
        zip_source_free(source);
        const int error_code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        throw_zip_open_error(error_code, name);
    }
    zip_error_fini(&error);
    read_parts(archive.get(), name);
}

void XlsxReader::read_parts(zip_t* archive, const QString& path)
{
    try {
        // m_path is set before parse_workbook because its error messages name it; m_open is set
        // only once every step has succeeded.
        read_xml_parts(archive, path);
        m_path = path;
        parse_workbook();
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
}

void XlsxReader::read_xml_parts(zip_t* archive, const QString& path)
{
    // Only the XML parts matter; images and other binaries are never read.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* raw_name = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        if (!raw_name)
            continue;
        QString name = QString::fromUtf8(raw_name);
        // A leading '/' is stripped so entry names match the resolved relationship targets, which
        // never start with one.
        if (name.startsWith(u'/'))
            name = name.mid(1);
        const QString lower = name.toLower();
        if (!lower.endsWith(QLatin1String(".xml")) && !lower.endsWith(QLatin1String(".rels")))
            continue;
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
            continue;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (!file)
            throw ValueError(QStringLiteral("Cannot read part %1 of %2").arg(name, path));
        QByteArray data;
        // The size from the zip header is only used as a reservation hint, and only under 1 GiB;
        // the buffer still grows by appending whatever is actually read.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size < (1u << 30))
            data.reserve(static_cast<qsizetype>(stat.size));
        char buffer[65536];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<qsizetype>(got));
        zip_fclose(file);
        // A negative result from zip_fread marks a read error, checked after the file handle is
        // closed so it is not leaked.
        if (got < 0)
            throw ValueError(QStringLiteral("Cannot read part %1 of %2").arg(name, path));
        m_parts.insert(lower, data);
    }
}

void XlsxReader::parse_workbook()
{
    // The package relationships name the workbook part; xl/workbook.xml is the usual place.
    QString workbook_part = QStringLiteral("xl/workbook.xml");
    const QByteArray root_rels = part_data(QStringLiteral("_rels/.rels"));
    // If several relationships name an office document, the last one wins; without a root .rels
    // part the default path is used.
    if (!root_rels.isEmpty()) {
        for (const Relationship& rel : parse_relationships(root_rels, QStringLiteral("_rels/.rels"), QString()))
            if (rel.type.endsWith(kOfficeDocumentType) && !rel.external)
                workbook_part = rel.target;
    }
    const QByteArray workbook = part_data(workbook_part);
    if (workbook.isEmpty())
        throw ValueError(QStringLiteral("Not an xlsx workbook (no workbook part): ") + m_path);

    const QString rels_part = rels_part_of(workbook_part);
    QHash<QString, Relationship> rels;
    QString shared_strings_part;
    // Targets are resolved against the workbook's own folder; a missing .rels part yields no
    // relationships, and every sheet then fails with "has no part".
    for (const Relationship& rel : parse_relationships(part_data(rels_part), rels_part, folder_of(workbook_part))) {
        rels.insert(rel.id, rel);
        if (rel.type.endsWith(kSharedStringsType))
            shared_strings_part = rel.target;
    }

    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
            continue;
        QString title;
        QString rel_id;
        // The title is the un-namespaced "name" attribute; the relationship id is an "id"
        // attribute in any namespace.
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            if (attribute.name() == QLatin1String("name") && attribute.namespaceUri().isEmpty())
                title = attribute.value().toString();
            else if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                rel_id = attribute.value().toString();
        }
        const auto rel = rels.constFind(rel_id);
        if (rel == rels.constEnd())
            throw ValueError(QStringLiteral("Sheet \"%1\" has no part in %2").arg(title, m_path));
        // Only worksheets are listed, so sheet indexes count worksheets and can differ from tab
        // positions.
        if (!rel->type.endsWith(kWorksheetType))
            continue; // chart sheets, dialog sheets
        SheetEntry entry;
        entry.title = title;
        entry.part = rel->target;
        m_sheets.push_back(std::move(entry));
    }
    if (xml.hasError())
        throw_xml_error(xml, workbook_part);

    // Fallback when no relationship names the shared strings but the part sits at its usual path;
    // the check uses the lowercased key as stored.
    if (shared_strings_part.isEmpty() && m_parts.contains(QStringLiteral("xl/sharedstrings.xml")))
        shared_strings_part = QStringLiteral("xl/sharedStrings.xml");
    if (!shared_strings_part.isEmpty())
        parse_shared_strings(shared_strings_part);
}

void XlsxReader::parse_shared_strings(const QString& part)
{
    QXmlStreamReader xml(part_data(part));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("sst")) {
                // uniqueCount is only a reservation hint, bounded so a bad value cannot force a
                // huge allocation.
                const int unique = xml.attributes().value(QLatin1String("uniqueCount")).toInt();
                if (unique > 0 && unique < 10'000'000)
                    m_shared_strings.reserve(unique);
            } else if (xml.name() == QLatin1String("si")) {
                // The order of the <si> items is the index that cells of type "s" refer to.
                m_shared_strings << read_string_item(xml);
            }
        }
    }
    if (xml.hasError())
        throw_xml_error(xml, part);
}

QStringList XlsxReader::sheet_titles() const
{
    QStringList titles;
    for (const SheetEntry& entry : m_sheets)
        titles << entry.title;
    return titles;
}

int XlsxReader::sheet_index(const QString& title) const
{
    // Titles are compared exactly, case included; the first match wins.
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].title == title)
            return static_cast<int>(i);
    return -1;
}

const XlsxSheet& XlsxReader::sheet(int index)
{
    if (index < 0 || index >= sheet_count())
        throw IndexError(QStringLiteral("Sheet index %1 out of range (%2 sheets)").arg(index).arg(sheet_count()));
    SheetEntry& entry = m_sheets[static_cast<size_t>(index)];
    // Parsing happens on the first request only; later calls return the stored sheet.
    if (!entry.parsed)
        parse_sheet(entry);
    return *entry.parsed;
}

void XlsxReader::parse_sheet(SheetEntry& entry)
{
    auto sheet = std::make_unique<XlsxSheet>(entry.title);
    const QByteArray data = part_data(entry.part);
    if (data.isEmpty())
        throw ValueError(QStringLiteral("Sheet \"%1\" has no data part %2 in %3").arg(entry.title, entry.part, m_path));

    QXmlStreamReader xml(data);
    // row starts at -1 and column is reset to -1 for each row, so a row or cell that omits its
    // position takes the next one: the first such cell lands in column 0.
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            // Rows and cells may leave out their positions: they then follow the previous one.
            const auto r = xml.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                if (++row >= XLSX_MAX_ROWS)
                    throw ValueError(QStringLiteral("Sheet \"%1\" has more than %2 rows")
                                         .arg(entry.title, QString::number(XLSX_MAX_ROWS)));
            } else {
                bool ok = false;
                const qlonglong number = r.toLongLong(&ok);
                if (!ok || number < 1 || number > XLSX_MAX_ROWS)
                    throw ValueError(QStringLiteral("Invalid row number %1 in sheet \"%2\" (rows go from 1 to %3)")
                                         .arg(r.toString(), entry.title, QString::number(XLSX_MAX_ROWS)));
                row = static_cast<int>(number - 1);
            }
            column = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;

        const auto attributes = xml.attributes();
        const auto reference = attributes.value(QLatin1String("r"));
        int cell_row = row;
        int cell_column = column + 1;
        // A reference sets both row and column: r="C5" gives row 4, column 2, and a following cell
        // without a reference goes to column 3.
        if (!reference.isEmpty() && !xlsx_parse_cell_name(reference.toString(), &cell_row, &cell_column))
            throw ValueError(QStringLiteral("Invalid cell reference %1 in sheet \"%2\"")
                                 .arg(reference.toString(), entry.title));
        // A cell seen before any <row> element is placed on row 0.
        if (cell_row < 0)
            cell_row = 0;
        // A parsed reference never exceeds the column limit, so this only fires when cells without
        // references run past the last column.
        if (cell_column >= XLSX_MAX_COLUMNS)
            throw ValueError(QStringLiteral("Row %1 of sheet \"%2\" has more than %3 cells")
                                 .arg(QString::number(cell_row + 1), entry.title, QString::number(XLSX_MAX_COLUMNS)));
        row = cell_row;
        column = cell_column;
        const QString type = attributes.value(QLatin1String("t")).toString();

        QString raw_value;
        bool has_value = false;
        QString inline_text;
        bool has_inline = false;
        // Reads the cell's children up to its own end element: <v> is the raw value, <is> an
        // inline string, anything else is skipped whole.
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("v")) {
                raw_value = xml.readElementText();
                has_value = true;
            } else if (xml.name() == QLatin1String("is")) {
                inline_text = read_string_item(xml);
                has_inline = true;
            } else {
                xml.skipCurrentElement(); // <f>, <extLst>
            }
        }

        XlsxCellValue value;
        // For inline strings only the <is> text counts; a <v> child is ignored.
        if (type == QLatin1String("inlineStr")) {
            if (has_inline)
                value = XlsxCellValue::from_text(inline_text);
        } else if (!has_value) {
            // A formula without a stored result, or a cell that only carries a style.
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            // The value is an index into the shared string table and must fall inside it.
            const int index = raw_value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= m_shared_strings.size())
                throw ValueError(QStringLiteral("Cell %1 of sheet \"%2\" refers to a missing shared string")
                                     .arg(xlsx_cell_name(cell_row, cell_column), entry.title));
            value = XlsxCellValue::from_text(m_shared_strings[index]);
        } else if (type == QLatin1String("str") || type == QLatin1String("d")) {
            value = XlsxCellValue::from_text(decode_xstring(raw_value));
        } else if (type == QLatin1String("b")) {
            const QString flag = raw_value.trimmed();
            // "1" or "true" in any case is true; any other text is false.
            value = XlsxCellValue::from_boolean(flag == QLatin1String("1") || flag.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        } else if (type == QLatin1String("e")) {
            value = XlsxCellValue::from_error(raw_value);
        } else {
            bool ok = false;
            const double number = raw_value.trimmed().toDouble(&ok);
            // Plain and "n" cells are numbers, but a value that does not parse as one is kept as
            // text rather than rejected.
            value = ok ? XlsxCellValue::from_number(number) : XlsxCellValue::from_text(raw_value);
        }
        if (!value.is_empty())
            sheet->set_cell(cell_row, cell_column, value);
    }
    if (xml.hasError())
        throw_xml_error(xml, entry.part);
    // The sheet is stored only after the whole part parsed, so an exception leaves the entry
    // unparsed and the next request tries again.
    entry.parsed = std::move(sheet);
}
