#pragma once
// The rich-text rendering of an AI command, as the command rows show it: comparators in their
// rich-text form (list_comparator_html, or list_comparator_braskAI_html in code form, from the
// op code table file), every value in the row's colour, and a line break after an ability line.
#include "command.h"

#include <QString>

class CommandRichText {
public:
    // The colour of the values unless the user picks another.
    static inline const QString DEFAULT_COLOR = QStringLiteral("#0055ff");

    // A renderer for many commands of one store: the comparator forms are read once.
    explicit CommandRichText(const GameData& game_data);

    // The switches mean what they mean for CommandAnalyser::get_text.
    QString render(const CommandAnalyser& command, const QString& color = DEFAULT_COLOR, bool with_size = true,
                   bool raw = false, bool for_code = false, bool comment = true) const;
    // The same for one command, with its own store's comparator forms.
    static QString text(const CommandAnalyser& command, const QString& color = DEFAULT_COLOR, bool with_size = true,
                        bool raw = false, bool for_code = false, bool comment = true);

private:
    QStringList m_comparators_html;
    QStringList m_comparators_code_html;
};
