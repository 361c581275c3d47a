#pragma once
// The translator's file kinds: one small class per kind of file (kernel.bin, namedic.bin, the menu
// archive, the executable, the remastered card-name files, the monster files, the field and world
// archives), listed in one table. The translator window and `kelvorn-cli translate` both go through
// this table, so a kind behaves the same in both.
//
// Adding a kind:
//   1. Derive a class from TranslatorKind (below), usually in PolletTranslator/model/<kind>/, with
//        static constexpr FileType FILE_TYPE = FileType::...;
//        static constexpr const char* KIND_NAME = "...";        // "kind" of `translate dump`
//        static bool matches(const QString& file_name);         // see translator_file_name_matches
//        explicit MyKind(GameData& game_data) : TranslatorKind(game_data) {}
//      and implement open, views and save; override the rest only where the kind differs.
//   2. Add one line `kind_entry<MyKind>(),` to the table in translatorkind.cpp, at its place in the
//      matching order written there.
// Nothing else: the window's combo entry for the kind becomes available, its views, save and CSV
// buttons work, and the command line's dump / export-csv / import-csv accept the kind's files.
//
// Life of a kind object: the window (and the command line) creates a fresh object for every file it
// opens and calls open(); only when open() returns does it drop the previous object. So open() may
// throw at any point: the previous file stays loaded. After open(), the texts the views point at must
// stay the same objects until the kind is destroyed (saving, compressing and importing change them in
// place, never replace them), because the window's row editors hold them.
//
// Errors: throw (QuillaneError family, quillaneerrors.h) with a message a modder can act on, naming
// the file, section and text where it helps. The window shows it in a box and logs it; the command
// line prints "error: <message>" and exits with 1. A save that throws must not have written anything
// (write files whole with write_file_atomically).
#include "ff8text.h"
#include "gamedata.h"
#include "progressobserver.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// One block of texts the window shows as a section view (a title and one row per text) and that the
// CSV writes as consecutive rows. The kind builds it from its model; the window builds widgets from it.
struct TranslatorView {
    int id = 0;                               // shown in the title "Section text n°<id>"
    QString name;                             // shown in the title; first column of the CSV
    SectionType type = SectionType::FF8_TEXT; // kinds shown in tabs: which tab takes the view
    QList<FF8Text*> texts;                    // the live texts, owned by the kind's model
    QString source;                           // the file the texts come from, for kinds that open several
};

class ListFF8Text;
// The view of one text list of the framework: its id, name, type and texts.
TranslatorView translator_view(ListFF8Text& section);

// A second file that a kind needs besides the chosen one (the menu archive needs its header file).
// The window asks for it with a file dialog right after the main file; the command line takes it from
// the option `--<cli_option> FILE`. An empty path means none was given; the kind decides what it
// can do without it.
struct TranslatorCompanionFile {
    QString dialog_caption; // "Find mngrphd"
    QString dialog_filter;  // "*mngrphd*.bin"
    QString cli_option;     // "mngrphd"
};

// Kinds that save into a folder chosen at saving time (the executable's .msd files) instead of over
// the opened file. The window asks with a folder dialog (cancelled: nothing saved, no box); the
// command line takes the folder from `--<cli_option> DIR`.
struct TranslatorSaveFolder {
    QString dialog_caption; // "Save msd file"
    QString cli_option;     // "msd-dir"
};

struct TranslatorOpenRequest {
    QStringList paths;      // the chosen files in order; several only for the monster files
    QString companion_path; // see TranslatorCompanionFile; empty when none
};

// What the window's "Data saved" box says: lead + the name in bold ("Data saved to file <b>kernel.bin</b>").
// The command line prints lead + name.
struct TranslatorSaveReport {
    QString lead;
    QString name;
};

// A CSV row whose text cell is empty while its text is not: a CSV cannot empty a text, so the text
// is left as it is and the user is told.
struct TranslatorCsvEmptyCell {
    int row = 0;        // 1-based, the header being row 1
    int text_index = 0; // "Text Sub id"
    QString view_name;
};

