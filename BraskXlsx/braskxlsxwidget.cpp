/*
 * A step-by-step form that converts between monster .dat files and an xlsx workbook through
 * BraskXlsxManager. The combo box picks the direction, and apply_work_option shows the matching
 * controls. The selection slots and open_path fill m_dat_files and m_xlsx_file. launch checks both
 * are set, may narrow the files to one monster, repairs interrupted writes, then starts either the
 * export or launch_write_back on the LongJob. The second lambda given to start receives any
 * exception and does all the reporting.
 */
#include "braskxlsxwidget.h"

#include "atomicfile.h"
#include "braskxlsxmanager.h"
#include "longjob.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Rich text, so the <br/>, <u> and list markup in the step texts renders.
QLabel* rich_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::RichText);
    return label;
}

// Equal stretches on both sides centre the widgets; the layout has no parent until the caller adds
// it.
QHBoxLayout* centred(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    layout->addStretch(1);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return layout;
}

} // namespace

BraskXlsxWidget::BraskXlsxWidget(const QString& icon_path, const QString& game_data_folder, QWidget* parent)
    : EditorPage(QStringLiteral("BraskXlsx"), icon_path, parent),
      m_icon_path(icon_path),
      m_game_data_folder(game_data_folder),
      m_manager(std::make_unique<BraskXlsxManager>(game_data_folder))
{
    // The job is parented to this widget and also deleted explicitly in the destructor.
    m_job = new LongJob(this, QStringLiteral("Brask-XLSX"));
    const QDir icons(icon_path);
    // The same icon is given to every message box the widget opens.
    m_window_icon = QIcon(icons.filePath(QStringLiteral("icon.ico")));
    setWindowTitle(QStringLiteral("Brask-XLSX"));
    setWindowIcon(m_window_icon);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rich_label(
        QStringLiteral("This tool process is pretty simple<br/>First you extract c0mxxx.dat files (with ostrik for "
                       "example)<br/>With this, you'll transform those .dat in a xlsx file<br/>Then you can edit this "
                       "xlsx file with either Excel (recommended) or libreOffice<br/>Once you have finished editing "
                       "the xlsx file, you save it<br/>and you can then patch c0mxxx.dat files with the xlsx you "
                       "have<br/><br/>"),
        this));
    layout->addWidget(rich_label(
        QStringLiteral("<u>Step 1:</u> Choose which process you want:<ul><li><b>Dat -> Xlsx</b> to transform your "
                       "c0mxxx.dat files to a xlsx file</li><li><b>Xlsx -> Dat</b> to patch your c0mxxx.dat files "
                       "with a xlsx file</li></ul>"),
        this));
    m_work_option = new QComboBox(this);
    // Index 0 is the dat to xlsx direction. activated fires only on a user's choice, not on
    // setCurrentIndex, so code that changes the index calls apply_work_option itself.
    m_work_option->addItems(WORK_OPTION);
    m_work_option->setCurrentIndex(0);
    connect(m_work_option, &QComboBox::activated, this, &BraskXlsxWidget::apply_work_option);
    layout->addLayout(centred({m_work_option}));

    layout->addWidget(rich_label(QStringLiteral("<u>Step 2:</u> Open dat file that will either be read or patched"), this));
    m_dat_button = add_icon_button(QStringLiteral("folder.png"), QString(), QStringLiteral("open"));
    connect(m_dat_button, &QPushButton::clicked, this, &BraskXlsxWidget::select_dat_files);
    m_dat_done = new QLabel(QStringLiteral("Done"), this);
    m_dat_done->hide();
    layout->addLayout(centred({m_dat_button, m_dat_done}));

    layout->addWidget(rich_label(QStringLiteral("<u>Step 3:</u> Open xlsx file that will either be read or created"), this));
    m_xlsx_save_button = add_icon_button(QStringLiteral("csv_save.png"), QString(), QStringLiteral("xlsx_save"));
    m_xlsx_load_button = add_icon_button(QStringLiteral("csv_upload.png"), QString(), QStringLiteral("xlsx_load"));
    connect(m_xlsx_save_button, &QPushButton::clicked, this, &BraskXlsxWidget::select_xlsx_file);
    // Both buttons share one slot; the dialog it opens follows the current direction.
    connect(m_xlsx_load_button, &QPushButton::clicked, this, &BraskXlsxWidget::select_xlsx_file);
    m_xlsx_done = new QLabel(QStringLiteral("Done"), this);
    m_xlsx_done->hide();
    layout->addLayout(centred({m_xlsx_save_button, m_xlsx_load_button, m_xlsx_done}));

    layout->addWidget(rich_label(
        QStringLiteral("<u>Step 4</u>: Select which monster to work on:<br/>The process can be quite long, so you can "
                       "choose which monster ID you can to load-1 means all monster (by default)<br/>Useful if you "
                       "want to write only certain .dat from a big xlsx file with all monsters"),
        this));
    m_limit = new QSpinBox(this);
    // -1 means every selected file; any other value picks one monster number.
    m_limit->setRange(-1, 200);
    m_limit->setValue(-1);
    m_limit->setFixedSize(50, 30);
    layout->addLayout(centred({m_limit}));

    layout->addWidget(rich_label(QStringLiteral("<u>Step 5:</u> Just to auto-open xlsx file if you want"), this));
    m_open_when_finished = new QCheckBox(QStringLiteral("Open xlsx when finish"), this);
    m_open_when_finished->setChecked(false);
    layout->addLayout(centred({m_open_when_finished}));

    m_ai_label = rich_label(QStringLiteral("<u>Step 6:</u> You can analyse and write the AI when reading dat "
                                           "file<br/>Writing back was possible, but deleted as BraskAI super seed "
                                           "this way.<br/>"),
                            this);
    layout->addWidget(m_ai_label);
    m_analyse_ai = new QCheckBox(QStringLiteral("Analyse IA"), this);
    m_analyse_ai->setChecked(false);
    layout->addLayout(centred({m_analyse_ai}));

    layout->addWidget(rich_label(QStringLiteral("<u>Step 7:</u> Launch work !"), this));
    m_launch = new QPushButton(QStringLiteral("Launch"), this);
    m_launch->setFixedHeight(60);
    connect(m_launch, &QPushButton::clicked, this, &BraskXlsxWidget::launch);
    layout->addWidget(m_launch);

    // Brings the visible controls in line with the initial index 0.
    apply_work_option();
}

