#pragma once
// Where the programs find the folders they ship with (Resources, Quillane/Resources,
// ToolUpdate/list.json) and where they may write (logs, downloads, installed tools), whatever the
// working folder they were started from.
#include <QString>

// The shipped file or folder `relative`: as named when the working folder holds it (a build or
// portable folder started from there), else beside the executable, else in the install's data
// folder (<prefix>/share/kelvorn). When none holds it, `relative` unchanged, so a message names it.
// An absolute path is returned as given.
QString resource_path(const QString& relative);

// The folder the programs write into: the folder holding the shipped folders (the working folder
// when none does) when it is writable, else the user's application data folder (created on first use).
QString writable_folder();
// `relative` inside writable_folder(); unchanged when that is the working folder.
QString writable_path(const QString& relative);

// The folders resource_path() looks in after the working folder, in order.
QStringList resource_search_folders();
