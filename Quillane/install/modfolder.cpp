/*
 * Turns archive list lines and language names into slash-separated paths below the mod or game
 * folder. A list line is cut after its first "data" part, and the language folder there is dropped
 * unless it is kept. Every result passes checked_join, which refuses empty, ".", ".." and
 * drive-like parts, so a path cannot climb out of its folder. The LANGUAGES table links each list
 * folder name to its two-letter code and is used in both directions.
 */
#include "modfolder.h"

#include "quillaneerrors.h"

namespace modfolder {

namespace {

struct Language {
    const char* folder; // as in the archives' lists
    const char* code;   // as in the release's folders and the patch folder names
};

constexpr Language LANGUAGES[] = {{"eng", "en"}, {"fre", "fr"}, {"ger", "de"}, {"ita", "it"}, {"spa", "es"}, {"jpn", "jp"}};

QStringList parts_of(const QString& path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Both slash kinds become '/': "C:\ff8\Data\eng\kernel.bin" splits into "C:", "ff8", "Data",
    // "eng" and "kernel.bin". A doubled slash yields an empty part, which checked_join refuses.
    return slashed.split(QLatin1Char('/'));
}

QString checked_join(const QStringList& parts, const QString& what)
{
    // This is reached when remaster_relative_path gets two empty strings.
    if (parts.isEmpty())
        throw ArchiveError(QStringLiteral("'%1' names no file below the data folder").arg(what));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char(':')))
            throw ArchiveError(QStringLiteral("'%1' would leave the mod folder or is not a plain path").arg(what));
    return parts.join(QLatin1Char('/'));
}

// The parts after the first "data" folder; throws when there is none.
QStringList after_data(const QString& archive_path)
{
    const QStringList parts = parts_of(archive_path);
    // A "data" in last place has nothing after it and is skipped. With "C:", "ff8", "Data", "eng",
    // "kernel.bin", i is 2 and the result is "eng", "kernel.bin".
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        if (parts[i].compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            return parts.mid(i + 1);
    throw ArchiveError(QStringLiteral("'%1' has no data folder in its path, so where the loader looks for it is not known")
                           .arg(archive_path));
}

} // namespace

const QStringList& language_folders()
{
    // Built once on the first call: each folder and code pair in table order, then "x".
    static const QStringList folders = [] {
        QStringList out;
        for (const Language& language : LANGUAGES)
            out << QLatin1String(language.folder) << QLatin1String(language.code);
        out << QStringLiteral("x");
        return out;
    }();
    return folders;
}

QString language_folder(const QString& archive_path)
{
    const QStringList rest = after_data(archive_path);
    // The size test keeps a file lying directly below "data" from passing as a language folder.
    // The result keeps the list's own letter case.
    if (rest.size() > 1 && language_folders().contains(rest.first(), Qt::CaseInsensitive))
        return rest.first();
    return QString();
}

QString relative_path(const QString& archive_path, bool keep_language)
{
    QStringList rest = after_data(archive_path);
    // "C:\ff8\Data\eng\FIELD\a.msd" gives "FIELD/a.msd", or "eng/FIELD/a.msd" when the language is
    // kept.
    if (!keep_language && !language_folder(archive_path).isEmpty())
        rest.removeFirst();
    return checked_join(rest, archive_path);
}

QString remaster_relative_path(const QString& container_folder, const QString& archive_path)
{
    QStringList parts = container_folder.isEmpty() ? QStringList() : parts_of(container_folder);
    if (!archive_path.isEmpty())
        parts += parts_of(relative_path(archive_path, false));
    // The error text names both inputs, separated by a space.
    return checked_join(parts, container_folder + QLatin1Char(' ') + archive_path);
}

const QStringList& exe_text_names()
{
    static const QStringList names{QStringLiteral("battle_scans.msd"), QStringLiteral("card_names.msd"),
                                   QStringLiteral("card_texts.msd"), QStringLiteral("draw_point.msd")};
    return names;
}

QString exe_text_relative_path(const QString& name, const QString& language_folder)
{
    const QString path = QStringLiteral("exe/") + name;
    return language_folder.isEmpty() ? path : language_folder + QLatin1Char('/') + path;
}

QString patch_folder(GameRelease release, const QString& language)
{
    // An empty name or the shared "x" has no code and falls back to "en". For example, STEAM_2013
    // with "x" gives "hext/ff8/en_nv".
    const QString code = language_code(language).isEmpty() ? QStringLiteral("en") : language_code(language);
    switch (release) {
    case GameRelease::CD_2000: return QStringLiteral("hext/ff8/") + code;
    case GameRelease::STEAM_2013: return QStringLiteral("hext/ff8/") + code + QStringLiteral("_nv");
    case GameRelease::REMASTER_2019: return QString();
    }
    return QString();
}

QString language_code(const QString& folder_or_code)
{
    QString name = folder_or_code.toLower();
    // "lang-fr" becomes "fr" before the table lookup. An unknown name such as "KOR" comes back as
    // "kor".
    if (name.startsWith(QLatin1String("lang-")))
        name = name.mid(5);
    if (name == QLatin1String("x"))
        return QString();
    for (const Language& language : LANGUAGES)
        if (name == QLatin1String(language.folder) || name == QLatin1String(language.code))
            return QLatin1String(language.code);
    return name;
}

QString default_language_folder(const QString& code)
{
    const QString wanted = language_code(code);
    for (const Language& language : LANGUAGES)
        if (wanted == QLatin1String(language.code))
            return QLatin1String(language.folder);
    // A code that is not in the table serves as its own folder name: "ko" gives "ko".
    return wanted;
}

} // namespace modfolder
