#pragma once
// The few file operations that Qt and standard C++ do not offer portably. Every call to the
// operating system's own file interface lives in platformfile.cpp, nowhere else.
#include <QString>

// Pushes the file's written content to the disk (fsync / FlushFileBuffers), so that a file renamed
// into place after this survives a power cut whole. False when the system refused.
bool flush_file_to_disk(const QString& path);
// Makes the renames done in the folder durable (a no-op where the system does not need it).
void flush_folder_to_disk(const QString& folder);
