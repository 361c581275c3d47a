/*
 * Builds monster workbooks and reads them back. DatToXlsx writes each monster record into its own
 * sheet through libxlsxwriter, into a temporary file. A sheet holds the monster's fields, stat
 * formulas with precomputed results, a stat chart, drop-down validations that point into a
 * reference sheet, and an optional AI block. close_file then marks division errors through libzip
 * and copies the file over the target atomically. XlsxToDat reads the same fixed cells back
 * through DatToXlsx's ROW_ and COL_ constants, with strict cell parsers that throw ValueError
 * naming the sheet and cell. The write order is create_file, export_to_xlsx for each monster,
 * create_ref_data, then close_file.
 */
#include "xlsxmanager.h"

#include "atomicfile.h"
#include "command.h"
#include "ff8text.h"
#include "gamedata.h"
#include "monsteranalyser.h"
#include "platformfile.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <xlsxwriter.h>
#include <zip.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Reference lists and id texts

ReferenceList::ReferenceList(const QString& name, const QVector<std::pair<int, QString>>& entries)
    : m_name(name), m_entries(entries)
{
    // Maps each id to the position of its first entry: when an id is listed twice, the first name
    // wins in name_of.
    m_index.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        if (!m_index.contains(entries[i].first))
            m_index.insert(entries[i].first, i);
}

// A constant-time lookup through the index built in the constructor. An unknown id is logged on
// every call and gives UNKNOWN_NAME, so its id text still starts with the number.
QString ReferenceList::name_of(int id) const
{
    const auto it = m_index.constFind(id);
    if (it != m_index.constEnd())
        return m_entries[*it].second;
    // Real files hold values the list lacks (0xFF for "none"): shown by number, written back unchanged.
    quillane_log(QStringLiteral("Unknown id %1 in %2, shown as %1:%3").arg(id).arg(m_name, UNKNOWN_NAME));
    return UNKNOWN_NAME;
}

// For id 12 named "Fire" this gives "12:Fire", the form parse_id_text and cell_id read back.
QString ReferenceList::id_text(int id) const
{
    return QString::number(id) + u':' + name_of(id);
}

// In list order, duplicates included: these texts fill the reference sheet, and the drop-down
// lists offer them.
QStringList ReferenceList::id_texts() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto& [id, name] : m_entries)
        out << QString::number(id) + u':' + name;
    return out;
}

// Throws when the key is missing or is not an array. An entry without an "id" or a "name" still
// gets an entry, with id 0 or an empty name, because QJsonValue converts a missing value that way.
ReferenceList ReferenceList::from_json(const QString& name, const QJsonObject& object, const QString& key)
{
    const QJsonValue list = object.value(key);
    if (!list.isArray())
        throw ValueError(QStringLiteral("The reference list \"%1\" is not loaded").arg(key));
    QVector<std::pair<int, QString>> entries;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject entry = value.toObject();
        entries.push_back({entry.value(QLatin1String("id")).toInt(), entry.value(QLatin1String("name")).toString()});
    }
    return ReferenceList(name, entries);
}

// Builds every list the sheets use from the store and throws a ValueError naming the first list
// that is missing. The card list is kept behind an optional in the store, so it is checked for
// presence before it is read.
WorkbookReferences WorkbookReferences::from_game_data(const GameData& game_data)
{
    WorkbookReferences refs;
    refs.abilities_type = ReferenceList::from_json(QStringLiteral("abilities_type"), game_data.enemy_abilities_data_json,
                                                   QStringLiteral("abilities_type"));
    refs.abilities = ReferenceList::from_json(QStringLiteral("abilities"), game_data.enemy_abilities_data_json,
                                              QStringLiteral("abilities"));
    refs.magic = ReferenceList::from_json(QStringLiteral("magic"), game_data.magic_data_json, QStringLiteral("magic"));
    refs.magic_type =
        ReferenceList::from_json(QStringLiteral("magic_type"), game_data.magic_data_json, QStringLiteral("magic_type"));
    refs.items = ReferenceList::from_json(QStringLiteral("items"), game_data.item_data_json, QStringLiteral("items"));
    if (!game_data.card_data_json)
        throw ValueError(QStringLiteral("The reference list \"card_info\" is not loaded"));
    refs.card_info =
        ReferenceList::from_json(QStringLiteral("card_info"), *game_data.card_data_json, QStringLiteral("card_info"));
    refs.devour = ReferenceList::from_json(QStringLiteral("devour"), game_data.devour_data_json, QStringLiteral("devour"));
    refs.special_action = ReferenceList::from_json(QStringLiteral("special_action"),
                                                   game_data.special_action_data_json, QStringLiteral("special_action"));
    refs.status = ReferenceList::from_json(QStringLiteral("status"), game_data.status_data_json, QStringLiteral("status"));
    const QJsonValue stats = game_data.stat_data_json.value(QLatin1String("stat"));
    if (!stats.isArray())
        throw ValueError(QStringLiteral("The stat list of stat.json is not loaded"));
    // stat_names keeps the names in file order; the export only tests it for membership.
    for (const QJsonValue& value : stats.toArray())
        refs.stat_names << value.toObject().value(QLatin1String("name")).toString();
    return refs;
}

// Reads the number before the first colon, or the whole text when there is no colon, with spaces
// trimmed. "12:Fire" and " 7 " give 12 and 7, and "12:Anything" also gives 12, because the name is
// ignored. "Fire" or an empty text returns false and leaves *id unchanged.
bool parse_id_text(const QString& text, int* id)
{
    const int colon = text.indexOf(u':');
    const QString number = (colon < 0 ? text : text.left(colon)).trimmed();
    bool ok = false;
    const int value = number.toInt(&ok);
    if (!ok)
        return false;
    *id = value;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Record fields by name

namespace {

using Record = decltype(MonsterAnalyser::info_stat_data);

// Looks up a stat by name through pointers to members, so a single table serves every record. The
// table is built on the first call. An unknown name gives nullptr.
QList<int>* stat_field(Record& record, const QString& name)
{
    static const QHash<QString, QList<int> Record::*> fields{
        {QStringLiteral("hp"), &Record::hp},
        {QStringLiteral("str"), &Record::str},
        {QStringLiteral("vit"), &Record::vit},
        {QStringLiteral("mag"), &Record::mag},
        {QStringLiteral("spr"), &Record::spr},
        {QStringLiteral("spd"), &Record::spd},
        {QStringLiteral("eva"), &Record::eva},
    };
    const auto it = fields.constFind(name);
    return it == fields.constEnd() ? nullptr : &(record.*(*it));
}

// Shares the table with the overload above; the const_cast is only used to find the member, and
// the result is returned as const.
const QList<int>* stat_field(const Record& record, const QString& name)
{
    return stat_field(const_cast<Record&>(record), name);
}

// The nine draw/mug/drop lists: level (0 low, 1 med, 2 high) x kind (0 mag, 1 mug, 2 drop).
QList<DrawEntry>& draw_field(Record& record, int level, int kind)
{
    // The table is indexed [kind][level], the reverse of the argument order. Neither index is
    // checked, so both must be 0 to 2.
    static const std::array<std::array<QList<DrawEntry> Record::*, 3>, 3> fields{{
        {&Record::low_lvl_mag, &Record::med_lvl_mag, &Record::high_lvl_mag},
        {&Record::low_lvl_mug, &Record::med_lvl_mug, &Record::high_lvl_mug},
        {&Record::low_lvl_drop, &Record::med_lvl_drop, &Record::high_lvl_drop},
    }};
    return record.*fields[kind][level];
}

const QList<DrawEntry>& draw_field(const Record& record, int level, int kind)
{
    return draw_field(const_cast<Record&>(record), level, kind);
}

// Low, medium, high: the order of the ability column groups, which are three columns apart.
std::array<QList<AbilityEntry>*, 3> ability_fields(Record& record)
{
    return {&record.abilities_low, &record.abilities_med, &record.abilities_high};
}

// The four flag bytes in the order of their eight-row blocks in the sheet.
std::array<ByteFlags*, 4> flag_fields(Record& record)
{
    return {&record.byte_flag_0, &record.byte_flag_1, &record.byte_flag_2, &record.byte_flag_3};
}

// The order of the stat rows in an exported sheet; a stat missing from stat.json is left out, and
// the rows below it move up.
const QStringList kStatOrder{QStringLiteral("hp"), QStringLiteral("str"), QStringLiteral("vit"), QStringLiteral("mag"),
                             QStringLiteral("spr"), QStringLiteral("spd"), QStringLiteral("eva")};

// Column offsets from COL_ITEM of the three levels, indexed by level.
const std::array<int, 3> kLevelColumns{DatToXlsx::COL_SHEET_LOW_LVL, DatToXlsx::COL_SHEET_MED_LVL,
                                       DatToXlsx::COL_SHEET_HIGH_LVL};
// First row of each kind's block of four rows, indexed by kind (0 draw, 1 mug, 2 drop).
const std::array<int, 3> kDrawRows{DatToXlsx::ROW_MAG, DatToXlsx::ROW_MUG, DatToXlsx::ROW_DROP};

// A drop-down source over one reference column. The entries start below that column's caption row,
// so a list of 5 spans rows $2 to $6.
QString ref_range(int column, int length)
{
    const QString letter = xlsx_column_name(column);
    return QStringLiteral("=%1!$%2$2:$%2$%3").arg(DatToXlsx::REF_DATA_SHEET_TITLE, letter).arg(length + 1);
}

// ---------------------------------------------------------------------------------------------
// Writing cells with column widths fitted to what is written (this libxlsxwriter has no autofit).

double char_pixels(QChar c)
{
    // Rough pixel widths at the default font: 3.5 for narrow punctuation and thin letters, 5 for
    // brackets and some letters, 11 for wide letters, 8 for other capitals and 7 for anything
    // else.
    const char16_t u = c.unicode();
    if (u >= 0x2E80)
        return 14; // wide scripts
    switch (u) {
    case u' ':
    case u'i':
    case u'j':
    case u'l':
    case u'!':
    case u'.':
    case u',':
    case u':':
    case u';':
    case u'\'':
    case u'|':
    case u'I':
        return 3.5;
    case u'f':
    case u'r':
    case u't':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'-':
    case u'/':
        return 5;
    case u'm':
    case u'w':
    case u'M':
    case u'W':
    case u'@':
    case u'%':
        return 11;
    default:
        break;
    }
    if (c.isUpper())
        return 8;
    return 7;
}

// Excel column width (in characters of the default font) needed to show `text`.
double text_width(const QString& text, bool bold)
{
    // Measures each line on its own and keeps the widest. Bold is taken as 10% wider. Pixels are
    // turned into characters of 7 pixels, plus 1.5 of padding. For "Name" in bold: 8+7+11+7 = 33,
    // times 1.1 is 36.3, and 36.3/7 + 1.5 is about 6.69.
    double widest = 0;
    double pixels = 0;
    for (QChar c : text) {
        if (c == u'\n') {
            widest = std::max(widest, pixels);
            pixels = 0;
        } else {
            pixels += char_pixels(c);
        }
    }
    widest = std::max(widest, pixels);
    if (bold)
        widest *= 1.1;
    return widest / 7.0 + 1.5;
}

QString number_text(double value)
{
    // Whole values under 1e15 print without a decimal point, so 12.0 gives "12". Anything else
    // uses 10 significant digits, so 0.25 gives "0.25".
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 10);
}

// The text stored as a formula result that divides by zero; mark_division_errors searches for it.
const QString DIVISION_BY_ZERO = QStringLiteral("#DIV/0!");

// libxlsxwriter stores formula results as numbers or texts only: the formulas whose result is the
// division error get the error type a spreadsheet gives them, in every sheet part of the archive.
void mark_division_errors(const QString& path)
{
    int error_code = 0;
    // Opens the finished workbook in place. The changes exist only in libzip's memory until
    // zip_close writes them.
    zip_t* archive = zip_open(c_library_file_name(path).constData(), 0, &error_code);
    if (!archive)
        throw FileAccessError(QStringLiteral("Cannot reopen the workbook %1 (zip error %2)").arg(path).arg(error_code));
    // Group 1 is the text-type attribute and group 2 is the formula with its division-error value.
    // The replacement keeps group 2 and changes the type to "e". This only matches when the type
    // is the last attribute before the formula.
    static const QRegularExpression text_result(
        QStringLiteral("( t=\"str\")(><f>[^<]*</f><v>%1</v>)").arg(QRegularExpression::escape(DIVISION_BY_ZERO)));
    bool failed = false;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count && !failed; ++index) {
        const QString name = QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(index), 0));
        // Only worksheet parts can hold formula cells, so other parts of the archive are left
        // alone.
        if (!name.startsWith(QLatin1String("xl/worksheets/sheet")) || !name.endsWith(QLatin1String(".xml")))
            continue;
        zip_stat_t stat;
        zip_file_t* file = zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0
                               ? zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0)
                               : nullptr;
        if (!file) {
            failed = true;
            break;
        }
        // The part is read in one piece, sized from its stat; a short read counts as a failure.
        QByteArray data(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        failed = zip_fread(file, data.data(), stat.size) != static_cast<zip_int64_t>(stat.size);
        zip_fclose(file);
        if (failed)
            break;
        if (!data.contains(QByteArrayLiteral("<v>#DIV/0!</v>")))
            continue; // most sheets have no such result: no text conversion, no rewrite
        QString xml = QString::fromUtf8(data);
        xml.replace(text_result, QStringLiteral(" t=\"e\"\\2"));
        const QByteArray changed = xml.toUtf8();
        if (changed == data)
            continue;
        // malloc because zip_source_buffer, given freep 1, frees the buffer with free() once
        // libzip no longer needs it.
        void* copy = std::malloc(static_cast<size_t>(changed.size()));
        if (!copy) {
            failed = true;
            break;
        }
        std::memcpy(copy, changed.constData(), static_cast<size_t>(changed.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(changed.size()), 1);
        if (!source) {
            // The source was never created, so the copy is still ours to free.
            std::free(copy);
            failed = true;
            break;
        }
        if (zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) < 0) {
            // The replace failed and libzip did not take the source, so it is freed here, together
            // with the buffer it owns.
            zip_source_free(source);
            failed = true;
        }
    }
    // zip_discard drops every pending change, so on failure the temporary workbook stays as
    // libxlsxwriter wrote it.
    if (failed) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw FileAccessError(QStringLiteral("Cannot write the formula results of %1: %2").arg(path, reason));
    }
    // zip_close writes the changed parts. A failure here is reported with libzip's reason, and the
    // archive is discarded.
    if (zip_close(archive) < 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw FileAccessError(QStringLiteral("Cannot write the formula results of %1: %2").arg(path, reason));
    }
}

