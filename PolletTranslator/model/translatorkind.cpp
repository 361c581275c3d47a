/*
 * Maps each known game file to the class that reads and writes it, and runs the shared translation
 * work on whatever kind is open. translator_kinds holds the table built once by kind_entry;
 * translator_kind_for_file, translator_kind_for_type and translator_create_kind search it top to
 * bottom, so the first match wins. The TranslatorKind defaults export and import the translation
 * CSV over views() and keep the per-text comments between an import and the next export. Helpers
 * shape the user's file choice (the monster-file rule), the report sentences and the hand-written
 * JSON dump.
 */
#include "translatorkind.h"

#include "battle/battlekind.h"
#include "exe/exekind.h"
#include "exe/remasterdatkind.h"
#include "fs/fskind.h"
#include "fs/msdkind.h"
#include "kernel/kernelkind.h"
#include "listff8text.h"
#include "mngrp/mngrpkind.h"
#include "mngrp/namedickind.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "translatorcsv.h"
#include "translatorreference.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

// The texts are pointers into the section, so the view stays live only while the section's list is
// not rebuilt.
TranslatorView translator_view(ListFF8Text& section)
{
    TranslatorView view{section.get_id(), section.get_name(), section.get_type(), {}, QString()};
    for (const auto& text : section.get_text_list())
        view.texts.append(text.get());
    return view;
}

namespace {

QString count_of_texts(int count)
{
    // Only a count of exactly 1 takes the singular: 0 gives "0 texts".
    return count == 1 ? QStringLiteral("1 text") : QStringLiteral("%1 texts").arg(count);
}

} // namespace

QString translator_csv_export_answer(const TranslatorCsvExportReport& report, const QString& csv_path)
{
    // The -1 default means no count is known, so the sentence drops the number rather than print
    // "-1 texts".
    if (report.texts_written < 0)
        return QStringLiteral("Texts written to %1").arg(csv_path);
    return QStringLiteral("%1 written to %2").arg(count_of_texts(report.texts_written), csv_path);
}

QString translator_csv_import_answer(const TranslatorCsvImportReport& report)
{
    // Example: 3 texts and 1 comment changed give "3 texts changed, 1 comment read"; no comment
    // changed adds nothing, and empty cells then follow on lines of their own.
    QString answer = report.texts_changed == 0 ? QStringLiteral("No text changed")
                                               : count_of_texts(report.texts_changed) + QStringLiteral(" changed");
    if (report.comments_changed > 0)
        answer += report.comments_changed == 1 ? QStringLiteral(", 1 comment read")
                                               : QStringLiteral(", %1 comments read").arg(report.comments_changed);
    if (!report.empty_cells.isEmpty())
        answer += QLatin1Char('\n') + translatorcsv::describe_empty_cells(report.empty_cells);
    return answer;
}

TranslatorCsvExportReport TranslatorKind::export_csv(const QString& csv_path, const TranslatorCsvExportOptions& options)
{
    // Columns are only added when filled: with no reference and no comment column, the CSV keeps
    // its four columns.
    translatorcsv::ExtraColumns extra;
    if (options.reference) {
        const TranslatorReference* reference = options.reference;
        // The lambda copies the pointer, so the reference must outlive the write; texts the
        // reference has no match for give an empty cell.
        extra.reference = [reference](int view, int index) {
            const FF8Text* text = reference->text(view, index);
            return text ? text->get_str() : QString();
        };
    }
    if (options.comment_column || keeps_comment_column())
        extra.comments = &m_comments;
    TranslatorCsvExportReport report;
    report.texts_written = translatorcsv::write_translation_csv(csv_path, views(), extra);
    return report;
}

TranslatorCsvImportReport TranslatorKind::import_csv(const QString& csv_path)
{
    // One list of views serves both the check and the apply, so row positions are read against the
    // same sections that get changed.
    const QList<TranslatorView> open_views = views();
    const translatorcsv::CheckedCsv checked =
        translatorcsv::check_translation_csv(translatorcsv::read_file(csv_path), open_views, game_data());
    TranslatorCsvImportReport report;
    report.empty_cells = checked.empty_cells;
    // apply_changes only runs once check_translation_csv has returned, so a refused row leaves
    // every text unchanged.
    report.texts_changed = translatorcsv::apply_changes(checked.changes);
    if (checked.has_comment_column) {
        // Set even when every comment cell is empty, so the next export keeps writing the column
        // the user's CSV had.
        m_comment_column = true;
        for (const translatorcsv::CommentCell& cell : checked.comments) {
            // A cell equal to the held comment is not counted; an emptied cell for a held comment
            // goes through set_comment, which removes it, and counts as a change.
            if (comment(cell.view, cell.index) == cell.comment)
                continue;
            set_comment(cell.view, cell.index, cell.comment);
            ++report.comments_changed;
        }
    }
    return report;
}