struct TranslatorCsvExportReport {
    int texts_written = -1; // -1: not known (an outside tool wrote the CSV)
};

class TranslatorReference;
// What an export adds to the translation CSV's four columns.
struct TranslatorCsvExportOptions {
    // Adds a "Reference" column: each text's reference text (empty where the reference has none).
    const TranslatorReference* reference = nullptr;
    // Adds a "Comment" column even when no text has a comment. It is there anyway once a CSV with a
    // Comment column was imported or a comment was set (see TranslatorKind::comment).
    bool comment_column = false;
};

struct TranslatorCsvImportReport {
    int texts_changed = 0;
    // Comments (of a CSV with a Comment column) that are new, changed or emptied.
    int comments_changed = 0;
    // Rows left as they were because their text cell was empty (translator CSV only).
    QList<TranslatorCsvEmptyCell> empty_cells;
    // Shown in an information box titled "PolletTranslator - Data saved" when not empty (the
    // archive kinds, whose import is done by an outside tool, confirm it this way).
    QString message;
};

// What a CSV export or import answers (plain text, one line each; the window shows it in a box, the
// command line prints it): "12 texts written to PATH"; "3 texts changed", then one line per row left
// as it was because its text cell was empty.
QString translator_csv_export_answer(const TranslatorCsvExportReport& report, const QString& csv_path);
QString translator_csv_import_answer(const TranslatorCsvImportReport& report);

class TranslatorKind {
public:
    explicit TranslatorKind(GameData& game_data) : m_game_data(&game_data) {}
    virtual ~TranslatorKind() = default;
    TranslatorKind(const TranslatorKind&) = delete;
    TranslatorKind& operator=(const TranslatorKind&) = delete;

    virtual FileType file_type() const = 0;
    virtual QString kind_name() const = 0;

    // --- Opening
    virtual std::optional<TranslatorCompanionFile> companion_file() const { return std::nullopt; }
    // Reads the files into this object's models (fresh ones: this object is new for every open).
    // Loads the store's tables it needs (load_kernel_data ...) when they are not loaded yet.
    virtual void open(const TranslatorOpenRequest& request) = 0;

    // --- Views, in window order: their position is the CSV's "Section Widget id" and sets the line
    // numbers. Kinds without texts of their own (the archives) return none.
    virtual QList<TranslatorView> views() = 0;
    // Whether the window shows the views in the menu archive's tabs instead of one list.
    virtual bool shows_tabs() const { return false; }
    // Warnings about the opened file (plain text) that the window shows above the views and the
    // command line prints on standard error; nothing is refused because of them.
    virtual QStringList warnings() const { return {}; }

    // --- Saving
    virtual std::optional<TranslatorSaveFolder> save_folder() const { return std::nullopt; }
    // Writes the edited texts back: over the opened file(s), or into `folder` for kinds with a
    // save_folder (then never empty). Atomic per file; throws on failure.
    virtual TranslatorSaveReport save(const QString& folder) = 0;

    // --- CSV exchange. The defaults write and read the translation CSV over views() (translatorcsv.h);
    // the archive kinds override both to run their outside tool instead. Overrides keep the default
    // argument as it is here.
    virtual TranslatorCsvExportReport export_csv(const QString& csv_path, const TranslatorCsvExportOptions& options = {});
    // All or nothing: every row is checked before any text changes (CsvImportError naming the row,
    // CsvEncodingError for a file that is not UTF-8).
    virtual TranslatorCsvImportReport import_csv(const QString& csv_path);
    // True when import_csv itself writes the file (the archive kinds): no save follows it.
    virtual bool import_saves() const { return false; }

