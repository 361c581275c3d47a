#pragma once
// The choice lists of the AI editor's command rows, worked out when a row needs them from the
// parameter codecs and the op code table: for each parameter byte the values it may take, and the
// op codes the row's selector offers.
#include "command.h"
#include "opcodetable.h"

#include <QList>

class CommandChoices {
public:
    // One list per parameter byte position (in text order when the table's param_index does not
    // match its param_type); an empty list means a free number. Logs nothing.
    static QList<ParamChoiceList> params(const CommandAnalyser& command);
    // {op_code, short_text} of every entry of the table, in table order.
    static ParamChoiceList op_ids(const AIOpcodeTable& table);
};
