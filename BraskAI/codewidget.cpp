/*
 * A widget pairing a Compute button with a text edit that shows a command list either as raw
 * function lines (expert level 2) or as BraskAI code (level 3). Every fill from commands goes
 * through fill, which raises m_filling so the textChanged handler does not count it as typing.
 * Only real typing sets m_typed and emits text_typed. Compute turns the text back into commands,
 * stores them, clears m_typed and calls the hook. Failures go to the log and to a critical box,
 * with diagnostics kept in m_kept until they are shown.
 */
#include "codewidget.h"

#include "braskmessage.h"
#include "codehighlighter.h"
#include "codeanalyser.h"
#include "daterrors.h"
#include "diagnosticreport.h"
#include "monsteranalyser.h"
#include "quillanelog.h"
#include "rawcode.h"

#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>
#include <utility>

namespace {
const QString AI_CODE_ERRORS_TITLE = QStringLiteral("AI code Errors");
const QString RAW_CODE_ERROR_TITLE = QStringLiteral("BraskAI - Error");
} // namespace

CodeWidget::CodeWidget(const GameData& game_data, MonsterAnalyser* ennemy_data, int expert_level,
                       const QList<CommandAnalyser>& command_list, CodeChangedHook code_changed_hook, bool hex_chosen,
                       QWidget* parent)
    : QWidget(parent), m_game_data(game_data), m_monster(ennemy_data), m_command_list(command_list),
      m_hook(std::move(code_changed_hook)), m_hex(hex_chosen)
{
    auto* layout = new QVBoxLayout(this);
    m_compute_button = new QPushButton(QStringLiteral("Compute"), this);
    m_text_edit = new QTextEdit(this);
    QFont font = m_text_edit->font();
    font.setPointSize(15);
    m_text_edit->setFont(font);
    layout->addWidget(m_compute_button);
    layout->addWidget(m_text_edit);
    // It is created with no document and attached only when BraskAI code is filled in, so raw
    // lines stay uncoloured.
    m_highlighter = new CodeHighlighter(nullptr, QColor(m_values_color));
    // Parented to the widget for ownership, since no document parents it.
    m_highlighter->setParent(this);
    connect(m_text_edit, &QTextEdit::textChanged, this, [this] {
        if (m_filling)
            return;
        m_typed = true;
        emit text_typed();
    });

    change_expert_level(expert_level);
    set_text_from_command(m_command_list);
}

void CodeWidget::change_expert_level(int mode)
{
    m_expert_level = mode;
    // Dropping the old connection means a level change never leaves two slots on one click; levels
    // other than 2 and 3 leave the button unconnected.
    QObject::disconnect(m_compute_connection);
    if (mode == 2)
        m_compute_connection = connect(m_compute_button, &QPushButton::clicked, this, &CodeWidget::_compute_text_to_command);
    else if (mode == 3)
        m_compute_connection = connect(m_compute_button, &QPushButton::clicked, this, &CodeWidget::_compute_brask_ai_code);
}

void CodeWidget::fill(const std::function<void()>& set_text)
{
    // The previous value is restored rather than false, so nested fills stay silent until the
    // outermost one ends.
    const bool was_filling = std::exchange(m_filling, true);
    set_text();
    m_filling = was_filling;
}

void CodeWidget::change_hex(bool hex)
{
    m_hex = hex;
    // The same lines in the other base: typed text stays typed.
    if (m_expert_level == 2)
        fill([this, hex] { m_text_edit->setPlainText(RawCode::change_base(m_text_edit->toPlainText(), hex)); });
}

void CodeWidget::set_text_from_command(const QList<CommandAnalyser>& command_list)
{
    m_command_list = command_list;
    fill([this, &command_list] {
        // Detaching the highlighter keeps raw lines uncoloured after a switch from BraskAI code.
        m_highlighter->setDocument(nullptr);
        m_text_edit->setPlainText(RawCode::write_text(m_game_data, command_list, m_hex));
    });
    // Cleared after the fill, because the view now matches m_command_list.
    m_typed = false;
}

void CodeWidget::set_brask_ai_code_from_command(const QList<CommandAnalyser>& command_list)
{
    m_command_list = command_list;
    fill([this, &command_list] {
        // This picks up any colour given to set_values_color since the last fill.
        m_highlighter->set_color(QColor(m_values_color));
        m_text_edit->setPlainText(CodeAnalyser::set_brask_ai_code_from_command(m_game_data, command_list));
        // At once rather than at the next event loop pass, as the text it colours.
        m_highlighter->setDocument(m_text_edit->document());
        m_highlighter->rehighlight();
    });
    m_typed = false;
}

bool CodeWidget::compute_typed_text(const QString& failure_note)
{
    // The row modes hide the view and have nothing to compute.
    if (!m_typed || (m_expert_level != 2 && m_expert_level != 3))
        return true;
    // show_error reads the note during this compute and it is cleared afterwards, so boxes from
    // the Compute button carry no note.
    m_failure_note = failure_note;
    if (m_expert_level == 2)
        _compute_text_to_command();
    else
        _compute_brask_ai_code();
    m_failure_note.clear();
    // A successful compute cleared m_typed; one that failed or had no monster model left it set,
    // so false means the typed text is still uncomputed.
    return !m_typed;
}