void check(lxw_error error, const QString& what)
{
    // Turns any libxlsxwriter error into a ValueError that says what was being written and gives
    // the library's message.
    if (error != LXW_NO_ERROR)
        throw ValueError(QStringLiteral("Cannot write %1 to the workbook: %2").arg(what, QString::fromUtf8(lxw_strerror(error))));
}

// The same for one cell: its name is only made when the write failed (a sheet has thousands).
void check_cell(lxw_error error, int row, int column)
{
    if (error != LXW_NO_ERROR)
        check(error, QStringLiteral("cell %1").arg(xlsx_cell_name(row, column)));
}

// Writes the cells of one sheet and tracks, for each column, the widest text shown there.
// fit_columns applies those widths at the end. The bold map must outlive the writer, since only a
// reference to it is kept. When a flag pointer is given, it is set as soon as a formula is stored
// with the division error as its result.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, const QHash<const lxw_format*, bool>& bold, bool* division_errors = nullptr)
        : m_sheet(sheet), m_bold(bold), m_division_errors(division_errors)
    {
    }

    void text(int row, int column, const QString& text, lxw_format* format)
    {
        // Always stored as text: a name or battle text that starts with "=" must not become a formula.
        const QByteArray utf8 = text.toUtf8();
        // Each writer method checks its call through check_cell, so the first failed write throws
        // and ends the sheet.
        check_cell(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                          utf8.constData(), format),
                   row, column);
        fit(column, text, format);
    }

    void number(int row, int column, double value, lxw_format* format, const QString& shown = QString())
    {
        check_cell(worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                          format),
                   row, column);
        // shown replaces the measured text, so a percentage is measured as it appears, for example
        // "25.00%", not as 0.25.
        fit(column, shown.isEmpty() ? number_text(value) : shown, format);
    }

    // The result is stored with the formula, so programs that don't recalculate on load (LibreOffice
    // by default) still show the values; a formula that divides by zero stores the spreadsheet's
    // error value (written as a text result here, turned into an error cell when the file is closed).
    void formula(int row, int column, const QString& formula, lxw_format* format, std::optional<double> result)
    {
        const QByteArray utf8 = formula.toUtf8();
        const auto r = static_cast<lxw_row_t>(row);
        const auto c = static_cast<lxw_col_t>(column);
        // -0.0 compares equal to 0, so this replaces a negative zero with a positive one.
        if (result && *result == 0)
            result = 0.0; // no "-0" in the sheet
        // Kept in a named variable so the bytes stay alive while the call below reads them.
        const QByteArray error_value = DIVISION_BY_ZERO.toUtf8();
        // A missing result means the formula divides by zero: it is stored as a text result here
        // and gets the error type when the workbook is closed.
        const lxw_error error = result
                                    ? worksheet_write_formula_num(m_sheet, r, c, utf8.constData(), format, *result)
                                    : worksheet_write_formula_str(m_sheet, r, c, utf8.constData(), format, error_value.constData());
        check_cell(error, row, column);
        if (!result && m_division_errors)
            *m_division_errors = true;
        fit(column, result ? number_text(*result) : DIVISION_BY_ZERO, format);
    }

    // A cell that holds an empty text, distinct from an empty cell: libxlsxwriter turns an empty
    // string into a blank cell, so an empty formula result stands for it.
    void empty_text(int row, int column, lxw_format* format)
    {
        // The width is not fitted, since the cell shows nothing.
        check_cell(worksheet_write_formula_str(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                               "=\"\"", format, ""),
                   row, column);
    }

    void blank(int row, int column, lxw_format* format)
    {
        // A formatted blank: used for the legend's colour swatches.
        check_cell(worksheet_write_blank(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), format),
                   row, column);
    }

    // Merged cells don't widen their columns.
    void merged(int row, int first_column, int last_column, const QString& text, lxw_format* format)
    {
        const QByteArray utf8 = text.toUtf8();
        const lxw_error error =
            worksheet_merge_range(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(first_column),
                                  static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(last_column), utf8.constData(), format);
        if (error != LXW_NO_ERROR)
            check(error, QStringLiteral("merged cells at %1").arg(xlsx_cell_name(row, first_column)));
    }

    void list_validation(int first_row, int first_column, int last_row, int last_column, const QString& source)
    {
        // Held in a named QByteArray so the pointer placed in the struct stays valid while
        // add_validation runs.
        QByteArray formula = source.toUtf8();
        lxw_data_validation validation{};
        validation.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
        validation.value_formula = formula.data();
        add_validation(first_row, first_column, last_row, last_column, validation);
    }

    void integer_validation(int first_row, int first_column, int last_row, int last_column, int minimum, int maximum,
                            const QString& title)
    {
        QByteArray title_utf8 = title.toUtf8();
        // For minimum 0 and maximum 255 the prompt reads "Between 0 and 255". The byte arrays stay
        // alive while add_validation runs.
        QByteArray message = QStringLiteral("Between %1 and %2").arg(minimum).arg(maximum).toUtf8();
        lxw_data_validation validation{};
        validation.validate = LXW_VALIDATION_TYPE_INTEGER;
        validation.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
        validation.minimum_number = minimum;
        validation.maximum_number = maximum;
        validation.input_title = title_utf8.data();
        validation.input_message = message.data();
        add_validation(first_row, first_column, last_row, last_column, validation);
    }

    void fit_columns()
    {
        // Widths are capped at 255, the largest column width a spreadsheet accepts.
        for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
            check(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(it.key()), static_cast<lxw_col_t>(it.key()),
                                       std::min(it.value(), 255.0), nullptr),
                  QStringLiteral("column widths"));
    }

