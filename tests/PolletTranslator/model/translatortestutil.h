#pragma once
// Shared set-up of the translator model tests: one store with the kernel and menu archive
// descriptions, and files laid out in a temporary folder.
#include "gamedata.h"
#include "kernelfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>

namespace translatortest {

inline GameData& game_data()
{
    static GameData store = [] {
        GameData data;
        data.load_kernel_data();
        data.load_mngrp_data();
        return data;
    }();
    return store;
}

inline QByteArray zt(const QString& text)
{
    return kernelfixture::stored_text(game_data(), text);
}

// Writes bytes to a file of the folder and answers its path.
inline QString put_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    if (!testsupport::write_file(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace translatortest
