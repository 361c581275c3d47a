#include "markdown.h"

#include "atomicfile.h"
#include "quillaneerrors.h"

#include <QRegularExpression>

QString AIMarkdown::plain_code_from_commands(const GameData& game_data, const CodeCommandList& commands)
{
    return CodeAnalyser::set_brask_ai_code_from_command(game_data, commands);
}

QString AIMarkdown::md_from_ai_data(const GameData& game_data, const QList<CodeCommandList>& ai_sections)
{
    QString out;
    // The count is capped at NB_MD_SECTION, so a list of six sections writes five blocks, while a
    // shorter list writes fewer headings.
    const qsizetype count = std::min<qsizetype>(ai_sections.size(), NB_MD_SECTION);
    for (qsizetype i = 0; i < count; ++i) {
        out += MD_HEADINGS[i] + QLatin1Char('\n');
        out += QStringLiteral("```\n");
        out += plain_code_from_commands(game_data, ai_sections[i]);
        out += QStringLiteral("```\n\n");
    }
    return out;
}

void AIMarkdown::create_md_from_ai_data(const QString& md_file, const GameData& game_data,
                                        const QList<CodeCommandList>& ai_sections)
{
    write_file_atomically(md_file, md_from_ai_data(game_data, ai_sections).toUtf8());
}

namespace {

// The fenced blocks of a Markdown text with the number (from 1) of each block's first line.
QList<std::pair<QString, int>> numbered_blocks(const QString& md_text)
{
    // Splitting on all three line-end forms gives the same blocks and line numbers whichever
    // endings the file was saved with.
    static const QRegularExpression line_end(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = md_text.split(line_end);
    const QString fence = QStringLiteral("```");
    QList<std::pair<QString, int>> blocks;
    qsizetype open = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A fence counts only when the backquotes start the line; an indented fence is ordinary
        // text, inside or outside a block.
        if (!lines[i].startsWith(fence))
            continue;
        if (open < 0) {
            open = i;
        } else {
            blocks.append({lines.mid(open + 1, i - open - 1).join(QLatin1Char('\n')), int(open) + 2});
            open = -1;
        }
    }
    return blocks;
}

} // namespace

QStringList AIMarkdown::fenced_blocks(const QString& md_text)
{
    QStringList blocks;
    for (const auto& block : numbered_blocks(md_text))
        blocks.append(block.first);
    return blocks;
}

void AIMarkdown::ai_data_from_md(const QString& md_text, const GameData& game_data, const CodeMonsterData& monster,
                                 QList<CodeCommandList>& ai_sections, aisyntax::Diagnostics& diagnostics)
{
    const QList<std::pair<QString, int>> blocks = numbered_blocks(md_text);
    // Checked before anything is compiled, so an oversized text leaves the sections unchanged.
    if (blocks.size() > NB_MD_SECTION)
        throw ValueError(QStringLiteral("The Markdown text holds %1 code blocks; a monster has %2 AI sections")
                             .arg(blocks.size())
                             .arg(NB_MD_SECTION));
    // The errors name the lines of the Markdown file.
    QList<CodeCommandList> compiled;
    // Passing first_line makes the compiler's diagnostics name lines of the Markdown text rather
    // than lines of the block.
    for (const auto& [block, first_line] : blocks)
        compiled.append(CodeAnalyser::compute_brask_ai_code_to_command(game_data, monster, block, diagnostics,
                                                                       first_line));
    // Missing sections are appended empty. Sections past the number of blocks keep their old
    // contents: three blocks on five sections replace only the first three.
    while (ai_sections.size() < compiled.size())
        ai_sections.append(CodeCommandList());
    for (qsizetype k = 0; k < compiled.size(); ++k)
        ai_sections[k] = compiled[k];
}

void AIMarkdown::create_ai_data_from_md(const QString& md_file, const GameData& game_data,
                                        const CodeMonsterData& monster, QList<CodeCommandList>& ai_sections,
                                        aisyntax::Diagnostics& diagnostics)
{
    ai_data_from_md(QString::fromUtf8(read_whole_file(md_file)), game_data, monster, ai_sections, diagnostics);
}