BraskXlsxWidget::~BraskXlsxWidget()
{
    // A run still going uses the manager: it stops at its next file before the manager goes.
    delete m_job;
}

bool BraskXlsxWidget::job_running() const
{
    // Also false before the job exists.
    return m_job && m_job->running();
}

void BraskXlsxWidget::apply_work_option()
{
    // Index 0 shows the save button and the AI option; any other index shows the load button
    // instead.
    const bool to_xlsx = m_work_option->currentIndex() == 0;
    m_xlsx_save_button->setVisible(to_xlsx);
    m_xlsx_load_button->setVisible(!to_xlsx);
    m_ai_label->setVisible(to_xlsx);
    m_analyse_ai->setVisible(to_xlsx);
}

QStringList BraskXlsxWidget::ask_dat_files()
{
    // An empty list when the dialog is cancelled.
    return QFileDialog::getOpenFileNames(this, QStringLiteral("Select dat file"), QDir::currentPath(),
                                         QStringLiteral("*.dat"));
}

QString BraskXlsxWidget::ask_xlsx_file(bool for_saving)
{
    // A save dialog when exporting, an open dialog when writing back; an empty string on cancel.
    if (for_saving)
        return QFileDialog::getSaveFileName(this, QStringLiteral("Select xlsx file"), QString(), QStringLiteral("*.xlsx"));
    return QFileDialog::getOpenFileName(this, QStringLiteral("Select xlsx file"), QString(), QStringLiteral("*.xlsx"));
}

void BraskXlsxWidget::show_notice(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("BraskXlsx - Interrupted save"), text, QMessageBox::Ok, this);
    // Plain text, so paths and messages are not read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowIcon(m_window_icon);
    box.exec();
}

