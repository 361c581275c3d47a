#pragma once
// Extraction of downloaded zip archives. Archives come from the network: every entry is checked
// before anything is written, so an archive with one bad entry writes nothing at all.
#include <QString>

// Extracts the zip archive at `zip_path` into the existing folder `destination`. A file that is
// not a zip archive, an absolute entry path, a ".." component or a symbolic link stops it with a
// ValueError naming the entry.
void extract_zip(const QString& zip_path, const QString& destination);