void TranslatorKind::set_comment(int view, int index, const QString& comment)
{
    // Removing instead of storing an empty string keeps keeps_comment_column true only when a real
    // comment is held.
    if (comment.isEmpty())
        m_comments.remove({view, index});
    else
        m_comments.insert({view, index}, comment);
}

namespace {

// Kind must supply FILE_TYPE, KIND_NAME, a static matches and a constructor taking GameData&; the
// factory lambda captures nothing, so each call builds a new, unopened object.
template <typename Kind>
TranslatorKindEntry kind_entry(const char* display_name)
{
    return {Kind::FILE_TYPE, QString::fromLatin1(Kind::KIND_NAME), QString::fromLatin1(display_name), &Kind::matches,
            [](GameData& game_data) -> std::unique_ptr<TranslatorKind> { return std::make_unique<Kind>(game_data); }};
}

} // namespace

// A function-local static built on first call, so the pointers handed out by the lookups below
// stay valid for the rest of the program.
const QList<TranslatorKindEntry>& translator_kinds()
{
    // Matching order (first match wins): kernel, namedic, mngrp, executable, monster files (c0m .dat),
    // remastered card-name files (any other .dat), field archive, world archive, one dialog file.
    static const QList<TranslatorKindEntry> kinds{
        kind_entry<KernelKind>("kernel file"),
        kind_entry<NamedicKind>("namedic file"),
        kind_entry<MngrpKind>("menu archive"),
        kind_entry<ExeKind>("executable"),
        kind_entry<BattleKind>("monster file"),
        kind_entry<RemasterDatKind>("remastered card-name file"),
        kind_entry<FieldFsKind>("field archive"),
        kind_entry<WorldFsKind>("world archive"),
        kind_entry<MsdKind>("dialog file"),
    };
    return kinds;
}

const TranslatorKindEntry* translator_kind_for_file(const QString& file_name)
{
    // A linear scan in table order: a name two kinds accept goes to the earlier one.
    for (const TranslatorKindEntry& entry : translator_kinds())
        if (entry.matches(file_name))
            return &entry;
    return nullptr;
}

const TranslatorKindEntry* translator_kind_for_type(FileType file_type)
{
    // Returns the first entry of that type, or null when no kind has it.
    for (const TranslatorKindEntry& entry : translator_kinds())
        if (entry.file_type == file_type)
            return &entry;
    return nullptr;
}

QString translator_kind_display_name(FileType file_type)
{
    const TranslatorKindEntry* entry = translator_kind_for_type(file_type);
    const QString name = entry ? entry->display_name : QStringLiteral("unknown file");
    // The test is case-sensitive, so only a lowercase first vowel gets "an": "executable" gives
    // "an executable", "kernel file" gives "a kernel file".
    return (QStringLiteral("aeiou").contains(name.left(1)) ? QStringLiteral("an ") : QStringLiteral("a ")) + name;
}

std::unique_ptr<TranslatorKind> translator_create_kind(GameData& game_data, const QString& file_name)
{
    const TranslatorKindEntry* entry = translator_kind_for_file(file_name);
    if (!entry)
        throw LookupError(QStringLiteral("\"%1\" is not a file the translator knows (kernel.bin, namedic.bin, mngrp.bin, "
                                         "FF8*.exe, off_cards_names_*.dat, c0mNNN.dat, field.fs, world.fs, *.msd)")
                              .arg(file_name));
    // The returned object is not opened yet; the caller must still call open().
    return entry->create(game_data);
}

bool translator_file_name_matches(const QString& file_name, const QStringList& pieces)
{
    // An empty list of pieces matches any name.
    for (const QString& piece : pieces)
        if (!file_name.contains(piece, Qt::CaseInsensitive))
            return false;
    return true;
}

const QList<TranslatorFileChoice>& translator_file_choices()
{
    // multiple_files is set only for the monster entry, the one choice the open dialog lets pick
    // several files for; the executable entry leads to two types and is available when either has
    // a kind.
    static const QList<TranslatorFileChoice> choices{
        {QStringLiteral("kernel.bin"), QStringLiteral("*kernel*.bin"), false, {FileType::KERNEL}},
        {QStringLiteral("namedic.bin"), QStringLiteral("*namedic*.bin"), false, {FileType::NAMEDIC}},
        {QStringLiteral("mngrp.bin"), QStringLiteral("*mngrp*.bin"), false, {FileType::MNGRP}},
        {QStringLiteral("FF8.exe/remaster.dat"), QStringLiteral("FF8*.exe;off_cards_names_*.dat"), false, {FileType::EXE, FileType::REMASTER_DAT}},
        {QStringLiteral("c0mxx.dat"), QStringLiteral("c0m*.dat"), true, {FileType::DAT}},
        {QStringLiteral("field.fs"), QStringLiteral("field*.fs"), false, {FileType::FIELD_FS}},
        {QStringLiteral("world.fs"), QStringLiteral("world*.fs"), false, {FileType::WORLD_FS}},
        {QStringLiteral("field texts (.msd)"), QStringLiteral("*.msd"), false, {FileType::MSD}},
    };
    return choices;
}