void BraskXlsxWidget::show_success(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("BraskXlsx - Success"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.setWindowIcon(m_window_icon);
    box.exec();
}

void BraskXlsxWidget::open_with_desktop(const QString& path)
{
    // Made absolute so a relative path resolves against the current folder.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void BraskXlsxWidget::open_path(const QString& path)
{
    // A case-insensitive match, so "A.XLSX" also switches to write-back (index 1) and sets the
    // workbook; any other path replaces the dat selection with that one file.
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        m_work_option->setCurrentIndex(1);
        apply_work_option();
        m_xlsx_file = path;
        m_xlsx_done->show();
        return;
    }
    m_dat_files = QStringList{path};
    m_dat_done->show();
}

void BraskXlsxWidget::select_dat_files()
{
    m_dat_files = ask_dat_files();
    // Done shows only when at least one file was chosen.
    if (!m_dat_files.isEmpty())
        m_dat_done->show();
}

void BraskXlsxWidget::select_xlsx_file()
{
    m_xlsx_file = ask_xlsx_file(m_work_option->currentIndex() == 0);
    if (!m_xlsx_file.isEmpty())
        m_xlsx_done->show();
}

void BraskXlsxWidget::launch()
{
    if (m_dat_files.isEmpty()) {
        // Gives "Please first select .dat file".
        show_error(QStringLiteral("Please first select {} file").replace(QLatin1String("{}"), QLatin1String(".dat")));
        return;
    }
    if (m_xlsx_file.isEmpty()) {
        show_error(QStringLiteral("Please first select {} file").replace(QLatin1String("{}"), QLatin1String(".xlsx")));
        return;
    }
    const int limit = m_limit->value();
    QStringList files = m_dat_files;
    // With a limit of 5 and files numbered 3, 5 and 5, only the second 5 is kept.
    if (limit != -1) {
        QString chosen;
        for (const QString& path : m_dat_files)
            if (BraskXlsxManager::monster_number(path) == limit)
                chosen = path; // the last one wins
        if (chosen.isEmpty()) {
            show_error(QStringLiteral("Monster ID %1 not found in .dat file loaded, please either change loaded files "
                                      "or the monster ID")
                           .arg(limit));
            return;
        }
        files = QStringList{chosen};
    }

    // A batch of monster files whose last write was killed midway is put right before it is read.
    const QStringList repaired = recover_interrupted_writes(files);
    if (!repaired.isEmpty()) {
        for (const QString& message : repaired)
            quillane_log(message);
        show_notice(repaired.join(QLatin1String("\n\n")));
    }

    // The run goes on a worker: the window keeps painting, Cancel stops it between files, and the form
    // is disabled until it ends. The slot is the error boundary of both halves: a failure is reported
    // when the run has ended, never left to escape into Qt.
    if (m_work_option->currentIndex() != 0) {
        // Any index other than 0 is the write-back.
        launch_write_back(files, limit);
        return;
    }
    // The widget values are copied now, so the worker never reads the form.
    const QString workbook = m_xlsx_file;
    const bool analyse_ai = m_analyse_ai->isChecked();
    const bool open_when_finished = m_open_when_finished->isChecked();
    // Shared by the worker and the finishing callback; it stays false when dat_to_xlsx returns
    // false or either call throws.
    auto finished = std::make_shared<bool>(false);
    m_job->start(
        QStringLiteral("Writing the workbook..."), true,
        [this, workbook, files, analyse_ai, finished](ProgressObserver& progress) {
            // The workbook file is created before any monster is read.
            m_manager->create_file(workbook);
            *finished = m_manager->dat_to_xlsx(files, analyse_ai, {}, &progress);
        },
        [this, workbook, open_when_finished, finished](const std::exception_ptr& error) {
            // An export that failed or was cancelled writes no workbook.
            if (error) {
                report_failure(QStringLiteral("The run stopped"), failure_text(error));
                return;
            }
            // A run that did not finish ends silently, with no box.
            if (!*finished)
                return;
            // The workbook is opened before the success box appears.
            if (open_when_finished)
                open_with_desktop(workbook);
            show_success(QStringLiteral("Successful !"));
            quillane_log(QStringLiteral("Launch over !"));
        });
}

void BraskXlsxWidget::launch_write_back(const QStringList& files, int limit)
{
    // Every sheet is read and every monster file built before the first one is written, so a
    // failure or a Cancel up to then leaves all of them as they were.
    struct State {
        // An empty optional means nothing was built (a cancel); an empty set means no sheet
        // matched a selected file.
        std::optional<BraskXlsxManager::MonsterFiles> built;
        bool writing = false;
    };
    // Shared state lets the finishing callback know how far the worker got.
    auto state = std::make_shared<State>();
    const QString workbook = m_xlsx_file;
    const bool open_when_finished = m_open_when_finished->isChecked();
    m_job->start(
        QStringLiteral("Reading the workbook..."), true,
        [this, workbook, files, limit, state](ProgressObserver& progress) {
            m_manager->load_file(workbook);
            state->built = m_manager->build_monster_files(files, limit, &progress);
            // With nothing built, the worker returns before any write.
            if (!state->built || state->built->isEmpty())
                return;
            // From here on the set is written whole; a Cancel now comes too late to stop it.
            state->writing = true;
            BraskXlsxManager::write_monster_files(*state->built);
        },
        [this, workbook, open_when_finished, state](const std::exception_ptr& error) {
            // Every failure of the write-back goes through report_error.
            auto fail = [this](const QString& text) { report_error(text); };
            if (error) {
                // The message of a failed batch write names the files it already replaced.
                fail(state->writing
                         ? QStringLiteral("The import stopped while writing the monster files: ") + failure_text(error)
                         : QStringLiteral("The import stopped: %1\nNo monster file was written.").arg(failure_text(error)));
                return;
            }
            if (!state->built)
                return; // cancelled: nothing written
            if (state->built->isEmpty()) {
                // Not an error, but not a success either: say why nothing changed.
                show_error(QStringLiteral("No monster file was written: no sheet of the workbook is for a selected "
                                          "monster file."));
                return;
            }
            if (open_when_finished)
                open_with_desktop(workbook);
            // One file gives "1 monster file written."; three give "3 monster files written.".
            const qsizetype count = state->built->size();
            show_success(count == 1 ? QStringLiteral("Successful !\n1 monster file written.")
                                    : QStringLiteral("Successful !\n%1 monster files written.").arg(count));
            quillane_log(QStringLiteral("Launch over !"));
        });
}