    // --- Translator notes: the "Comment" column of a translation CSV, per text (view index, text
    // index). The game files have no place for them: they live in this object, from the import that
    // read them to the next export, which writes them again (dropped when another file is opened).
    QString comment(int view, int index) const { return m_comments.value({view, index}); }
    // An empty comment removes it.
    void set_comment(int view, int index, const QString& comment);
    const QMap<QPair<int, int>, QString>& comments() const { return m_comments; }
    // Whether the next export writes the Comment column without being asked: a CSV with one was
    // imported, or a comment is held.
    bool keeps_comment_column() const { return m_comment_column || !m_comments.isEmpty(); }

    // --- Long runs (the archive kinds run a tool for minutes): the window shows a busy dialog with the
    // progress reported to this observer and keeps painting; the command line prints it.
    virtual bool runs_long() const { return false; }
    // Whether a long run may be stopped midway (the observer's cancelled()) without leaving anything
    // half-written; the window offers a Cancel button only then.
    virtual bool long_run_can_stop() const { return false; }
    void set_progress(ProgressObserver* progress) { m_progress = progress; }

    // --- Packing the frequent letter pairs (kernel only so far).
    virtual bool can_compress() const { return false; }
    virtual void compress() {}
    virtual void uncompress() {}

protected:
    GameData& game_data() const { return *m_game_data; }
    ProgressObserver* progress() const { return m_progress; }

private:
    GameData* m_game_data;
    ProgressObserver* m_progress = nullptr;
    QMap<QPair<int, int>, QString> m_comments;
    bool m_comment_column = false;
};

// One row of the kind table.
struct TranslatorKindEntry {
    FileType file_type;
    QString kind_name;
    QString display_name; // in messages: "kernel file", "menu archive"
    std::function<bool(const QString& file_name)> matches;
    std::function<std::unique_ptr<TranslatorKind>(GameData&)> create;
};

// The kinds in matching order: the first whose matches() accepts a file name opens the file.
const QList<TranslatorKindEntry>& translator_kinds();
// The kind for a file name (the name only, not the folder); null when no kind takes it.
const TranslatorKindEntry* translator_kind_for_file(const QString& file_name);
const TranslatorKindEntry* translator_kind_for_type(FileType file_type);
// The display name with its article: "a kernel file", "an executable"; "an unknown file" for a type
// without kind.
QString translator_kind_display_name(FileType file_type);
// A new, not yet opened kind object for the file name; LookupError naming the file when no kind takes it.
std::unique_ptr<TranslatorKind> translator_create_kind(GameData& game_data, const QString& file_name);

// Name tests shared by the kinds' matches(): true when the name contains every piece (letter case
// ignored, so KERNEL.BIN is a kernel file too).
bool translator_file_name_matches(const QString& file_name, const QStringList& pieces);

// The window's file-kind combo: the entries in combo order, each with its open-dialog filter (patterns
// separated by ";") and the file types it can lead to. An entry whose types have no kind in the table
// yet is not available.
struct TranslatorFileChoice {
    QString label;
    QString filter;
    bool multiple_files = false;
    QList<FileType> file_types;
};
const QList<TranslatorFileChoice>& translator_file_choices();
bool translator_file_choice_available(int index);

// Files chosen for one open, after the monster-file rule: with `monster_files`, only c0mNNN.dat files
// whose number is below 144 and not 127 are kept (the others are garbage to the game), and the name
// shown is the single file's name or "c0mxx.dat" for several. Otherwise the files are kept as given
// and the name is the first file's name.
struct TranslatorChosenFiles {
    QStringList paths;
    QString display_name;
};
TranslatorChosenFiles translator_choose_files(const QStringList& paths, bool monster_files);
// Whether every one of `paths` is named as a monster file (c0m and .dat in the name, letter case
// ignored), so that they open together as monster files.
bool translator_monster_files(const QStringList& paths);
// The names of several files for messages and titles: "c0m001.dat, c0m003.dat", the first few and
// "and 12 more" past them.
QString translator_file_names(const QStringList& paths);

// `translate dump`: {"kind": ..., "sections": [{"widget_id", "id", "name", "texts": [...]}]}, texts
// as the editors show them with line breaks written as the two characters backslash and n.
QByteArray translator_dump_json(TranslatorKind& kind);