bool translator_file_choice_available(int index)
{
    const QList<TranslatorFileChoice>& choices = translator_file_choices();
    // An index outside the list is unavailable rather than an error.
    if (index < 0 || index >= choices.size())
        return false;
    for (const FileType type : choices[index].file_types)
        if (translator_kind_for_type(type))
            return true;
    return false;
}

namespace {

// The monster number of c0mNNN.dat: the text between the first "m" and the first "." of the name.
std::optional<int> monster_number(const QString& file_name)
{
    // Example: "c0m012.dat" has its m at 2 and its dot at 6, so mid(3, 3) is "012" and the number
    // 12; "c0m.dat" has nothing between them and gives nullopt.
    const qsizetype m = file_name.indexOf(QLatin1Char('m'), 0, Qt::CaseInsensitive);
    const qsizetype dot = file_name.indexOf(QLatin1Char('.'));
    if (m < 0 || dot <= m + 1)
        return std::nullopt;
    bool ok = false;
    const int number = file_name.mid(m + 1, dot - m - 1).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

bool translator_monster_files(const QStringList& paths)
{
    // An empty list passes, since no name fails the test.
    for (const QString& path : paths)
        if (!BattleKind::matches(QFileInfo(path).fileName()))
            return false;
    return true;
}

TranslatorChosenFiles translator_choose_files(const QStringList& paths, bool monster_files)
{
    TranslatorChosenFiles chosen;
    if (!monster_files) {
        chosen.paths = paths;
        // With no paths the display name stays empty.
        if (!paths.isEmpty())
            chosen.display_name = QFileInfo(paths.first()).fileName();
        return chosen;
    }
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const std::optional<int> number = monster_number(name);
        if (!number) {
            quillane_log(QStringLiteral("Not a monster file name (c0mNNN.dat), ignored: ") + name);
            continue;
        }
        // Example: c0m012.dat, c0m127.dat and c0m150.dat keep only c0m012.dat, whose own name then
        // becomes the display name; when nothing is kept, paths and name are both empty.
        if (*number < 144 && *number != 127)
            chosen.paths.append(path);
    }
    if (chosen.paths.size() == 1)
        chosen.display_name = QFileInfo(chosen.paths.first()).fileName();
    else if (chosen.paths.size() > 1)
        chosen.display_name = QStringLiteral("c0mxx.dat");
    return chosen;
}

QString translator_file_names(const QStringList& paths)
{
    // Example: seven paths give five names and " and 2 more".
    constexpr qsizetype SHOWN = 5;
    QStringList names;
    for (qsizetype i = 0; i < paths.size() && i < SHOWN; ++i)
        names.append(QFileInfo(paths[i]).fileName());
    QString out = names.join(QStringLiteral(", "));
    if (paths.size() > SHOWN)
        out += QStringLiteral(" and %1 more").arg(paths.size() - SHOWN);
    return out;
}

namespace {

// A JSON string with QJsonDocument's escaping (the surrounding brackets dropped).
QString json_string(const QString& text)
{
    // A one-element array is serialised, then its brackets dropped: the text a"b becomes ["a\"b"]
    // and then "a\"b", quotes and escapes included.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QByteArray translator_dump_json(TranslatorKind& kind)
{
    // Written by hand so that the members keep the documented order (QJsonObject sorts them).
    QString out = QStringLiteral("{\n  \"kind\": ") + json_string(kind.kind_name()) + QStringLiteral(",\n  \"sections\": [");
    const QList<TranslatorView> views = kind.views();
    for (qsizetype v = 0; v < views.size(); ++v) {
        out += (v ? QStringLiteral(",\n    {") : QStringLiteral("\n    {"));
        // widget_id is the view's position in views(), the CSV's section index; id is the
        // section's own number, which need not follow that order.
        out += QStringLiteral("\"widget_id\": %1, \"id\": %2, \"name\": ").arg(v).arg(views[v].id);
        out += json_string(views[v].name) + QStringLiteral(", \"texts\": [");
        for (qsizetype t = 0; t < views[v].texts.size(); ++t) {
            out += (t ? QStringLiteral(",\n      ") : QStringLiteral("\n      "));
            out += json_string(translatorcsv::text_for_export(views[v].texts[t]->get_str()));
        }
        // An empty texts list closes on the same line as "[" so the dump reads "texts": []}; the
        // same holds for the sections list below.
        out += views[v].texts.isEmpty() ? QStringLiteral("]}") : QStringLiteral("\n    ]}");
    }
    out += views.isEmpty() ? QStringLiteral("]\n}\n") : QStringLiteral("\n  ]\n}\n");
    return out.toUtf8();
}
