#pragma once
// Diagnostics: one plain line on standard output per call, no levels.
#include <QString>

void quillane_log(const QString& line);
