#pragma once
// The spreadsheet tool's window in the hub: a guided form of seven steps that picks the direction,
// the monster files, the workbook, an optional single monster and two options, then runs the job.
#include "editorpage.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <memory>

class BraskXlsxManager;
class LongJob;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class BraskXlsxWidget : public EditorPage {
    Q_OBJECT
public:
    static inline const QStringList WORK_OPTION{QStringLiteral("Dat -> Xlsx"), QStringLiteral("Xlsx -> Dat")};

    explicit BraskXlsxWidget(const QString& icon_path = QStringLiteral("Resources"),
                             const QString& game_data_folder = QStringLiteral("Quillane"), QWidget* parent = nullptr);
    ~BraskXlsxWidget() override;

    const QString& icon_path() const { return m_icon_path; }
    const QString& game_data_folder() const { return m_game_data_folder; }
    BraskXlsxManager& manager() { return *m_manager; }

    const QStringList& dat_files() const { return m_dat_files; }
    const QString& xlsx_file() const { return m_xlsx_file; }
    bool job_running() const;
    LongJob* job() const { return m_job; }

    // What the hub calls. The tool runs one-shot jobs and holds no document; its open action is the
    // monster file choice (Step 2), and a file given becomes the monster file, or the workbook to
    // read back (a .xlsx).
    bool holds_document() const override { return false; }
    void open_action() override { select_dat_files(); }
    void open_path(const QString& path) override;

public slots:
    void select_dat_files();
    void select_xlsx_file();
    // Starts the chosen job on a worker; the form is disabled until it ends. A failed run is shown
    // in the error box and logged; the form is usable again after it.
    void launch();

protected:
    // The dialogs and the desktop service, overridable so the form can be driven without them.
    virtual QStringList ask_dat_files();
    virtual QString ask_xlsx_file(bool for_saving);
    virtual void show_success(const QString& text);
    // Plain text: what was repaired of an interrupted write before the run.
    virtual void show_notice(const QString& text);
    virtual void open_with_desktop(const QString& path);

private slots:
    void apply_work_option();

private:
    // The write-back half of launch: its own boxes, as it knows whether any file was written.
    void launch_write_back(const QStringList& files, int limit);

    friend class BraskXlsxWidgetTest;

    QString m_icon_path;
    QString m_game_data_folder;
    std::unique_ptr<BraskXlsxManager> m_manager;
    QStringList m_dat_files;
    QString m_xlsx_file;
    QIcon m_window_icon;

    QComboBox* m_work_option = nullptr;
    QPushButton* m_dat_button = nullptr;
    QLabel* m_dat_done = nullptr;
    QPushButton* m_xlsx_save_button = nullptr;
    QPushButton* m_xlsx_load_button = nullptr;
    QLabel* m_xlsx_done = nullptr;
    QSpinBox* m_limit = nullptr;
    QCheckBox* m_open_when_finished = nullptr;
    QLabel* m_ai_label = nullptr;
    QCheckBox* m_analyse_ai = nullptr;
    QPushButton* m_launch = nullptr;
    LongJob* m_job = nullptr;
};