private:
    void add_validation(int first_row, int first_column, int last_row, int last_column, lxw_data_validation& validation)
    {
        // A single cell uses the cell form of the call; anything larger uses the range form.
        const lxw_error error =
            (first_row == last_row && first_column == last_column)
                ? worksheet_data_validation_cell(m_sheet, static_cast<lxw_row_t>(first_row),
                                                 static_cast<lxw_col_t>(first_column), &validation)
                : worksheet_data_validation_range(m_sheet, static_cast<lxw_row_t>(first_row),
                                                  static_cast<lxw_col_t>(first_column), static_cast<lxw_row_t>(last_row),
                                                  static_cast<lxw_col_t>(last_column), &validation);
        if (error != LXW_NO_ERROR)
            check(error, QStringLiteral("a validation at %1").arg(xlsx_cell_name(first_row, first_column)));
    }

    void fit(int column, const QString& shown, const lxw_format* format)
    {
        // A format missing from the map counts as not bold. A column only ever grows, to its
        // widest text.
        const double width = text_width(shown, m_bold.value(format, false));
        double& current = m_widths[column];
        current = std::max(current, width);
    }

    lxw_worksheet* m_sheet;
    const QHash<const lxw_format*, bool>& m_bold;
    bool* m_division_errors;
    // Width in characters for each column index written so far.
    QHash<int, double> m_widths;
};

// Level-dependent stat formulas: the impact formulas at level `level` (a cell name), their values for
// the numeric level `l`, for the stat coefficients a..d in row `row` (1-based).
struct StatFormula {
    // One formula text for each of the four coefficients, for the spreadsheet.
    std::array<QString, 4> impacts;
    // The same four terms computed here; nullopt where the divisor is zero, as the spreadsheet
    // would give a division error.
    std::array<std::optional<double>, 4> values;
};

// FLOOR(x, 1) as spreadsheets compute it: the value is first rounded to 15 significant digits, so
// that 3.45 * 20 (68.99999999999999 in binary) gives 69 as the spreadsheet shows, not 68.
double spreadsheet_floor(double value)
{
    // Infinite values and NaN pass through std::floor unchanged.
    const double below = std::floor(value);
    if (!std::isfinite(value) || (value == below && std::fabs(value) < 1e15))
        return below; // a whole number of at most 15 digits is its own rounding
    // Rounding to 15 significant digits moves the value by less than a unit of its 14th digit after
    // the first (10^(e-13), with room for a misjudged exponent e): farther than that from the next
    // integer, the rounded value has the same floor. Only the rare values that close go through the
    // decimal text (the curves of one sheet need hundreds of floors).
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 13);
    // For 68.99999999999999: below is 68, the exponent is 1, so unit is 1e-12. The gap to 69 is
    // about 1.4e-14, which is less than unit, so the value goes through the text "69" and gives
    // 69. For 68.5 the gap is 0.5, and 68 is returned at once.
    if (below + 1 - value > unit)
        return below;
    // 15 significant digits, as the existing comment describes.
    return std::floor(QString::number(value, 'g', 15).toDouble());
}

// The cells E to H of a stat's row (1-based), that hold its coefficients a..d.
using CoefficientCells = std::array<QString, 4>;

CoefficientCells coefficient_cells(int row)
{
    // Row 3 gives E3, F3, G3, H3. The letters are fixed, so these cells hold the coefficients only
    // as long as COL_STAT+1 to COL_STAT+4 are columns E to H.
    const QString number = QString::number(row);
    return {u'E' + number, u'F' + number, u'G' + number, u'H' + number};
}

// Builds the same four terms twice: as formula text that refers to the level cell, and as values
// for the numeric level l, so every cell stores a result. Missing coefficients count as 0. For hp
// with a=2, b=3, c=0, d=1 at l=10: floor(2*(100/20+10)) = 30, then 30, 0 and 1000, for a total of
// 1060.
StatFormula stat_formula(const QString& stat, const CoefficientCells& cells, const QString& level, double l,
                         const QList<int>& coefficients)
{
    const QString& a = cells[0];
    const QString& b = cells[1];
    const QString& c = cells[2];
    const QString& d = cells[3];
    auto coefficient = [&](int i) { return i < coefficients.size() ? double(coefficients[i]) : 0.0; };
    const double va = coefficient(0), vb = coefficient(1), vc = coefficient(2), vd = coefficient(3);
    // Mirrors the spreadsheet's division error: a zero denominator gives nullopt instead of a
    // number.
    auto divided = [](double numerator, double denominator) -> std::optional<double> {
        if (denominator == 0)
            return std::nullopt;
        return spreadsheet_floor(numerator / denominator);
    };
    StatFormula f;
    if (stat == QLatin1String("hp")) {
        f.impacts = {QStringLiteral("FLOOR(%1*(%2*%2/20+%2),1)").arg(a, level), QStringLiteral("10*%1").arg(b),
                     QStringLiteral("%1*100*%2").arg(c, level), QStringLiteral("1000*%1").arg(d)};
        f.values = {spreadsheet_floor(va * (l * l / 20 + l)), 10 * vb, vc * 100 * l, 1000 * vd};
    } else if (stat == QLatin1String("str") || stat == QLatin1String("mag")) {
        // Here the third term does not depend on the level, and the second and fourth terms divide
        // by the coefficient. So str with b=0 stores a division error in its second impact.
        f.impacts = {QStringLiteral("FLOOR(%1*%2/40, 1)").arg(level, a), QStringLiteral("FLOOR(%1/(4*%2),1)").arg(level, b),
                     QStringLiteral("FLOOR(%1/4,1)").arg(c), QStringLiteral("FLOOR(%1*%1/(8*%2),1)").arg(level, d)};
        f.values = {spreadsheet_floor(l * va / 40), divided(l, 4 * vb), spreadsheet_floor(vc / 4), divided(l * l, 8 * vd)};
    } else {
        // The remaining stats: level times a, minus floor(level/d), so d=0 also gives a division
        // error.
        f.impacts = {QStringLiteral("%1*%2").arg(level, a), QStringLiteral("FLOOR(%1/%2,1)").arg(level, b), c,
                     QStringLiteral("-FLOOR(%1/%2,1)").arg(level, d)};
        const auto fourth = divided(l, vd);
        // The negation applies only when the fourth term exists; a division error stays an error.
        f.values = {l * va, divided(l, vb), vc, fourth ? std::optional<double>(-*fourth) : std::nullopt};
    }
    return f;
}

