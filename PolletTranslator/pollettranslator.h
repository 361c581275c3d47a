#pragma once
// The translator window: pick a file kind, open a file, edit every text row by row, save, exchange the
// texts as CSV. Everything a kind does goes through the kind table (model/translatorkind.h); the window
// only builds views from what the kind returns and drives it from its buttons.
#include "document.h"
#include "editorpage.h"
#include "gamedata.h"
#include "translatorkind.h"
#include "translatorreference.h"
#include "translatorsearch.h"
#include "translatorwidth.h"

#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class LongJob;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SectionWidget;
class TabHolderWidget;
class TranslationWidget;

class PolletTranslator : public EditorPage {
    Q_OBJECT
public:
    explicit PolletTranslator(const QString& icon_path = QStringLiteral("Resources"),
                              const QString& game_data_folder = QStringLiteral("Quillane"), QWidget* parent = nullptr);
    ~PolletTranslator() override;

    const QString& icon_path() const { return m_icon_path; }
    const QString& game_data_folder() const { return m_game_data_folder; }

    FileType file_loaded_type() const { return m_file_loaded_type; }
    const QStringList& file_loaded() const { return m_file_loaded; }
    const QList<SectionWidget*>& section_widget_list() const { return m_section_widget_list; }
    TranslatorKind* kind() const { return m_kind.get(); }
    // A long run of the kind (an archive tool) on the worker; the window is disabled meanwhile.
    bool job_running() const;
    LongJob* job() const { return m_job; }
    // What the hub calls: the open button's action, a file given, the save button's action. The
    // document is the open file, modified while its texts hold edits no save (or CSV export) has
    // written yet.
    void open_action() override { open_file(); }
    // The file kind is chosen from the name, as the open button's dialog would.
    void open_path(const QString& path) override;
    bool save_document() override { return save_file(); }

