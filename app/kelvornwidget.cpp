#include "kelvornwidget.h"

#include "braskaiwidget.h"
#include "braskseqwidget.h"
#include "braskxlsxwidget.h"
#include "draweditorwidget.h"
#include "documenteditor.h"
#include "drosselwidget.h"
#include "externaltoolwidget.h"
#include "garrowshop.h"
#include "platformfile.h"
#include "pollettranslator.h"
#include "quillanelog.h"
#include "saveasker.h"
#include "toolupdatewidget.h"
#include "windowsprogram.h"

#include "braskguilauncher.h"
#include "fenwoldlauncher.h"
#include "hollinlauncher.h"
#include "kelvornlauncher.h"
#include "lurvinlauncher.h"
#include "melsklauncher.h"
#include "ostriklauncher.h"
#include "pardle.h"
#include "vintorlauncher.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cstdio>

namespace {

bool g_log_to_file = false;

struct ExternalTool {
    const char* icon;
    const char* tooltip;
    QStringList update_names;
};

// The tool row, left to right; the launchers are created in the same order.
const ExternalTool EXTERNAL_TOOLS[KelvornWidget::NB_EXTERNAL_TOOL] = {
    {"tamsel.ico", "Launch Kelvorn", {QStringLiteral("Self")}},
    {"braskGui.ico", "Launch original brask soft", {QStringLiteral("BraskGui")}},
    {"Vintor.ico", "Launch Vintor (init.out editor)", {QStringLiteral("Vintor")}},
    {"melsk.ico", "Launch melsk (price.bin editor)", {QStringLiteral("Melsk")}},
    {"pardle.ico", "Launch pardle (mweapon.bin editor)", {QStringLiteral("Pardle")}},
    {"hollin.ico", "Launch hollin (kernel.bin editor)", {QStringLiteral("Hollin")}},
    {"fenwold.ico", "Launch Fenwold (Scene.out editor)", {QStringLiteral("Fenwold")}},
    {"lurvin.ico", "Launch lurvin (Save editor)", {QStringLiteral("Lurvin")}},
    {"ostrik.ico", "Launch ostrik (Archive editor)", {QStringLiteral("Ostrik"), QStringLiteral("OstrikCli")}},
};

QString external_tool_path(const char* folder, const char* file)
{
    return QStringLiteral("ExternalTools/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(file);
}

} // namespace

KelvornWidget::KelvornWidget(const QString& resources_path, const QString& game_data_path, QWidget* parent)
    : QWidget(parent)
{
    if (g_log_to_file)
        setup_logging();

    const QDir resources(resources_path);
    setWindowTitle(QStringLiteral("Kelvorn"));
    setWindowIcon(QIcon(resources.filePath(QStringLiteral("tamsel.ico"))));
    auto* main_layout = new QVBoxLayout(this);

    // Editor selector
    auto* selector_layout = new QHBoxLayout;
    selector_layout->addWidget(new QLabel(QStringLiteral("Tamsel tools:"), this));
    m_program_selector = new QComboBox(this);
    m_program_selector->addItems(TAMSEL_OPTION_ITEMS);
    m_program_selector->setCurrentIndex(0);
    m_program_selector->setToolTip(QStringLiteral("Choose which program to edit your c0m file"));
    connect(m_program_selector, &QComboBox::activated, this, &KelvornWidget::_program_option_change);
    selector_layout->addWidget(m_program_selector);

    // External tool row. The update panel always reads its icon from the default "Resources".
    auto* tool_layout = new QHBoxLayout;
    m_update_widget = new ToolUpdateWidget([this] { return tools_to_update(); }, QStringLiteral("Resources"), this);
    tool_layout->addWidget(m_update_widget, 0, Qt::AlignCenter);
    tool_layout->addWidget(new QLabel(QStringLiteral("External program:"), this), 0, Qt::AlignCenter);
    for (int i = 0; i < NB_EXTERNAL_TOOL; ++i) {
        const ExternalTool& tool = EXTERNAL_TOOLS[i];
        auto* widget = new ExternalToolWidget(resources.filePath(QLatin1String(tool.icon)),
                                              [this, i] { launch_tool(i); },
                                              QLatin1String(tool.tooltip), this);
        m_tool_widgets[static_cast<size_t>(i)] = widget;
        tool_layout->addWidget(widget, 0, Qt::AlignCenter);
    }
    tool_layout->addStretch(1);

    // Header and separator
    m_header_widget = new QWidget(this);
    auto* header_layout = new QHBoxLayout(m_header_widget);
    header_layout->addLayout(selector_layout);
    header_layout->addLayout(tool_layout);
    header_layout->addStretch(1);
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setLineWidth(1);

    // Editors, in selector order
    m_editors = {
        new BraskAIWidget(resources_path, game_data_path, this),
        new BraskXlsxWidget(resources_path, game_data_path, this),
        new PolletTranslator(resources_path, game_data_path, this),
        new GarrowShop(resources_path, this),
        new DrosselWidget(resources_path, game_data_path, this),
        new BraskSeqWidget(resources_path, game_data_path, this),
        new DrawEditorWidget(resources_path, game_data_path, this),
    };
    for (int i = 1; i < NB_EDITOR; ++i)
        m_editors[static_cast<size_t>(i)]->hide();
    for (int i = 0; i < NB_EDITOR; ++i) {
        auto* document_editor = dynamic_cast<DocumentEditor*>(m_editors[static_cast<size_t>(i)]);
        m_document_editors[static_cast<size_t>(i)] = document_editor;
        if (!document_editor)
            continue;
        connect(&document_editor->document(), &Document::modified_changed, this, &KelvornWidget::refresh_document_marks);
        connect(&document_editor->document(), &Document::file_path_changed, this,
                &KelvornWidget::refresh_document_marks);
    }

    // Launchers, in row order
    m_launchers = {
        std::make_unique<KelvornLauncher>(),
        std::make_unique<BraskGuiLauncher>(external_tool_path("BraskGui", "Brask.exe")),
        std::make_unique<VintorLauncher>(external_tool_path("Vintor", "Vintor.exe")),
        std::make_unique<MelskLauncher>(external_tool_path("Melsk", "Melsk.exe")),
        std::make_unique<PardleLauncher>(external_tool_path("Pardle", "Pardle.exe")),
        std::make_unique<HollinLauncher>(external_tool_path("Hollin", "Hollin.exe")),
        std::make_unique<FenwoldLauncher>(external_tool_path("Fenwold", "Fenwold.exe")),
        std::make_unique<LurvinLauncher>(external_tool_path("Lurvin", "Lurvin.exe")),
        std::make_unique<OstrikLauncher>(external_tool_path("Ostrik", "Ostrik.exe")),
    };

    main_layout->addWidget(m_header_widget);
    main_layout->addWidget(m_separator);
    for (QWidget* editor : m_editors)
        main_layout->addWidget(editor);

    // Keep room for the update bars, so showing them during a download doesn't move the editors.
    m_update_widget->progress()->show();
    m_update_widget->progress_current_download()->show();
    m_header_widget->setFixedHeight(m_header_widget->sizeHint().height());
    m_update_widget->progress()->hide();
    m_update_widget->progress_current_download()->hide();

    for (int index : {0, 1, 2, 4, 3})
        m_editors[static_cast<size_t>(index)]->adjustSize();
    adjustSize();
    refresh_document_marks();
}

KelvornWidget::~KelvornWidget() = default;

void KelvornWidget::launch_tool(int index)
{
    ExeLauncher& launcher = *m_launchers[static_cast<size_t>(index)];
    const ExeLauncher::LaunchStatus status = launcher.launch();
    if (status == ExeLauncher::LaunchStatus::Started)
        return;
    QString text = launcher.last_message();
    if (status == ExeLauncher::LaunchStatus::NotFound) {
        const QString name = index == 0 ? QStringLiteral("Kelvorn") : EXTERNAL_TOOLS[index].update_names.first();
        text += QStringLiteral("\n\n%1 is not installed. To install it, tick the box above its button and click "
                               "\"Download all tools\" (left of the tool row).")
                    .arg(name);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kelvorn - Error"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QStringList KelvornWidget::tools_to_update() const
{
    QStringList names;
    for (int i = 0; i < NB_EXTERNAL_TOOL; ++i)
        if (m_tool_widgets[static_cast<size_t>(i)]->update_selected())
            names += EXTERNAL_TOOLS[i].update_names;
    return names;
}

void KelvornWidget::_program_option_change()
{
    const int index = m_program_selector->currentIndex();
    if (index >= 0 && index < NB_EDITOR) {
        for (int i = 0; i < NB_EDITOR; ++i)
            m_editors[static_cast<size_t>(i)]->setVisible(i == index);
    } else {
        quillane_log(QStringLiteral("Unexpected program option index:%1 and name %2")
                         .arg(index)
                         .arg(m_program_selector->currentText()));
    }
    m_editors[0]->adjustSize();
    m_editors[1]->adjustSize();
    adjustSize();
    refresh_document_marks();
}

void KelvornWidget::refresh_document_marks()
{
    for (int i = 0; i < NB_EDITOR; ++i) {
        DocumentEditor* editor = m_document_editors[static_cast<size_t>(i)];
        const bool modified = editor && editor->document().is_modified();
        m_program_selector->setItemText(i, TAMSEL_OPTION_ITEMS[i] + (modified ? QStringLiteral(" *") : QString()));
    }
    QString title = QStringLiteral("Kelvorn");
    const int index = m_program_selector->currentIndex();
    if (index >= 0 && index < NB_EDITOR) {
        if (DocumentEditor* editor = m_document_editors[static_cast<size_t>(index)]) {
            const Document& document = editor->document();
            if (!document.file_path().isEmpty() || document.is_modified())
                title += QStringLiteral(" - ") + document.display_name()
                         + (document.is_modified() ? QStringLiteral("*") : QString());
        }
    }
    setWindowTitle(title);
}

bool KelvornWidget::save_all_documents()
{
    for (int i = 0; i < NB_EDITOR; ++i) {
        DocumentEditor* editor = m_document_editors[static_cast<size_t>(i)];
        if (!editor || !editor->document().is_modified())
            continue;
        // Shown while it saves, so its dialogs and error box belong to what the user sees.
        m_program_selector->setCurrentIndex(i);
        _program_option_change();
        if (!editor->save_document())
            return false;
    }
    return true;
}

void KelvornWidget::closeEvent(QCloseEvent* event)
{
    QStringList unsaved;
    for (int i = 0; i < NB_EDITOR; ++i) {
        DocumentEditor* editor = m_document_editors[static_cast<size_t>(i)];
        if (!editor || !editor->document().is_modified())
            continue;
        const Document& document = editor->document();
        const QString file = document.file_path().isEmpty() ? document.display_name()
                                                            : QDir::toNativeSeparators(document.file_path());
        unsaved << TAMSEL_OPTION_ITEMS[i] + QStringLiteral(": ") + file;
    }
    if (unsaved.isEmpty()) {
        event->accept();
        return;
    }
    const SaveQuestion question{QStringLiteral("Kelvorn - Unsaved changes"),
                                QStringLiteral("These editors have unsaved changes. Save them before closing?"),
                                unsaved.join(QLatin1Char('\n')), true};
    bool close = false;
    switch (ask_to_save(this, question)) {
    case SaveChoice::Save:
        // A save that did not write keeps the window, and every edit not yet saved, open.
        close = save_all_documents();
        break;
    case SaveChoice::Discard:
        close = true;
        break;
    case SaveChoice::Cancel:
        break;
    }
    if (close)
        event->accept();
    else
        event->ignore();
}

QString KelvornWidget::log_file_name(const QDateTime& start)
{
    return QStringLiteral("logs/Kelvorn_") + start.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".log");
}

void KelvornWidget::set_log_to_file(bool enabled)
{
    g_log_to_file = enabled;
}

void KelvornWidget::setup_logging(const QDateTime& start)
{
    QDir().mkpath(QStringLiteral("logs"));
    const QString name = log_file_name(start);
    // Both streams share the one file, so lines stay in the order they were written.
    const QString error = redirect_standard_streams(name);
    if (!error.isEmpty()) {
        // Keep the console rather than lose the output.
        const QByteArray message = (QStringLiteral("Cannot open the log file ") + name + QStringLiteral(": ") + error
                                    + QLatin1Char('\n'))
                                       .toUtf8();
        std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), stderr);
    }
}
