#include "aidata.h"

const AIData& AIData::instance()
{
    static const AIData table;
    return table;
}
