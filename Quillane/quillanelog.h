#pragma once
// Diagnostics: one plain line per call, no levels; on standard output unless a caller moves them.
#include <QString>
#include <cstdio>

void quillane_log(const QString& line);

// Sends the diagnostic lines to `stream` (nullptr: standard output) and returns the previous setting,
// for front ends whose own standard output carries data.
std::FILE* quillane_set_log_stream(std::FILE* stream);
