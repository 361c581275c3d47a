#pragma once
// The few file operations that Qt and standard C++ do not offer portably. Every call to the
// operating system's own file interface lives in platformfile.cpp, nowhere else.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Pushes the file's written content to the disk (fsync / FlushFileBuffers), so that a file renamed
// into place after this survives a power cut whole. False when the system refused.
bool flush_file_to_disk(const QString& path);
// Makes the renames done in the folder durable (a no-op where the system does not need it).
void flush_folder_to_disk(const QString& folder);

// Sends standard output and standard error to the new file `path` (emptied if it exists), both
// through one descriptor so that their lines stay in the order they were written. Empty on
// success, otherwise the system's reason, and the streams are left as they were.
QString redirect_standard_streams(const QString& path);
// Standard output and standard error pass bytes through unchanged ("\n" stays "\n" on Windows),
// so what a program prints is the same on every system.
void set_standard_streams_binary();

// The file name to hand a C library that opens files itself (libzip, libxlsxwriter): UTF-8 on
// Windows, where they turn it into the system's UTF-16 form; the local form elsewhere.
QByteArray c_library_file_name(const QString& path);

// The program's arguments in full. Windows hands main() its arguments in the ANSI code page,
// which loses every character outside it, so there they come from the UTF-16 command line.
QStringList command_line_arguments(int argc, char* argv[]);
