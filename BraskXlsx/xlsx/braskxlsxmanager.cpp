/*
 * Runs the tool's three batch jobs over one game-data store that is loaded at construction:
 * exporting monster files into a single workbook through DatToXlsx, writing a workbook back to
 * monster files through XlsxToDat, and reading sheets into monster models held in memory. Export
 * needs create_file first, and read-back needs load_file first. An export that is cancelled or
 * throws discards its half-built workbook. WorkbookCloser closes the read workbook on every exit
 * from the reading methods, so each read needs a new load_file. Write-back builds every file in
 * memory before write_monster_files replaces them all together.
 */
#include "braskxlsxmanager.h"

#include "atomicfile.h"
#include "monsteranalyser.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Closes the workbook being read when an import leaves, normally or through an exception.
struct WorkbookCloser {
    // Held by reference: the closer must not outlive the XlsxToDat whose reader it closes.
    XlsxToDat& importer;
    ~WorkbookCloser() { importer.close_file(); }
};

} // namespace

BraskXlsxManager::BraskXlsxManager(const QString& game_data_folder) : m_game_data(game_data_folder)
{
    // Every resource list is read here once, and this same store is passed to each analyser,
    // writer and reader the runs create.
    m_game_data.load_all();
}

BraskXlsxManager::~BraskXlsxManager() = default;

void BraskXlsxManager::create_file(const QString& xlsx_file)
{
    m_dat_to_xlsx.create_file(xlsx_file);
}

void BraskXlsxManager::load_file(const QString& xlsx_file)
{
    m_xlsx_to_dat.load_file(xlsx_file);
}

// Strips every "c0m" and ".dat" from the base name and reads the rest as a decimal number.
// "c0m012.dat" leaves "012" and gives 12. "c0m12a.dat" fails to parse, and "c0m-3.dat" parses to
// -3; both give -1.
int BraskXlsxManager::monster_number(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    name.replace(QLatin1String("c0m"), QString()).replace(QLatin1String(".dat"), QString());
    bool ok = false;
    const int number = name.trimmed().toInt(&ok);
    return ok && number >= 0 ? number : -1;
}

// "12 - Bite Bug" gives 12, and "Copy 2 of 12" gives 2, because only the first run counts. A run
// too long for an int fails toInt and also gives -1.
int BraskXlsxManager::sheet_number(const QString& title)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const auto match = digits.match(title);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int number = match.captured(0).toInt(&ok);
    return ok ? number : -1;
}

// Cancellation is checked only before each file, so a file already being read finishes first. The
// callback sees each model after analysis and before its sheet is written, so any change it makes
// reaches the workbook. Any exception discards the workbook, which removes its temporary file, and
// is then rethrown; create_file is needed again before another run.
bool BraskXlsxManager::dat_to_xlsx(const QStringList& file_list, bool analyse_ai,
                                   const std::function<void(MonsterAnalyser&)>& callback_func,
                                   ProgressObserver* progress)
{
    try {
        quillane_log(QStringLiteral("Getting game data"));
        quillane_log(QStringLiteral("Reading ennemy files"));
        // The maximum counts every listed file, including the ones skipped below.
        if (progress)
            progress->set_maximum(static_cast<int>(file_list.size()));
        for (int i = 0; i < file_list.size(); ++i) {
            const QString& path = file_list[i];
            const QString base_name = QFileInfo(path).fileName();
            if (progress) {
                if (progress->cancelled()) {
                    m_dat_to_xlsx.discard();
                    quillane_log(QStringLiteral("Export cancelled, no workbook written"));
                    return false;
                }
                progress->set_value(i, base_name);
            }
            // Unlike monster_number, the index is the first run of three digits anywhere in the
            // name, so "c0m012.dat" gives 12. A name with no such run throws, and the catch below
            // turns that into a discard.
            const int index = DatToXlsx::file_index(base_name);
            if (index < 0)
                throw ValueError(QStringLiteral("%1 is not a monster file name (c0mNNN.dat)").arg(base_name));
            if (DatToXlsx::is_skipped_index(index))
                continue;
            quillane_log(QStringLiteral("Reading file ") + base_name);
            // A fresh analyser per file, so nothing from one monster carries into the next.
            MonsterAnalyser monster(m_game_data);
            monster.load_file_data(path, m_game_data);
            monster.analyse_loaded_data(m_game_data);
            if (callback_func)
                callback_func(monster);
            quillane_log(QStringLiteral("Writing to xlsx file"));
            m_dat_to_xlsx.export_to_xlsx(monster, base_name, m_game_data, analyse_ai);
        }
        // Added after all monster sheets, so the reference sheet is the last sheet of the
        // workbook.
        m_dat_to_xlsx.create_ref_data(m_game_data);
        // Writes the workbook to the target chosen in create_file; until this call nothing has
        // been written at that path.
        m_dat_to_xlsx.close_file();
        if (progress)
            progress->set_value(static_cast<int>(file_list.size()), QString());
        return true;
    } catch (...) {
        m_dat_to_xlsx.discard();
        throw;
    }
}