std::optional<double> sum_of(const std::array<std::optional<double>, 4>& values)
{
    // Any missing term makes the whole sum missing, as a SUM over an error cell is itself an error
    // in the spreadsheet.
    double total = 0;
    for (const auto& value : values) {
        if (!value)
            return std::nullopt;
        total += *value;
    }
    return total;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DatToXlsx

struct DatToXlsx::Formats {
    lxw_format* column_title = nullptr;
    lxw_format* row_title = nullptr;
    lxw_format* plain = nullptr;
    lxw_format* centred = nullptr;
    lxw_format* centred_bold = nullptr;
    lxw_format* not_written_back = nullptr;
    lxw_format* risky = nullptr;
    lxw_format* magic = nullptr;
    lxw_format* status = nullptr;
    lxw_format* mug = nullptr;
    lxw_format* drop = nullptr;
    lxw_format* percent = nullptr;
    // One centred format per palette colour, chosen by the nesting depth in the AI block.
    std::array<lxw_format*, DEPTH_PALETTE_SIZE> depth{};
    // Which formats are bold, so SheetWriter can widen columns for bold text.
    QHash<const lxw_format*, bool> bold;
    // The workbook's temporary file, removed with the formats.
    struct TemporaryPath {
        QString path;
        // The temporary file goes away whenever the formats are destroyed, which happens on
        // discard, after close_file, and when create_file throws.
        ~TemporaryPath()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } temp_file;
    // Read from the store once per workbook rather than once per sheet.
    const GameData* references_of = nullptr;
    // Empty until the first sheet or the reference sheet asks for the lists.
    std::optional<WorkbookReferences> references;
    // Whether a formula result was written as the division error: only then are the sheet parts
    // read back and marked when the workbook is closed.
    bool division_errors = false;

    const WorkbookReferences& references_for(const GameData& game_data)
    {
        // Built once per workbook for a given store: this avoids rebuilding the lists for every
        // sheet.
        if (!references || references_of != &game_data) {
            references = WorkbookReferences::from_game_data(game_data);
            references_of = &game_data;
        }
        return *references;
    }
};

DatToXlsx::DatToXlsx() = default;

DatToXlsx::~DatToXlsx()
{
    // An unfinished workbook is freed and its temporary file removed; the target file is not
    // touched.
    discard();
}

int DatToXlsx::file_index(const QString& file_name)
{
    // The first three consecutive digits anywhere in the name. "c0m012.dat" gives 12 and
    // "c0m1234.dat" gives 123. "c0m12.dat" has no three-digit run and gives -1.
    static const QRegularExpression three_digits(QStringLiteral("\\d{3}"));
    const auto match = three_digits.match(file_name);
    return match.hasMatch() ? match.captured(0).toInt() : -1;
}

QString DatToXlsx::sheet_name_for(int index, const QString& monster_name, const QStringList& used)
{
    // Case-insensitive, matching the way spreadsheets compare sheet names.
    auto taken = [&used](const QString& name) { return used.contains(name, Qt::CaseInsensitive); };
    auto finish = [](QString name) {
        // Cuts to the title limit, replaces every listed invalid character with ';' and ends with
        // a check on the last character.
        name = name.left(MAX_SHEET_TITLE_SIZE);
        for (QChar& c : name)
            if (INVALID_CHAR_TITLE_EXCEL_LIST.contains(c))
                c = u';';
        // Spreadsheet programs refuse a sheet name that ends with an apostrophe.
        if (name.endsWith(u'\''))
            name[name.size() - 1] = u';';
        return name;
    };
    // "12 - Bite Bug" becomes "12 - Bite Bug dub" when the plain name is taken, and gets " dub"
    // again each time the result is still taken.
    const QString base = QString::number(index) + QStringLiteral(" - ") + monster_name;
    QString name = base;
    while (taken(name))
        name += QStringLiteral(" dub");
    QString result = finish(name);
    // Names that only become equal once cut or cleaned still need to differ: keep room for the mark.
    for (int k = 1; taken(result); ++k) {
        // Tries k = 1, 2, and so on: the mark is " dub" repeated k times while 4k stays under the
        // limit minus 8, and after that it becomes " dub" followed by k. This keeps the mark short
        // enough to fit.
        const QString mark = k * 4 < MAX_SHEET_TITLE_SIZE - 8 ? QStringLiteral(" dub").repeated(k)
                                                              : QStringLiteral(" dub%1").arg(k);
        // The cleaned base is cut to leave room for the mark, so the whole name is always inside
        // the limit.
        result = finish(finish(base).left(MAX_SHEET_TITLE_SIZE - mark.size()) + mark);
    }
    return result;
}

void DatToXlsx::create_file(const QString& path)
{
    // Any workbook already in progress is dropped, along with its temporary file.
    discard();
    // libxlsxwriter writes the whole file itself when the workbook is closed: build it in a
    // temporary file and copy it over the target atomically once it is complete.
    auto formats = std::make_unique<Formats>();
    {
        // Only the name is reserved: QTemporaryFile keeps its file open until it is destroyed,
        // and on Windows an open file cannot be written by libxlsxwriter.
        QTemporaryFile reserved(QDir::temp().filePath(QStringLiteral("kelvorn_xlsx_XXXXXX.xlsx")));
        if (!reserved.open())
            throw FileAccessError(
                QStringLiteral("Cannot create a temporary file for %1: %2").arg(path, reserved.errorString()));
        // The file must survive the QTemporaryFile going out of scope; TemporaryPath removes it
        // later.
        reserved.setAutoRemove(false);
        formats->temp_file.path = reserved.fileName();
    }
    m_temp_path = formats->temp_file.path;
    // libxlsxwriter writes to the temporary path; the target is only written in close_file.
    m_workbook = workbook_new(c_library_file_name(m_temp_path).constData());
    // The local formats are destroyed by the throw, which removes the reserved file.
    if (!m_workbook)
        throw FileAccessError(QStringLiteral("Cannot start the workbook %1").arg(path));
    m_path = path;
    m_sheet_names.clear();

    // Every format gets a thin border, and each one is recorded in the bold map so its text is
    // measured correctly.
    auto add = [&](bool bold) {
        lxw_format* format = workbook_add_format(m_workbook);
        format_set_border(format, LXW_BORDER_THIN);
        if (bold)
            format_set_bold(format);
        formats->bold.insert(format, bold);
        return format;
    };
    auto with_background = [&](bool bold, lxw_color_t color) {
        lxw_format* format = add(bold);
        format_set_bg_color(format, color);
        return format;
    };
    formats->column_title = with_background(true, 0xB2B2B2);
    format_set_align(formats->column_title, LXW_ALIGN_CENTER);
    formats->row_title = add(true);
    formats->plain = add(false);
    formats->centred = add(false);
    format_set_align(formats->centred, LXW_ALIGN_CENTER);
    formats->centred_bold = add(true);
    format_set_align(formats->centred_bold, LXW_ALIGN_CENTER);
    formats->not_written_back = with_background(false, 0xDA9694);
    formats->risky = with_background(false, LXW_COLOR_RED);
    formats->magic = with_background(true, 0xB8CCE4);
    formats->status = with_background(true, 0xB9B085);
    formats->mug = with_background(true, 0x7AECA0);
    formats->drop = with_background(true, 0xCCC0DA);
    formats->percent = add(false);
    // Used for the mug and drop rates, which are written as fractions: 0.25 is shown as 25.00%.
    format_set_num_format(formats->percent, "#,##0.00%");
    const std::array<lxw_color_t, DEPTH_PALETTE_SIZE> palette{
        LXW_COLOR_YELLOW, LXW_COLOR_GREEN, LXW_COLOR_ORANGE, LXW_COLOR_PINK, LXW_COLOR_LIME,
        LXW_COLOR_BLUE, LXW_COLOR_MAGENTA, LXW_COLOR_YELLOW, LXW_COLOR_CYAN};
    for (int i = 0; i < DEPTH_PALETTE_SIZE; ++i) {
        formats->depth[i] = with_background(false, palette[i]);
        format_set_align(formats->depth[i], LXW_ALIGN_CENTER);
    }
    // Stored only once every format exists, so a failure above leaves the member as it was after
    // discard.
    m_formats = std::move(formats);
}

void DatToXlsx::discard()
{
    // lxw_workbook_free releases the workbook without writing anything.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    // Destroying the formats also drops the cached reference lists and the division-error flag.
    m_formats.reset(); // removes the temporary file
    m_temp_path.clear();
    m_sheet_names.clear();
}

void DatToXlsx::close_file()
{
    // Throws when create_file was never called, or when the workbook was already closed or
    // discarded.
    if (!m_workbook)
        throw ValueError(QStringLiteral("No workbook is open"));
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr; // workbook_close frees it whatever happens
    const lxw_error error = workbook_close(workbook);
    // The workbook has already been freed by workbook_close, and discard removes the temporary
    // file. m_path is not cleared by discard, so the message can still name the target.
    if (error != LXW_NO_ERROR) {
        discard();
        throw FileAccessError(QStringLiteral("Cannot write the workbook %1: %2")
                                  .arg(m_path, QString::fromUtf8(lxw_strerror(error))));
    }
    // The division-error pass runs before the copy, so the target only ever receives the finished
    // file.
    try {
        if (m_formats->division_errors)
            mark_division_errors(m_temp_path);
        write_file_atomically(m_path, read_whole_file(m_temp_path));
    } catch (...) {
        discard();
        throw;
    }
    // A successful close also discards, so another workbook needs a new create_file.
    discard();
}

void DatToXlsx::export_to_xlsx(const MonsterAnalyser& monster_analyser, const QString& file_name,
                               const GameData& game_data, bool analyse_ai)
{
    if (!m_workbook)
        throw ValueError(QStringLiteral("No workbook is open"));
    // The index comes from the model's own origin file name, not from file_name, which is only
    // used in messages.
    const int index = file_index(monster_analyser.origin_file_name);
    if (index < 0)
        throw ValueError(QStringLiteral("%1 is not a monster file name (c0mNNN.dat)").arg(monster_analyser.origin_file_name));
    // Skipped files get no sheet and raise no error.
    if (is_skipped_index(index))
        return;
    const QString monster_name = monster_analyser.info_stat_data.monster_name.get_str();
    const QString sheet_name = sheet_name_for(index, monster_name, m_sheet_names);
    // The name is recorded before the sheet is written, so it stays taken even if writing fails.
    m_sheet_names << sheet_name;
    quillane_log(QStringLiteral("Write to XLSX sheet: ") + sheet_name);

    const WorkbookReferences& refs = m_formats->references_for(game_data);
    try {
        write_monster_sheet(monster_analyser, file_name, sheet_name, refs, analyse_ai);
    } catch (const IndexError& error) {
        throw IndexError(QStringLiteral("Unknown error on file %1 for monster name %2: %3")
                             .arg(file_name, monster_name, error.message()));
    }
}

void DatToXlsx::write_monster_sheet(const MonsterAnalyser& monster, const QString& file_name,
                                    const QString& sheet_name, const WorkbookReferences& refs, bool analyse_ai)
{
    // Supplies the display names, the order of the misc rows and the AI section names.
    const AIData& layout = AIData::instance();
    const Formats& f = *m_formats;
    const QByteArray sheet_utf8 = sheet_name.toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(m_workbook, sheet_utf8.constData());
    if (!worksheet)
        throw ValueError(QStringLiteral("Cannot add the sheet \"%1\" to the workbook").arg(sheet_name));
    // Passing the flag lets close_file skip the zip pass when no formula divided by zero.
    SheetWriter w(worksheet, f.bold, &m_formats->division_errors);
    const auto& record = monster.info_stat_data;

    // Captions.
    w.text(0, COL_MONSTER_INFO, QStringLiteral("Monster info"), f.column_title);
    const QStringList stat_captions{QStringLiteral("Value 1"), QStringLiteral("Value 2"), QStringLiteral("Value 3"),
                                    QStringLiteral("Value 4"), QStringLiteral("Impact 1"), QStringLiteral("Impact 2"),
                                    QStringLiteral("Impact 3"), QStringLiteral("Impact 4"), QStringLiteral("Total")};
    for (int i = 0; i < stat_captions.size(); ++i)
        w.text(0, COL_STAT + 1 + i, stat_captions[i], f.column_title);
    w.text(0, COL_DEF, QStringLiteral("Defense name"), f.column_title);
    w.text(0, COL_DEF + 1, QStringLiteral("% Resistance"), f.column_title);
    const QStringList item_captions{QStringLiteral("Low Level"), QStringLiteral("Number"),
                                    QStringLiteral("Medium Level"), QStringLiteral("Number"),
                                    QStringLiteral("High Level"), QStringLiteral("Number")};
    for (int i = 0; i < item_captions.size(); ++i)
        w.text(0, COL_ITEM + 1 + i, item_captions[i], f.column_title);
    w.text(0, COL_MISC, QStringLiteral("Property name"), f.column_title);
    w.text(0, COL_MISC + 1, QStringLiteral("Value"), f.column_title);
    const QStringList level_captions{QStringLiteral("Low Level"), QStringLiteral("Medium Level"),
                                     QStringLiteral("High Level")};
    for (int level = 0; level < 3; ++level) {
        // Each level gets a title merged over its three columns, with captions in row 1; the
        // ability rows start at row 2, which read_ability expects.
        w.merged(0, COL_ABILITIES + 3 * level, COL_ABILITIES + 3 * level + 2, level_captions[level], f.column_title);
        w.text(1, COL_ABILITIES + 3 * level, QStringLiteral("Type"), f.column_title);
        w.text(1, COL_ABILITIES + 3 * level + 1, QStringLiteral("Ability"), f.column_title);
        w.text(1, COL_ABILITIES + 3 * level + 2, QStringLiteral("Animation"), f.column_title);
    }
    w.text(ROW_DROP_CARD, COL_DROP_CARD, layout.CARD_DATA.pretty_name, f.column_title);
    w.text(ROW_DEVOUR, COL_DEVOUR, layout.DEVOUR_DATA.pretty_name, f.column_title);
    w.text(ROW_RENZOKUKEN, COL_MISC, layout.RENZOKUKEN_DATA.pretty_name, f.column_title);
    w.text(ROW_GRAPH_PER_LVL, COL_GRAPH_PER_LVL, QStringLiteral("Level"), f.column_title);
    w.text(ROW_LEGEND, COL_MONSTER_INFO, QStringLiteral("Legends"), f.column_title);
    w.text(ROW_FILE_DATA, COL_MONSTER_INFO, QStringLiteral("File data"), f.column_title);

    // Monster info block.
    w.text(ROW_MONSTER_NAME, COL_MONSTER_INFO, QStringLiteral("Name"), f.row_title);
    w.text(ROW_MONSTER_NAME, COL_MONSTER_INFO + 1, record.monster_name.get_str(), f.plain);
    w.text(ROW_MONSTER_LVL, COL_MONSTER_INFO, QStringLiteral("Monster LVL"), f.row_title);
    // The default level is written to the cell that every impact formula refers to, so changing it
    // in the spreadsheet recomputes the impacts. It is not read back.
    w.number(ROW_MONSTER_LVL, COL_MONSTER_INFO + 1, DEFAULT_MONSTER_LVL, f.not_written_back);
    w.text(ROW_MONSTER_NB_ANIMATION, COL_MONSTER_INFO, QStringLiteral("Nb animation"), f.row_title);
    // For information only (section 3 is written back as it is): the count as read, whatever its size.
    w.number(ROW_MONSTER_NB_ANIMATION, COL_MONSTER_INFO + 1, double(monster.model_animation_data.nb_animation),
             f.not_written_back);
    const auto& texts = monster.battle_script_data.battle_text;
    // The rows below the texts hold the legend and the source file name that the import needs.
    if (texts.size() > MAX_COMBAT_TXT)
        quillane_log(QStringLiteral("Only the first %1 of the %2 battle texts of %3 fit in the sheet")
                         .arg(MAX_COMBAT_TXT)
                         .arg(texts.size())
                         .arg(file_name));
    // The import stops at the first empty cell: an empty text in the middle must not end the list,
    // or the texts after it would be lost on the way back.
    for (int i = 0; i < texts.size() && i < MAX_COMBAT_TXT; ++i) {
        // The texts fill consecutive rows from ROW_MONSTER_COMBAT_TEXT, at most MAX_COMBAT_TXT of
        // them, which read_text reads back.
        w.text(ROW_MONSTER_COMBAT_TEXT + i, COL_MONSTER_INFO, QStringLiteral("Combat text %1").arg(i), f.row_title);
        const QString text = texts[i].get_str();
        if (text.isEmpty())
            w.empty_text(ROW_MONSTER_COMBAT_TEXT + i, COL_MONSTER_INFO + 1, f.plain);
        else
            w.text(ROW_MONSTER_COMBAT_TEXT + i, COL_MONSTER_INFO + 1, text, f.plain);
    }
    w.blank(ROW_LEGEND + 1, COL_MONSTER_INFO, f.not_written_back);
    w.text(ROW_LEGEND + 1, COL_MONSTER_INFO + 1,
           QStringLiteral("Not written back to .dat file, just for info vizualisation"), f.plain);
    w.blank(ROW_LEGEND + 2, COL_MONSTER_INFO, f.risky);
    w.text(ROW_LEGEND + 2, COL_MONSTER_INFO + 1, QStringLiteral("Modified, but risky ! Modified at your own risk"),
           f.plain);
    w.text(ROW_FILE_DATA + 1, COL_MONSTER_INFO, QStringLiteral("Original file name"), f.row_title);
    // This is the cell read_original_file reads back; the import refuses a sheet whose cell holds
    // no monster file name.
    w.text(ROW_FILE_DATA + 1, COL_MONSTER_INFO + 1, file_name, f.not_written_back);
    // Levels 1 to 100 in the level column, used as the chart's categories.
    for (int level = 1; level <= 100; ++level)
        w.number(ROW_GRAPH_PER_LVL + level, COL_GRAPH_PER_LVL, level, f.not_written_back);

    // Stats, their formulas, curves and chart series.
    lxw_chart* chart = workbook_add_chart(m_workbook, LXW_CHART_LINE);
    const QString level_cell = xlsx_cell_name(ROW_MONSTER_LVL, COL_MONSTER_INFO + 1);
    int stat_row = 0;
    for (const QString& stat : kStatOrder) {
        // stat_row only grows for written stats, so the rows stay contiguous even when stat.json
        // lacks one.
        if (!refs.stat_names.contains(stat))
            continue;
        // Every name in kStatOrder is in the stat_field table, so this pointer is never null.
        const QList<int>& values = *stat_field(record, stat);
        // row is 0-based for libxlsxwriter, and sheet_row is the 1-based row number used in
        // formula texts.
        const int row = ROW_MONSTER_NAME + stat_row; // 0-based
        const int sheet_row = row + 1;
        const QString pretty = layout.info_stat_descriptor(stat).pretty_name;
        w.text(row, COL_STAT, pretty, f.row_title);
        // Writes at most four coefficients; a record with fewer leaves those cells empty, and the
        // formulas count them as 0.
        for (int i = 0; i < values.size() && i < 4; ++i)
            w.number(row, COL_STAT + 1 + i, values[i], f.plain);
        const CoefficientCells cells = coefficient_cells(sheet_row);
        // The results are computed at DEFAULT_MONSTER_LVL, the value written to the level cell.
        const StatFormula impact = stat_formula(stat, cells, level_cell, DEFAULT_MONSTER_LVL, values);
        for (int i = 0; i < 4; ++i)
            w.formula(row, COL_STAT + 5 + i, QStringLiteral("=") + impact.impacts[i], f.not_written_back,
                      impact.values[i]);
        w.formula(row, COL_STAT + 9, QStringLiteral("=SUM(I%1:L%1)").arg(sheet_row), f.not_written_back,
                  sum_of(impact.values));

        const int curve_column = COL_GRAPH_PER_LVL + 1 + stat_row;
        w.text(ROW_GRAPH_PER_LVL, curve_column, pretty, f.column_title);
        for (int level = 1; level <= 100; ++level) {
            const int curve_row = ROW_GRAPH_PER_LVL + level;
            // Each curve row takes its level from column E of its own row, so the curve follows
            // the level column as long as that column is E.
            const StatFormula curve = stat_formula(stat, cells, u'E' + QString::number(curve_row + 1), level, values);
            QString text = QStringLiteral("=") + curve.impacts[0] + u'+' + curve.impacts[1] + u'+' + curve.impacts[2] +
                           u'+' + curve.impacts[3];
            std::optional<double> total = sum_of(curve.values);
            // HP is divided by 100 in both the formula and the stored result, and the series name
            // notes the division.
            if (stat == QLatin1String("hp")) {
                text = QStringLiteral("=(") + text.mid(1) + QStringLiteral(")/100");
                if (total)
                    *total /= 100;
            }
            w.formula(curve_row, curve_column, text, f.not_written_back, total);
        }
        const QString series_name = stat == QLatin1String("hp") ? pretty + QStringLiteral("/100") : pretty;
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        // Categories are the 100 level rows, and values are this stat's curve column over the same
        // rows.
        chart_series_set_categories(series, sheet_utf8.constData(), ROW_GRAPH_PER_LVL + 1, COL_GRAPH_PER_LVL,
                                    ROW_GRAPH_PER_LVL + 100, COL_GRAPH_PER_LVL);
        chart_series_set_values(series, sheet_utf8.constData(), ROW_GRAPH_PER_LVL + 1, static_cast<lxw_col_t>(curve_column),
                                ROW_GRAPH_PER_LVL + 100, static_cast<lxw_col_t>(curve_column));
        chart_series_set_name(series, series_name.toUtf8().constData());
        chart_series_set_smooth(series, LXW_TRUE);
        ++stat_row;
    }
    // One integer validation covers the coefficient cells of every stat row written.
    if (stat_row > 0)
        w.integer_validation(ROW_MONSTER_NAME, COL_STAT + 1, ROW_MONSTER_NAME + stat_row - 1, COL_STAT + 4,
                             AIData::STAT_MIN_VAL, AIData::STAT_MAX_VAL, QStringLiteral("Stat"));

    // Defences.
    const int elem_count = static_cast<int>(record.elem_def.size());
    // Elemental defences start at row 1, and status defences follow right below them. Their names
    // are looked up by position, so a position the list lacks shows the unknown name.
    for (int n = 0; n < elem_count; ++n) {
        w.text(1 + n, COL_DEF, refs.magic_type.name_of(n), f.magic);
        w.number(1 + n, COL_DEF + 1, record.elem_def[n], f.magic);
    }
    if (elem_count > 0)
        w.integer_validation(1, COL_DEF + 1, elem_count, COL_DEF + 1, AIData::ELEM_DEF_MIN_VAL, AIData::ELEM_DEF_MAX_VAL,
                             QStringLiteral("Elem def"));
    const int status_count = static_cast<int>(record.status_def.size());
    for (int n = 0; n < status_count; ++n) {
        w.text(1 + elem_count + n, COL_DEF, refs.status.name_of(n), f.status);
        w.number(1 + elem_count + n, COL_DEF + 1, record.status_def[n], f.status);
    }
    if (status_count > 0)
        w.integer_validation(1 + elem_count, COL_DEF + 1, elem_count + status_count, COL_DEF + 1,
                             AIData::STATUS_DEF_MIN_VAL, AIData::STATUS_DEF_MAX_VAL, QStringLiteral("Status def"));

    // Draw, mug and drop.
    const std::array<lxw_format*, 3> kind_formats{f.magic, f.mug, f.drop};
    const std::array<QString, 3> kind_titles{QStringLiteral("Draw "), QStringLiteral("Mug "), QStringLiteral("Drop ")};
    // Draw uses the magic list, while mug and drop use the item list. Each kind has four captioned
    // rows, and each level has an id-text column with the amount next to it.
    for (int kind = 0; kind < 3; ++kind) {
        const ReferenceList& list = kind == 0 ? refs.magic : refs.items;
        const int list_column = kind == 0 ? REF_DATA_COL_MAGIC : REF_DATA_COL_ITEMS;
        for (int i = 0; i < 4; ++i)
            w.text(kDrawRows[kind] + i, COL_ITEM, kind_titles[kind] + QString::number(i + 1), kind_formats[kind]);
        for (int level = 0; level < 3; ++level) {
            const QList<DrawEntry>& entries = draw_field(record, level, kind);
            const int column = COL_ITEM + kLevelColumns[level];
            for (int i = 0; i < entries.size() && i < 4; ++i) {
                w.text(kDrawRows[kind] + i, column, list.id_text(entries[i].ID), kind_formats[kind]);
                w.number(kDrawRows[kind] + i, column + 1, entries[i].value, kind_formats[kind]);
            }
            // The validation covers all four rows even when fewer entries were written, so empty
            // rows can be filled from the list.
            w.list_validation(kDrawRows[kind], column, kDrawRows[kind] + 3, column, ref_range(list_column, list.size()));
        }
    }

    // Misc.
    const QList<std::pair<QString, double>> misc{
        {QStringLiteral("med_lvl"), record.med_lvl}, {QStringLiteral("high_lvl"), record.high_lvl}, {QStringLiteral("extra_xp"), record.extra_xp}, {QStringLiteral("xp"), record.xp}, {QStringLiteral("mug_rate"), record.mug_rate}, {QStringLiteral("drop_rate"), record.drop_rate}, {QStringLiteral("ap"), record.ap}};
    for (const auto& [name, value] : misc) {
        // The rows follow MISC_ORDER, starting at row 1, the same rows read_misc reads.
        const int row = 1 + static_cast<int>(layout.MISC_ORDER.indexOf(name));
        w.text(row, COL_MISC, layout.info_stat_descriptor(name).pretty_name, f.row_title);
        // Rates are written as fractions shown in percent: a mug_rate of 25 is stored as 0.25 and
        // measured as "25.00%". read_misc multiplies by 100 again.
        if (name == QLatin1String("mug_rate") || name == QLatin1String("drop_rate"))
            w.number(row, COL_MISC + 1, value / 100, f.percent, QString::number(value, 'f', 2) + u'%');
        else
            w.number(row, COL_MISC + 1, std::floor(value), f.plain);
    }

    // Abilities.
    const std::array<const QList<AbilityEntry>*, 3> abilities{&record.abilities_low, &record.abilities_med,
                                                              &record.abilities_high};
    // Ability rows start at row 2, with at most NB_MAX_ABILITIES per level: a type id text, an
    // ability id text and an animation number in three adjacent columns.
    for (int level = 0; level < 3; ++level) {
        const int column = COL_ABILITIES + 3 * level;
        const QList<AbilityEntry>& entries = *abilities[level];
        for (int i = 0; i < entries.size() && i < NB_MAX_ABILITIES; ++i) {
            const AbilityEntry& entry = entries[i];
            const int row = 2 + i;
            w.text(row, column, refs.abilities_type.id_text(entry.type), f.plain);
            w.list_validation(row, column, row, column,
                              ref_range(REF_DATA_COL_ABILITIES_TYPE, refs.abilities_type.size()));
            // The type's name picks which list the ability id refers to, and also the source of
            // its drop-down.
            const QString type_name = refs.abilities_type.name_of(entry.type);
            QString ability_text;
            QString source;
            if (type_name == QLatin1String("Magic")) {
                ability_text = refs.magic.id_text(entry.id);
                source = ref_range(REF_DATA_COL_MAGIC, refs.magic.size());
            } else if (type_name == QLatin1String("Item")) {
                ability_text = refs.items.id_text(entry.id);
                source = ref_range(REF_DATA_COL_ITEMS, refs.items.size());
            } else if (type_name == QLatin1String("Custom") || type_name == QLatin1String("Seifer")) {
                ability_text = refs.abilities.id_text(entry.id);
                source = ref_range(REF_DATA_COL_ABILITIES, refs.abilities.size());
            } else {
                // Types outside the four known names use the abilities list while the id is below
                // its size. Otherwise the text becomes "<id>:Unknown name", which still parses
                // back to the id.
                ability_text = entry.id < refs.abilities.size() ? refs.abilities.id_text(entry.id)
                                                                : QStringLiteral("%1:Unknown name").arg(entry.id);
                source = ref_range(REF_DATA_COL_ABILITIES, refs.abilities.size());
            }
            w.text(row, column + 1, ability_text, f.plain);
            w.list_validation(row, column + 1, row, column + 1, source);
            w.number(row, column + 2, entry.animation, f.plain);
        }
    }

    // Card and devour.
    const QStringList card_titles{QStringLiteral("Drop"), QStringLiteral("Mod"), QStringLiteral("Rare mod")};
    for (int i = 0; i < 3; ++i)
        w.text(ROW_DROP_CARD + 1 + i, COL_DROP_CARD, card_titles[i], f.row_title);
    // Up to three card ids, shown as id texts; the validation below covers all three rows.
    for (int i = 0; i < record.card.size() && i < 3; ++i)
        w.text(ROW_DROP_CARD + 1 + i, COL_DROP_CARD + 1, refs.card_info.id_text(record.card[i]), f.plain);
    w.list_validation(ROW_DROP_CARD + 1, COL_DROP_CARD + 1, ROW_DROP_CARD + 3, COL_DROP_CARD + 1,
                      ref_range(REF_DATA_COL_CARD, refs.card_info.size()));
    const QStringList devour_titles{QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")};
    for (int i = 0; i < 3; ++i)
        w.text(ROW_DEVOUR + 1 + i, COL_DEVOUR, devour_titles[i], f.row_title);
    for (int i = 0; i < record.devour.size() && i < 3; ++i)
        w.text(ROW_DEVOUR + 1 + i, COL_DEVOUR + 1, refs.devour.id_text(record.devour[i]), f.plain);
    w.list_validation(ROW_DEVOUR + 1, COL_DEVOUR + 1, ROW_DEVOUR + 3, COL_DEVOUR + 1,
                      ref_range(REF_DATA_COL_DEVOUR, refs.devour.size()));

    // Flag bytes.
    const std::array<const ByteFlags*, 4> flags{&record.byte_flag_0, &record.byte_flag_1, &record.byte_flag_2,
                                                &record.byte_flag_3};
    for (int k = 0; k < 4; ++k) {
        const auto& bits = flags[k]->bits;
        // Each flag byte takes eight rows, one for each bit, with the bit's name and its value;
        // read_byte_flag reads the same rows.
        for (int bit = 0; bit < bits.size() && bit < 8; ++bit) {
            const int row = ROW_BYTE_FLAG + 8 * k + bit;
            w.text(row, COL_MISC, bits[bit].first, f.row_title);
            w.number(row, COL_MISC + 1, bits[bit].second, f.plain);
        }
    }

    // Renzokuken.
    for (int i = 0; i < record.renzokuken.size() && i < 8; ++i) {
        w.text(ROW_RENZOKUKEN + 1 + i, COL_MISC, QStringLiteral("Renzo value %1").arg(i + 1), f.row_title);
        w.text(ROW_RENZOKUKEN + 1 + i, COL_MISC + 1, refs.special_action.id_text(record.renzokuken[i]), f.plain);
    }
    w.list_validation(ROW_RENZOKUKEN + 1, COL_MISC + 1, ROW_RENZOKUKEN + 8, COL_MISC + 1,
                      ref_range(REF_DATA_COL_SPECIAL_ACTION, refs.special_action.size()));

    // AI block.
    if (analyse_ai) {
        // 1-based: the merged title sits at title_row - 1 in 0-based rows, and the command rows
        // follow.
        int title_row = ROW_IA; // 1-based
        bool opened_else = false;
        bool was_end = false;
        const auto& sections = monster.battle_script_data.ai_data;
        for (int k = 0; k < sections.size(); ++k) {
            const QString title = k < layout.AI_CODE_NAME_LIST.size() ? layout.AI_CODE_NAME_LIST[k]
                                                                      : QStringLiteral("Section %1").arg(k);
            // Each section title spans AI_COLUMN_COUNT columns; a section beyond the name list is
            // titled by its number.
            w.merged(title_row - 1, COL_ABILITIES, COL_ABILITIES + AI_COLUMN_COUNT - 1, title, f.column_title);
            int depth = 0;
            const auto& commands = sections[k];
            for (int j = 0; j < commands.size(); ++j) {
                const CommandAnalyser& command = commands[j];
                // Each command takes two rows: captions, then values. Its first column is shifted
                // right by the current depth.
                const int caption_row = title_row + 2 * j; // 0-based: the row after the title, then every other
                int column = 0;
                auto put = [&](const QString& caption, const QString& value, lxw_format* format) {
                    // A negative depth still colours by the palette but never writes left of the block.
                    const int c = COL_ABILITIES + std::max(depth, 0) + column++;
                    w.text(caption_row, c, caption, f.column_title);
                    w.text(caption_row + 1, c, value, format);
                };
                auto put_number = [&](const QString& caption, double value) {
                    const int c = COL_ABILITIES + std::max(depth, 0) + column++;
                    w.text(caption_row, c, caption, f.column_title);
                    w.number(caption_row + 1, c, value, f.centred);
                };
                // The modulo is made non-negative: with a palette of 9, depth -1 gives ((-1 % 9) +
                // 9) % 9 = 8.
                auto colour = [&]() { return f.depth[((depth % DEPTH_PALETTE_SIZE) + DEPTH_PALETTE_SIZE) % DEPTH_PALETTE_SIZE]; };
                const QList<int>& params = command.get_op_code();
                // Missing parameters are shown as 0.
                auto param = [&](int i) { return i < params.size() ? params[i] : 0; };
                // Command 2 opens a level: it first drops the level left open by a preceding 35
                // that had p0 == 0, then adds one after writing.
                if (command.get_id() == 2) {
                    if (opened_else)
                        --depth;
                    const QStringList text_params = command.get_text_param();
                    // With five or more text parameters there is a left condition, which shifts
                    // the comparator and the right condition one place on.
                    const bool has_left = text_params.size() >= 5;
                    auto text_param = [&](int i) { return i < text_params.size() ? text_params[i] : QString(); };
                    put(QStringLiteral("IF condition"), QStringLiteral("IF"), colour());
                    put(QStringLiteral("Subject ID"), text_param(0), f.centred);
                    put(QStringLiteral("Left condition"), has_left ? text_param(1) : QString(), f.centred);
                    put(QStringLiteral("Comparator"), text_param(has_left ? 2 : 1), f.centred);
                    put(QStringLiteral("Right condition"), text_param(has_left ? 3 : 2), f.centred);
                    put(QStringLiteral("THEN condition"), QStringLiteral("THEN"), f.centred);
                    put_number(QStringLiteral("Left condition param"), param(1));
                    put_number(QStringLiteral("Right condition param"), param(3));
                    put_number(QStringLiteral("Jump param"), command.get_jump_value());
                    put_number(QStringLiteral("Debug param"), param(4));
                    ++depth;
                    opened_else = false;
                    was_end = false;
                } else if (command.get_id() == 0) {
                    put(QStringLiteral("STOP condition"), QStringLiteral("STOP"), colour());
                    opened_else = false;
                    was_end = false;
                } else if (command.get_id() == 35) {
                    // Command 35 traced: p0 and p1 both 0 lowers the depth by one. A non-zero p0
                    // lowers it and then raises it again, a net change of 0. A p0 of 0 with a
                    // non-zero p1 nets 0 after another command, or +1 right after a 35 with p0 ==
                    // 0, and marks the level as opened for the next 2.
                    const int p0 = param(0);
                    const int p1 = param(1);
                    const bool both_zero = p0 == 0 && p1 == 0;
                    if (both_zero || !was_end || p0 != 0)
                        --depth;
                    put(QStringLiteral("NEXT condition"), command.get_text(false), colour());
                    for (int i = 0; i < params.size(); ++i)
                        put_number(QStringLiteral("Command param%1").arg(i), params[i]);
                    opened_else = false;
                    if (!both_zero) {
                        ++depth;
                        opened_else = p0 == 0;
                    }
                    was_end = p0 == 0;
                } else {
                    put_number(QStringLiteral("Command ID"), command.get_id());
                    put(QStringLiteral("Command text"), command.get_text(false), f.centred_bold);
                    for (int i = 0; i < params.size(); ++i)
                        put_number(QStringLiteral("Command param%1").arg(i), params[i]);
                    opened_else = false;
                    was_end = false;
                }
            }
            // The next title goes two rows below the last command's value row.
            title_row += 2 * static_cast<int>(commands.size()) + 2;
        }
    }

    // Chart.
    chart_title_set_name(chart, "Stat graph");
    chart_axis_set_name(chart->x_axis, "Level");
    chart_axis_set_name(chart->y_axis, "Stat");
    int chart_row = 0;
    int chart_column = 0;
    // The chart is anchored at the cell named by STAT_GRAPH_CELL_PLACEMENT, parsed into 0-based
    // row and column.
    xlsx_parse_cell_name(STAT_GRAPH_CELL_PLACEMENT, &chart_row, &chart_column);
    lxw_chart_options options{};
    options.x_scale = STAT_GRAPH_WIDTH / 480.0; // libxlsxwriter's default chart is 480 x 288 pixels
    options.y_scale = STAT_GRAPH_HEIGHT / 288.0;
    check(worksheet_insert_chart_opt(worksheet, static_cast<lxw_row_t>(chart_row), static_cast<lxw_col_t>(chart_column),
                                     chart, &options),
          QStringLiteral("the stat chart"));

    // Run last, so every cell written above counts towards the widths.
    w.fit_columns();
}

void DatToXlsx::create_ref_data(const GameData& game_data)
{
    if (!m_workbook)
        throw ValueError(QStringLiteral("No workbook is open"));
    // Uses the same cached lists as the monster sheets, so the drop-down ranges there match what
    // this sheet holds.
    const WorkbookReferences& refs = m_formats->references_for(game_data);
    const QByteArray title = REF_DATA_SHEET_TITLE.toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(m_workbook, title.constData());
    if (!worksheet)
        throw ValueError(QStringLiteral("Cannot add the sheet \"%1\" to the workbook").arg(REF_DATA_SHEET_TITLE));
    SheetWriter w(worksheet, m_formats->bold);
    // Columns are placed in this order, from 0 up. The REF_DATA_COL_ constants used by the
    // validations must name these same positions.
    const QList<std::pair<QString, const ReferenceList*>> columns{
        {QStringLiteral("Monster type abilities"), &refs.abilities_type},
        {QStringLiteral("Monster abilities"), &refs.abilities},
        {QStringLiteral("Magic"), &refs.magic},
        {QStringLiteral("Items"), &refs.items},
        {QStringLiteral("Card"), &refs.card_info},
        {QStringLiteral("Devour"), &refs.devour},
        {QStringLiteral("Special action"), &refs.special_action},
    };
    for (int column = 0; column < columns.size(); ++column) {
        w.text(0, column, columns[column].first, m_formats->column_title);
        const QStringList texts = columns[column].second->id_texts();
        // Entries start at row 1 below the caption, matching the $2 start of ref_range.
        for (int row = 0; row < texts.size(); ++row)
            w.text(row + 1, column, texts[row], m_formats->plain);
    }
    w.fit_columns();
    // Recorded among the used names, like the monster sheets.
    m_sheet_names << REF_DATA_SHEET_TITLE;
}

// ---------------------------------------------------------------------------------------------
// XlsxToDat

namespace {

QString cell_place(const XlsxSheet& sheet, int row, int column)
{
    // Gives the place of a cell in an error message: the sheet title in quotes and the cell's
    // name.
    return QStringLiteral("sheet \"%1\", cell %2").arg(sheet.title(), xlsx_cell_name(row, column));
}

QString shown(const XlsxCellValue& value)
{
    // Quotes the cell's text, or names an empty cell, so the message shows what was found.
    return value.is_empty() ? QStringLiteral("an empty cell") : QStringLiteral("\"%1\"").arg(value.to_string());
}

// A whole number: a number cell without fraction, a boolean, or a text holding a whole number.
int cell_int(const XlsxSheet& sheet, int row, int column)
{
    // A whole number cell within int range passes, so 3.0 gives 3 while 3.5 throws. Text is
    // trimmed and parsed, so " 42 " gives 42. An empty cell throws.
    const XlsxCellValue value = sheet.cell(row, column);
    if (value.is_number() || value.is_boolean()) {
        const double number = value.number();
        if (std::floor(number) == number && std::fabs(number) < 2147483647.0)
            return static_cast<int>(number);
    } else if (value.is_text()) {
        bool ok = false;
        const int number = value.text().trimmed().toInt(&ok);
        if (ok)
            return number;
    }
    throw ValueError(QStringLiteral("%1: expected a whole number, found %2").arg(cell_place(sheet, row, column), shown(value)));
}

double cell_number(const XlsxSheet& sheet, int row, int column)
{
    // Numeric text is accepted as well, so "0.25" gives 0.25; anything else, including an empty
    // cell, throws.
    const XlsxCellValue value = sheet.cell(row, column);
    if (value.is_number())
        return value.number();
    if (value.is_text()) {
        bool ok = false;
        const double number = value.text().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    throw ValueError(QStringLiteral("%1: expected a number, found %2").arg(cell_place(sheet, row, column), shown(value)));
}

int cell_id(const XlsxSheet& sheet, int row, int column)
{
    // Only text cells are accepted: "12:Fire" gives 12, but a number cell holding 12 throws, since
    // the drop-downs always give id texts.
    const XlsxCellValue value = sheet.cell(row, column);
    int id = 0;
    if (value.is_text() && parse_id_text(value.text(), &id))
        return id;
    throw ValueError(QStringLiteral("%1: expected an id text such as \"12:Name\", found %2")
                         .arg(cell_place(sheet, row, column), shown(value)));
}

// A game text of the cell's text; characters the game font lacks are reported with the cell.
FF8Text cell_game_text(const GameData& game_data, const XlsxSheet& sheet, int row, int column, int id)
{
    // A game text with the given id; set_str's ValueError is rethrown with the cell's place.
    FF8Text text(game_data, 0, QByteArray(), id);
    try {
        text.set_str(sheet.cell(row, column).to_string());
    } catch (const ValueError& error) {
        throw ValueError(QStringLiteral("%1: %2").arg(cell_place(sheet, row, column), error.message()));
    }
    return text;
}

} // namespace

XlsxToDat::XlsxToDat() = default;

XlsxToDat::~XlsxToDat() = default;

void XlsxToDat::load_file(const QString& path)
{
    // Must be called before reading the workbook; the manager's WorkbookCloser calls close_file
    // after each read.
    m_reader.open(path);
}

void XlsxToDat::close_file()
{
    m_reader.close();
}

QString XlsxToDat::read_original_file(const XlsxSheet& sheet)
{
    // The cell export_to_xlsx fills with the source file name, read as text whatever its type.
    return sheet.cell(DatToXlsx::ROW_FILE_DATA + 1, DatToXlsx::COL_MONSTER_INFO + 1).to_string();
}

void XlsxToDat::read_monster_name(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    const int row = DatToXlsx::ROW_MONSTER_NAME;
    const int column = DatToXlsx::COL_MONSTER_INFO + 1;
    // An empty name is refused here, before any conversion.
    if (sheet.cell(row, column).is_empty())
        throw ValueError(QStringLiteral("%1: the monster name is empty").arg(cell_place(sheet, row, column)));
    monster.info_stat_data.monster_name = cell_game_text(game_data, sheet, row, column, 0);
}

void XlsxToDat::read_stat(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    // Rows follow stat.json's order, starting at ROW_MONSTER_NAME, and each row gives four whole
    // numbers. A name the table lacks throws.
    const QJsonArray stats = game_data.stat_data_json.value(QLatin1String("stat")).toArray();
    for (int n = 0; n < stats.size(); ++n) {
        const QString name = stats[n].toObject().value(QLatin1String("name")).toString();
        QList<int>* field = stat_field(monster.info_stat_data, name);
        if (!field)
            throw ValueError(QStringLiteral("stat.json names an unknown stat \"%1\"").arg(name));
        QList<int> values;
        for (int i = 0; i < 4; ++i)
            values << cell_int(sheet, DatToXlsx::ROW_MONSTER_NAME + n, DatToXlsx::COL_STAT + 1 + i);
        *field = values;
    }
}

void XlsxToDat::read_def(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    // The counts come from the sizes of the reference lists, not from the sheet: elemental rows
    // start at row 1, and status rows follow.
    const int elem_count = static_cast<int>(game_data.magic_data_json.value(QLatin1String("magic_type")).toArray().size());
    const int status_count = static_cast<int>(game_data.status_data_json.value(QLatin1String("status")).toArray().size());
    QList<int> elem_def;
    for (int n = 0; n < elem_count; ++n)
        elem_def << cell_int(sheet, 1 + n, DatToXlsx::COL_DEF + 1);
    QList<int> status_def;
    for (int n = 0; n < status_count; ++n)
        status_def << cell_int(sheet, 1 + elem_count + n, DatToXlsx::COL_DEF + 1);
    monster.info_stat_data.elem_def = elem_def;
    monster.info_stat_data.status_def = status_def;
}

void XlsxToDat::read_item(const GameData&, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    // Reads all nine draw, mug and drop lists: for each, four rows of id text and whole-number
    // amount, all of which must parse.
    for (int kind = 0; kind < 3; ++kind)
        for (int level = 0; level < 3; ++level) {
            const int column = DatToXlsx::COL_ITEM + kLevelColumns[level];
            QList<DrawEntry> entries;
            for (int i = 0; i < 4; ++i) {
                DrawEntry entry;
                entry.ID = cell_id(sheet, kDrawRows[kind] + i, column);
                entry.value = cell_int(sheet, kDrawRows[kind] + i, column + 1);
                entries << entry;
            }
            draw_field(monster.info_stat_data, level, kind) = entries;
        }
}

void XlsxToDat::read_misc(const GameData&, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    auto& record = monster.info_stat_data;
    const QStringList& order = AIData::instance().MISC_ORDER;
    // The rows follow MISC_ORDER from row 1. Rates are stored in percent, so 0.25 becomes 25.
    // Names not handled below are skipped.
    for (int i = 0; i < order.size(); ++i) {
        const QString& name = order[i];
        const int row = 1 + i;
        const int column = DatToXlsx::COL_MISC + 1;
        if (name == QLatin1String("mug_rate"))
            record.mug_rate = cell_number(sheet, row, column) * 100;
        else if (name == QLatin1String("drop_rate"))
            record.drop_rate = cell_number(sheet, row, column) * 100;
        else if (name == QLatin1String("med_lvl"))
            record.med_lvl = cell_int(sheet, row, column);
        else if (name == QLatin1String("high_lvl"))
            record.high_lvl = cell_int(sheet, row, column);
        else if (name == QLatin1String("extra_xp"))
            record.extra_xp = cell_int(sheet, row, column);
        else if (name == QLatin1String("xp"))
            record.xp = cell_int(sheet, row, column);
        else if (name == QLatin1String("ap"))
            record.ap = cell_int(sheet, row, column);
    }
}

void XlsxToDat::read_ability(const GameData&, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    // Each level reads NB_MAX_ABILITIES rows from row 2: type and ability as id texts, and the
    // animation as a whole number.
    const auto fields = ability_fields(monster.info_stat_data);
    for (int level = 0; level < 3; ++level) {
        const int column = DatToXlsx::COL_ABILITIES + 3 * level;
        QList<AbilityEntry> entries;
        for (int i = 0; i < DatToXlsx::NB_MAX_ABILITIES; ++i) {
            const int row = 2 + i;
            AbilityEntry entry;
            entry.type = cell_id(sheet, row, column);
            entry.id = cell_id(sheet, row, column + 1);
            entry.animation = cell_int(sheet, row, column + 2);
            entries << entry;
        }
        *fields[level] = entries;
    }
}

void XlsxToDat::read_text(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    decltype(monster.battle_script_data.battle_text) texts;
    // Reads at most MAX_COMBAT_TXT rows and stops at the first empty cell; each text's id is its
    // row position.
    for (int i = 0; i < DatToXlsx::MAX_COMBAT_TXT; ++i) {
        const int row = DatToXlsx::ROW_MONSTER_COMBAT_TEXT + i;
        const int column = DatToXlsx::COL_MONSTER_INFO + 1;
        if (sheet.cell(row, column).is_empty())
            break;
        texts.append(cell_game_text(game_data, sheet, row, column, i));
    }
    monster.battle_script_data.battle_text = texts;
}

void XlsxToDat::read_card(const GameData&, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    QList<int> card;
    // Three card id texts, in the rows export_to_xlsx writes.
    for (int i = 0; i < 3; ++i)
        card << cell_id(sheet, DatToXlsx::ROW_DROP_CARD + 1 + i, DatToXlsx::COL_DROP_CARD + 1);
    monster.info_stat_data.card = card;
}

void XlsxToDat::read_devour(const GameData&, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    QList<int> devour;
    // Three devour id texts, in the rows below the devour caption.
    for (int i = 0; i < 3; ++i)
        devour << cell_id(sheet, DatToXlsx::ROW_DEVOUR + 1 + i, DatToXlsx::COL_DEVOUR + 1);
    monster.info_stat_data.devour = devour;
}

void XlsxToDat::read_byte_flag(const GameData&, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    const auto fields = flag_fields(monster.info_stat_data);
    for (int k = 0; k < 4; ++k) {
        ByteFlags flags;
        // Four bytes of eight bits: each bit keeps the name in its caption cell, as text, and a
        // whole-number value.
        for (int bit = 0; bit < 8; ++bit) {
            const int row = DatToXlsx::ROW_BYTE_FLAG + 8 * k + bit;
            flags.bits.append({sheet.cell(row, DatToXlsx::COL_MISC).to_string(),
                               cell_int(sheet, row, DatToXlsx::COL_MISC + 1)});
        }
        *fields[k] = flags;
    }
}

void XlsxToDat::read_renzokuken(const GameData&, const XlsxSheet& sheet, MonsterAnalyser& monster)
{
    QList<int> renzokuken;
    // All eight renzokuken rows must hold id texts.
    for (int i = 0; i < 8; ++i)
        renzokuken << cell_id(sheet, DatToXlsx::ROW_RENZOKUKEN + 1 + i, DatToXlsx::COL_MISC + 1);
    monster.info_stat_data.renzokuken = renzokuken;
}

std::unique_ptr<MonsterAnalyser> XlsxToDat::import_from_xlsx(const XlsxSheet& sheet, const GameData& game_data,
                                                             const QString& output_path, int limit_file_index)
{
    // The source name must hold a three-digit index, or the sheet is refused with the cell's
    // place.
    const QString source = read_original_file(sheet);
    const int index = DatToXlsx::file_index(source);
    const QString source_place = cell_place(sheet, DatToXlsx::ROW_FILE_DATA + 1, DatToXlsx::COL_MONSTER_INFO + 1);
    if (index < 0)
        throw ValueError(QStringLiteral("%1: \"%2\" is not a monster file name").arg(source_place, source));
    // A limit of -1 or below imports every sheet; any other value keeps only the matching index.
    if (limit_file_index >= 0 && limit_file_index != index)
        return nullptr;
    // The workbook names the file to load from the folder: a plain file name, never a path.
    if (source.contains(u'/') || source.contains(u'\\') || source == QLatin1String("..") || source == QLatin1String("."))
        throw ValueError(QStringLiteral("%1: \"%2\" is not a plain file name").arg(source_place, source));
    quillane_log(QStringLiteral("Reading sheet: ") + sheet.title());

    auto monster = std::make_unique<MonsterAnalyser>(game_data);
    // The model starts from the file as it is on disk in output_path, so bytes the sheet does not
    // cover stay as they were.
    monster->load_file_data(QDir(output_path).filePath(source), game_data);
    monster->analyse_loaded_data(game_data);
    // Texts past the ones a sheet can hold stay as the file has them.
    const auto loaded_texts = monster->battle_script_data.battle_text;

    read_monster_name(game_data, sheet, *monster);
    // The model's source name comes from the sheet, the same name used to load the file above.
    monster->origin_file_name = source;
    // Only the cells that are written back are read. The animation count (B4) is shown for
    // information: section 3 is written back byte for byte, and a count it cannot hold (2^31 and
    // above, past its offsets) is shown as read, so it is never read back nor able to stop the import.
    read_stat(game_data, sheet, *monster);
    read_def(game_data, sheet, *monster);
    read_item(game_data, sheet, *monster);
    read_misc(game_data, sheet, *monster);
    read_ability(game_data, sheet, *monster);
    read_text(game_data, sheet, *monster);
    // The sheet's texts come first, then the file's texts from position MAX_COMBAT_TXT onwards.
    if (loaded_texts.size() > DatToXlsx::MAX_COMBAT_TXT)
        monster->battle_script_data.battle_text.append(loaded_texts.mid(DatToXlsx::MAX_COMBAT_TXT));
    read_card(game_data, sheet, *monster);
    read_devour(game_data, sheet, *monster);
    read_byte_flag(game_data, sheet, *monster);
    read_renzokuken(game_data, sheet, *monster);
    return monster;
}