void CodeWidget::keep_diagnostics(const aisyntax::Diagnostics& diagnostics)
{
    for (const aisyntax::Diagnostic& diagnostic : diagnostics)
        quillane_log(diagnosticreport::rich_text(diagnostic.parts));
    // Appended, so diagnostics from several steps add up until show_ai_errors or a compile report
    // clears them.
    m_kept.append(diagnostics);
}

void CodeWidget::show_ai_errors()
{
    if (m_kept.isEmpty())
        return;
    show_error(AI_CODE_ERRORS_TITLE, diagnosticreport::for_display(m_kept));
    m_kept.clear();
}

void CodeWidget::show_error(const QString& title, const QString& text)
{
    // The note is escaped and put on its own line above the error text.
    const QString note = m_failure_note.isEmpty() ? QString() : m_failure_note.toHtmlEscaped() + QStringLiteral("<br/>");
    BraskMessage::show(this, QMessageBox::Critical, title, note + text);
}

void CodeWidget::_compute_text_to_command()
{
    // Without a monster model nothing is computed, and m_typed stays as it was.
    if (!m_monster)
        return;
    QList<CommandAnalyser> commands;
    try {
        commands = RawCode::compute(m_game_data, m_text_edit->toPlainText(), m_hex,
                                    m_monster->battle_text_source(), m_monster->info_stat_source());
    } catch (const ParamConversionError& error) {
        quillane_log(QStringLiteral("%1: %2").arg(error.kind(), error.message()));
        show_error(RAW_CODE_ERROR_TITLE, diagnosticreport::rich_text(error));
        return;
    } catch (const QuillaneError& error) {
        // The message is rich text for the box; the log gets it plain.
        quillane_log(QStringLiteral("%1: %2").arg(error.kind(),
                                                  QTextDocumentFragment::fromHtml(error.message()).toPlainText()));
        show_error(RAW_CODE_ERROR_TITLE, error.message());
        return;
    }
    // Commands are stored and the hook is called only after a whole successful read; a failure
    // leaves the view and m_command_list untouched.
    m_command_list = commands;
    m_typed = false;
    if (m_hook)
        m_hook(m_command_list);
    // The re-indented text goes through fill so that the tidying does not count as typing.
    fill([this] { m_text_edit->setPlainText(RawCode::apply_if_indentation(m_game_data, m_text_edit->toPlainText())); });
}

void CodeWidget::_compute_brask_ai_code()
{
    if (!m_monster)
        return;
    QList<CommandAnalyser> commands;
    QString unlisted; // a failure that is no diagnostic, for the box
    QString unlisted_log;
    // The compiler fills this even when it throws AICodeError, which is why that catch is empty.
    aisyntax::Diagnostics found;
    try {
        commands = CodeAnalyser::compute_brask_ai_code_to_command(m_game_data, *m_monster, m_text_edit->toPlainText(),
                                                                  found);
    } catch (const AICodeError&) {
        // Listed in found.
    } catch (const ParamConversionError& error) {
        unlisted_log = QStringLiteral("%1: %2").arg(error.kind(), error.message());
        unlisted = diagnosticreport::rich_text(error);
    } catch (const QuillaneError& error) {
        // A failure outside the error family (a value that is no number ...): shown with the diagnostics.
        unlisted_log = QStringLiteral("%1: %2").arg(error.kind(), error.message());
        unlisted = error.message().toHtmlEscaped();
    } catch (const std::exception& error) {
        unlisted_log = QStringLiteral("Compilation failed: %1").arg(QString::fromUtf8(error.what()));
        unlisted = QString::fromUtf8(error.what()).toHtmlEscaped();
    }
    // The log gets them in the order they were met: the diagnostics came first.
    keep_diagnostics(found);
    if (!unlisted_log.isEmpty())
        quillane_log(unlisted_log);
    if (!unlisted.isEmpty()) {
        // Any kept diagnostics, such as those from a Markdown import, come first, then the failure
        // that stopped compilation; all of them are forgotten afterwards.
        QString text = m_kept.isEmpty() ? QString() : diagnosticreport::for_display(m_kept) + QStringLiteral("<br/>");
        text += QStringLiteral("Compilation stopped: ") + unlisted;
        show_error(AI_CODE_ERRORS_TITLE, text);
        m_kept.clear();
        return;
    }
    // Diagnostics without an exception still block the result, so the commands are not applied.
    if (!m_kept.isEmpty()) {
        show_ai_errors();
        return;
    }
    // Only a clean compile reaches here: the monster model is updated first, then the widget and
    // the hook get the commands.
    m_monster->update_stop_on_list(m_game_data, commands);
    m_command_list = commands;
    m_typed = false;
    if (m_hook)
        m_hook(m_command_list);
}