    // Opens files without a dialog, of the kind their name says (the hub opens a game's files this
    // way; `companion_path` is the menu archive's header). True when they were opened; otherwise the
    // open file stays and a box said why (or the user kept unsaved edits).
    bool open_paths(const QStringList& paths, const QString& companion_path = QString());

public slots:
    void open_file();
    // Both true when the files were written; a kind whose save runs on the worker answers false
    // and tells when its run has ended.
    bool save_file();
    bool save_csv();
    void load_csv();
    void compress();
    void uncompress();
    void show_info();
    // A second file of the same kind whose texts are shown read-only beside the open file's.
    void open_reference();
    // The game's character widths for the width check: sysfnt.tdw, or main.fs holding it.
    void open_width_table();
    // The find bar (Ctrl+F).
    void show_find_bar();
    void find_next();
    void find_previous();
    void replace_one();
    void replace_all();
    void set_filter(TranslatorFilter filter);

protected:
    // Dialogs and boxes, overridable so the window can be driven without modal loops.
    virtual QStringList ask_open_files(const QString& caption, const QString& filter, bool multiple);
    virtual QString ask_save_file(const QString& caption, const QString& default_path, const QString& filter);
    virtual QString ask_folder(const QString& caption);
    virtual void show_message(QMessageBox::Icon icon, const QString& title, const QString& text);
    // Where the open dialogs start: beside the file last chosen in one.
    const QString& dialog_folder() const { return m_dialog_folder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_kind_chosen(int index);
    // Makes the rows that are in view, or about to be (rows are made lazily, see SectionWidget).
    void make_visible_rows();
    void on_forbidden_character(const QString& editor_text, const QString& error);

private:
    friend class PolletTranslatorTest;
    // Runs `work` of the kind, then `then` with what it threw (null when nothing). A kind whose runs
    // take long (an archive tool) works on the worker, with the window disabled, and `then` runs when
    // it has ended (false returned); any other kind runs both at once (true).
    bool run_kind_work(TranslatorKind* kind, const QString& title, const std::function<void()>& work,
                       const std::function<void(std::exception_ptr)>& then);
    void show_opened(std::unique_ptr<TranslatorKind> kind, const TranslatorChosenFiles& chosen);
    void show_imported(const TranslatorCsvImportReport& report);
    void show_import_error(const std::exception& error);

    // A failed action: a stop asked for in the busy dialog is said as such, anything else goes to the error box.
    void report_exception(const QString& action, const std::exception& error);
    void show_error(const QString& text) override;
    // Opens `given` (the dialog is asked for the files when it is empty).
    void open_files(const QStringList& given);
    // Opens the chosen files into `kind` and shows them (an archive kind on the worker); true when they
    // are shown on return. A failure is reported and leaves the open file.
    bool open_chosen(const TranslatorChosenFiles& chosen, std::unique_ptr<TranslatorKind> kind,
                     const QString& companion_path);
    void clear_views();
    void build_views();
    // Buttons, warnings and tabs as the loaded kind wants them.
    void refresh_controls();
    void refresh_rows();
    void schedule_visible_rows();
    bool refuse_without_file(const QString& action);
    void remember_folder(const QStringList& chosen);

    // References, filter and status line.
    void apply_references(const QList<QStringList>& references);
    // What a row's marker says: its code differences and lines too wide; empty when none.
    QString row_problem(int view, int text) const;
    void refresh_problems();
    void refresh_filter_choices();
    void apply_filter();
    void refresh_status();
    QString status_text() const;
    TranslatorSearch::RowPredicate shown_predicate() const;

    // The find bar.
    void build_find_bar(class QVBoxLayout* layout);
    TranslatorSearchQuery query() const;
    void run_search();
    void go_to_match(int index);
    void clear_highlight();
    void show_find_message(const QString& text, bool problem);
    void refresh_replace_controls();
    int line_of(int view, int text) const;

    QString m_icon_path;
    QString m_game_data_folder;
    QIcon m_window_icon;
    GameData m_game_data;
    std::unique_ptr<TranslatorKind> m_kind;
    LongJob* m_job = nullptr;
    FileType m_file_loaded_type = FileType::NONE;
    QStringList m_file_loaded;
    QString m_file_loaded_name;
    QList<SectionWidget*> m_section_widget_list;

    QPushButton* m_open_button = nullptr;
    QPushButton* m_save_button = nullptr;
    QPushButton* m_csv_save_button = nullptr;
    QPushButton* m_csv_upload_button = nullptr;
    QPushButton* m_compress_button = nullptr;
    QPushButton* m_uncompress_button = nullptr;
    QPushButton* m_info_button = nullptr;
    QComboBox* m_file_kind = nullptr;
    QLabel* m_file_loaded_label = nullptr;
    QScrollArea* m_scroll_area = nullptr;
    QWidget* m_scroll_content = nullptr;
    QVBoxLayout* m_section_layout = nullptr;
    TabHolderWidget* m_tab_holder = nullptr;
    QList<QPair<FileType, QLabel*>> m_warnings;
    QLabel* m_kind_warnings = nullptr; // what the opened file itself warns about (TranslatorKind::warnings)
    bool m_rows_pending = false;

    QString m_dialog_folder;
    TranslatorSearch m_search;
    TranslatorFilter m_filter = TranslatorFilter::All;
    QString m_reference_name;
    std::unique_ptr<TranslatorReference> m_reference;
    TranslatorWidthCheck m_width_check;
    QPushButton* m_reference_button = nullptr;
    QPushButton* m_width_button = nullptr;
    QLabel* m_reference_label = nullptr;
    QComboBox* m_filter_combo = nullptr;
    QLabel* m_status_label = nullptr;
    QPushButton* m_find_button = nullptr;
    QTimer* m_status_timer = nullptr;

    QWidget* m_find_bar = nullptr;
    QLineEdit* m_find_edit = nullptr;
    QComboBox* m_find_mode = nullptr;
    QCheckBox* m_match_case = nullptr;
    QComboBox* m_find_scope = nullptr;
    QPushButton* m_find_previous_button = nullptr;
    QPushButton* m_find_next_button = nullptr;
    QLabel* m_find_message = nullptr;
    QLineEdit* m_replace_edit = nullptr;
    QPushButton* m_replace_button = nullptr;
    QPushButton* m_replace_all_button = nullptr;
    QList<TranslatorMatch> m_matches;
    int m_current_match = -1;
    QPointer<TranslationWidget> m_highlighted_row;
};