std::optional<BraskXlsxManager::MonsterFiles>
BraskXlsxManager::build_monster_files(const QStringList& file_list, int local_limit, ProgressObserver* progress)
{
    // Declared first so the workbook is closed whether the function returns normally, is cancelled
    // or throws.
    const WorkbookCloser closer{m_xlsx_to_dat};

    // Every selected name must read as a monster number before anything is read.
    QList<int> numbers;
    for (const QString& path : file_list) {
        const int number = monster_number(path);
        if (number < 0)
            throw ValueError(QStringLiteral("%1 is not a monster file name (c0mNNN.dat)").arg(QFileInfo(path).fileName()));
        numbers << number;
    }

    // Each sheet loads its source file as it is on disk before the run: nothing is written until
    // every sheet has been read and every file built.
    MonsterFiles files;
    XlsxReader& workbook = m_xlsx_to_dat.workbook();
    const int sheet_count = workbook.sheet_count();
    if (progress)
        progress->set_maximum(sheet_count);
    for (int i = 0; i < sheet_count; ++i) {
        const XlsxSheet& sheet = workbook.sheet(i);
        if (progress) {
            if (progress->cancelled()) {
                quillane_log(QStringLiteral("Write-back cancelled, no monster file written"));
                return std::nullopt;
            }
            progress->set_value(i, sheet.title());
        }
        if (sheet.title() == DatToXlsx::REF_DATA_SHEET_TITLE)
            continue;
        const int number = sheet_number(sheet.title());
        if (number < 0) {
            quillane_log(QStringLiteral("No monster number in sheet title: ") + sheet.title());
            continue;
        }
        // A limit of 0 or below lets every sheet through here; a positive limit keeps only the
        // sheet with that number.
        if (local_limit > 0 && local_limit != number)
            continue;
        // When two selected files share a number, the first one in the list is the target.
        const int position = static_cast<int>(numbers.indexOf(number));
        if (position < 0) {
            quillane_log(QStringLiteral("Monster dat file not found for index: ") + QString::number(number));
            continue;
        }
        const QString& path = file_list[position];
        // The model is loaded from the file named in the sheet's original-file cell, looked up in
        // the folder of the selected file. Its built bytes are later written to the selected path.
        auto monster = m_xlsx_to_dat.import_from_xlsx(sheet, m_game_data, QFileInfo(path).absolutePath(), local_limit);
        // Null when the index of the sheet's source file does not match the limit.
        if (!monster)
            continue;
        QByteArray bytes = monster->build_file_bytes(m_game_data);
        // Two sheets for one file: the later sheet is what gets written, as a run sheet by sheet would.
        auto same = std::find_if(files.begin(), files.end(), [&](const auto& file) { return file.first == path; });
        // The replaced entry keeps the position of the earlier sheet in the list.
        if (same != files.end()) {
            quillane_log(QStringLiteral("Sheet %1 replaces an earlier sheet for %2").arg(sheet.title(), path));
            same->second = std::move(bytes);
        } else {
            files.append({path, std::move(bytes)});
        }
    }
    if (progress)
        progress->set_value(sheet_count, QString());
    return files;
}

// Static because it needs only the list, so files built by an earlier call can be written. The
// whole batch goes through write_files_atomically.
void BraskXlsxManager::write_monster_files(const MonsterFiles& files)
{
    AtomicWriteOptions options;
    options.job = QStringLiteral("import"); // an interruption is then reported as a batch
    write_files_atomically(files, options);
    quillane_log(QStringLiteral("Wrote %1 monster files").arg(files.size()));
}

bool BraskXlsxManager::xlsx_to_dat(const QStringList& file_list, int local_limit, ProgressObserver* progress)
{
    // nullopt means the observer cancelled the build, so no file is written.
    const std::optional<MonsterFiles> files = build_monster_files(file_list, local_limit, progress);
    if (!files)
        return false;
    write_monster_files(*files);
    return true;
}

// The closer closes the workbook on return or exception. Results are keyed by source name in a
// std::map, so they come out sorted by name rather than in sheet order. A later sheet with the
// same source replaces an earlier one.
std::map<QString, std::unique_ptr<MonsterAnalyser>>
BraskXlsxManager::get_monster_data_from_xlsx(bool load_all_data, bool load_only_first, int load_monster_id)
{
    const WorkbookCloser closer{m_xlsx_to_dat};

    std::map<QString, std::unique_ptr<MonsterAnalyser>> monsters;
    XlsxReader& workbook = m_xlsx_to_dat.workbook();
    for (int i = 0; i < workbook.sheet_count(); ++i) {
        const XlsxSheet& sheet = workbook.sheet(i);
        if (sheet.title() == DatToXlsx::REF_DATA_SHEET_TITLE)
            continue;
        const QString source = XlsxToDat::read_original_file(sheet);
        // A load_monster_id of -1 keeps every sheet; any other value keeps only sheets whose
        // source name has that three-digit index.
        const int index = DatToXlsx::file_index(source);
        if (load_monster_id != -1 && load_monster_id != index)
            continue;
        quillane_log(sheet.title());
        // No monster file is loaded, so every field not read below keeps the model's initial
        // value.
        auto monster = std::make_unique<MonsterAnalyser>(m_game_data);
        XlsxToDat::read_monster_name(m_game_data, sheet, *monster);
        XlsxToDat::read_stat(m_game_data, sheet, *monster);
        XlsxToDat::read_def(m_game_data, sheet, *monster);
        if (load_all_data) {
            XlsxToDat::read_item(m_game_data, sheet, *monster);
            XlsxToDat::read_misc(m_game_data, sheet, *monster);
            XlsxToDat::read_ability(m_game_data, sheet, *monster);
            XlsxToDat::read_text(m_game_data, sheet, *monster);
            XlsxToDat::read_card(m_game_data, sheet, *monster);
            XlsxToDat::read_devour(m_game_data, sheet, *monster);
            XlsxToDat::read_byte_flag(m_game_data, sheet, *monster);
            XlsxToDat::read_renzokuken(m_game_data, sheet, *monster);
        }
        monster->origin_file_name = source;
        monsters[source] = std::move(monster);
        // Stops after the first sheet that passes the filter.
        if (load_only_first)
            break;
    }
    return monsters;
}
