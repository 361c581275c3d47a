/*
 * Shows the editor's about box with the support and battle-script reference links, through
 * BraskMessage.
 */
#include "braskabout.h"

#include "braskmessage.h"

namespace {

const QString INFO_TITLE = QStringLiteral("BraskAI - Info");
// The modding community's forum, and its wiki of the game's file formats.
const QString SUPPORT_URL = QStringLiteral("https://forums.qhimm.com/");
const QString BATTLE_SCRIPT_REFERENCE_URL = QStringLiteral("https://wiki.ffrtt.ru/index.php/FF8");

} // namespace

void BraskAbout::show(QWidget* parent, const QIcon& window_icon)
{
    // The text is rich text, so the links are written as anchors and the lines are broken with br
    // tags. The URL constants are joined in between the literal pieces.
    BraskMessage::show(
        parent, QMessageBox::Information, INFO_TITLE,
        QStringLiteral("BraskAI, the battle AI editor of Kelvorn, is made by the Kelvorn developers.<br/>"
                       "Help and questions: <a href=\"") +
            SUPPORT_URL + QStringLiteral("\">support page</a><br/>"
                                         "How monster battle scripts work: <a href=\"") +
            BATTLE_SCRIPT_REFERENCE_URL + QStringLiteral("\">battle script reference</a><br/><br/>"
                                                         "Thanks to the two contributors who documented the AI op codes and tested the editor."),
        window_icon);
}
