#pragma once
// A stand-in for the external archive program ("ostrik-cli.exe"): a shell script that writes its
// arguments one per line to args.txt beside itself, prints "line 1" .. "line 12", lays out a small
// unpacked tree for "unpack" (field or world, after the archive's name) and exits with the status
// written in the file exit_code beside it (0 when absent), printing a "fatal:" line first when that
// status is not 0; the status "crash" makes it kill itself instead.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QString>

// The stand-in is a shell script, which Windows cannot start: tests that need it skip there.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_ARCHIVE_TOOL_STAND_IN() QSKIP("the archive tool's stand-in is a shell script, which Windows cannot run")
#else
#define SKIP_WITHOUT_ARCHIVE_TOOL_STAND_IN() \
    do {                                     \
    } while (false)
#endif

namespace testsupport {

inline const char* ARCHIVE_TOOL_STAND_IN = R"(#!/bin/sh
here=$(dirname "$0")
printf '%s\n' "$@" > "$here/args.txt"
i=1
while [ $i -le 12 ]; do echo "line $i"; i=$((i + 1)); done
for last; do :; done
if [ "$1" = unpack ]; then
  case "$3" in
    *world*)
      mkdir -p "$last/eng/world/dat"
      echo w > "$last/eng/world/dat/wmsetfr.obj"
      echo x > "$last/eng/world/dat/wmx.obj"
      ;;
    *)
      mkdir -p "$last/eng/FIELD/mapdata/bc/bccent12" "$last/eng/FIELD/mapdata/bg/bggate_1"
      echo m > "$last/eng/FIELD/mapdata/bc/bccent12/bccent12.msd"
      echo j > "$last/eng/FIELD/mapdata/bc/bccent12/bccent12.jsm"
      echo i > "$last/eng/FIELD/mapdata/bc/bccent12/bccent12.inf"
      echo m > "$last/eng/FIELD/mapdata/bg/bggate_1/bggate_1.msd"
      ;;
  esac
fi
status=$(cat "$here/exit_code" 2>/dev/null || echo 0)
if [ "$status" != 0 ]; then echo "fatal: the archive is broken"; fi
if [ "$status" = crash ]; then kill -KILL $$; fi
exit "$status"
)";

// Writes the stand-in as <folder>/ostrik-cli.exe (the folder is created); false on failure.
inline bool write_archive_tool_stand_in(const QString& folder)
{
    const QString exe = QDir(folder).filePath(QStringLiteral("ostrik-cli.exe"));
    return QDir().mkpath(folder) && write_file(exe, ARCHIVE_TOOL_STAND_IN) &&
           QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What the stand-in in `folder` was last started with.
inline QStringList archive_tool_stand_in_arguments(const QString& folder)
{
    return QString::fromUtf8(read_file(QDir(folder).filePath(QStringLiteral("args.txt"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace testsupport
