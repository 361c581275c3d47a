#pragma once
// The animation sequence editor: opens one monster battle file, shows each animation sequence as a
// row of editable hexadecimal bytes with the decoding of every sequence beside them, saves the edited
// sequences into the file, and exchanges all sequences of the monster with an XML file.
//
// Every action is its own error boundary: a failure shows one "BraskSeq - Error" box, logs the same
// line and leaves the monster, the rows and the file as they were.
#include "aidata.h"
#include "document.h"
#include "editorpage.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class BraskManager;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class SeqWidget;

class BraskSeqWidget : public EditorPage {
    Q_OBJECT
public:
    explicit BraskSeqWidget(const QString& icon_path = QStringLiteral("Resources"),
                            const QString& game_data_folder = QStringLiteral("Quillane"), QWidget* parent = nullptr);
    ~BraskSeqWidget() override;

    // Writes the sequence XML file (nothing when the name is empty); FileAccessError when it cannot.
    static void create_anim_seq_xml(const QList<SeqAnimEntry>& sequences, const QString& xml_file);
    // The sequences of an XML file, checked whole (see SeqXml); throws instead of returning a part.
    static QList<SeqAnimEntry> create_anim_seq_data_from_xml(const QString& xml_file);

    // User actions. A path given skips the file dialog (the scripted way in).
    void open_file(const QString& path = QString());
    void reload_file();
    // True when the file was written.
    bool save_file();
    void analyze();
    void export_xml(const QString& path = QString());
    void import_xml(const QString& path = QString());
    void show_info();
    // Deletes every row.
    void clear_lines();

    // What the hub calls: the open button's action, a file given, the save button's action.
    void open_action() override { open_file(); }
    void open_path(const QString& path) override { open_file(path); }
    bool save_document() override { return save_file(); }

    // State, for the hub and for tests.
    const QString& file_loaded() const { return m_file_loaded; }
    BraskManager& brask_manager() { return *m_brask_manager; }
    const QList<SeqWidget*>& rows() const { return m_rows; }
    QPlainTextEdit* decoding() const { return m_decoding; }
    QLabel* monster_label() const { return m_monster_label; }

private:
    void show_failure(const QString& action, const QString& message) override;
    bool has_monster() const;
    QList<SeqAnimEntry>& monster_sequences();
    // The rows' current bytes as sequences; ValueError naming the first row that is not hexadecimal.
    QList<SeqAnimEntry> row_sequences() const;
    void build_rows();
    // Shows the decoding of the rows; false (after reporting) when a row or the table fails.
    bool refresh_decoding(const QString& action);

    QString m_icon_path;
    QString m_file_loaded;
    std::unique_ptr<BraskManager> m_brask_manager;

    QPushButton* m_save_button = nullptr;
    QPushButton* m_xml_import_button = nullptr;
    QPushButton* m_xml_export_button = nullptr;
    QLabel* m_monster_label = nullptr;
    QVBoxLayout* m_row_column = nullptr;
    QList<SeqWidget*> m_rows;
    QPlainTextEdit* m_decoding = nullptr;
};
