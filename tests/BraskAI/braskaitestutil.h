#pragma once
// Shared pieces of the AI editor tests: one loaded game data store, a synthetic monster file whose
// enemy turn holds an if block, command lists as bytes, and a catcher for the editor's message boxes.
#include "braskmessage.h"
#include "command.h"
#include "gamedata.h"
#include "monsterfixture.h"
#include "testsupport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace braskaitest {

// The text colours the code view shows (its highlighting included), in the order of the text.
inline QList<QColor> code_view_colours(const QTextEdit* edit)
{
    QList<QColor> colours;
    for (QTextBlock block = edit->document()->firstBlock(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.hasProperty(QTextFormat::ForegroundBrush))
                colours.append(range.format.foreground().color());
    return colours;
}

inline GameData& game_data()
{
    static GameData* data = [] {
        auto* loaded = new GameData(QStringLiteral("Quillane"));
        loaded->load_all();
        return loaded;
    }();
    return *data;
}

// Enemy turn: target SELF; if random(0..2) == 0 { prepare magic 1 }; then the stops the writer
// leaves (the if lands on byte 15, so the block runs to 17 bytes and is filled up to 20).
inline QByteArray enemy_turn_block()
{
    QByteArray code = testsupport::hex("04 c8"                   // target 200
                                       "02 02 02 00 00 00 05 00" // if subject 2, left 2, ==, 0, jump 5
                                       "03 01"                   // prepare magic 1
                                       "23 00 00");              // closing jump 0
    code.append(QByteArray(5, '\0'));
    return code;
}

inline testsupport::MonsterFixture monster_fixture(const QString& name = QStringLiteral("Bomb"))
{
    testsupport::MonsterFixture fixture = testsupport::MonsterFixture::sample(game_data().translate_str_to_hex(name));
    fixture.ai_blocks[1] = enemy_turn_block();
    fixture.ai_blocks[2] = testsupport::padded_block(testsupport::hex("04 c9")); // counter: target 201
    return fixture;
}

// Each command as its id followed by its parameter bytes, for comparing command lists.
inline QList<QList<int>> bytes_of(const QList<CommandAnalyser>& commands)
{
    QList<QList<int>> out;
    for (const CommandAnalyser& command : commands)
        out.append(QList<int>{command.get_id()} + command.get_op_code());
    return out;
}

using testsupport::read_file;
using testsupport::write_file;

// Takes the editor's message boxes while alive.
struct MessageCatcher {
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };
    QList<Message> messages;
    // Run while the "box" is open (the record is cleared only after it closes).
    std::function<void()> while_open;

    MessageCatcher()
    {
        BraskMessage::set_handler([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            messages.append({icon, title, text});
            if (while_open)
                while_open();
        });
    }
    ~MessageCatcher() { BraskMessage::set_handler({}); }
};

} // namespace braskaitest
