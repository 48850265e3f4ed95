// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "standardfolders.h"

#include <QDir>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StandardFolders {
namespace {
// Works out where the user's config, data, state, cache, documents, desktop and trash folders are,
// from the environment first and from defaults under home() second. The trash paths all hang off
// dataHome(), so XDG_DATA_HOME moves them too, and ensureTrashFolders() is the one function here
// that creates anything. A relative XDG value is passed over like an empty one:
// XDG_CACHE_HOME=cache still gives ~/.cache.
QString xdgOr(const char *variable, const QString &fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return home() + QLatin1Char('/') + fallbackUnderHome;
}

QString userDirOr(QStandardPaths::StandardLocation location, const QString &fallback)
{
    const QString dir = QStandardPaths::writableLocation(location);
    return dir.isEmpty() ? home() + QLatin1Char('/') + fallback : dir;
}

bool makeFolder(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (mkdir(bytes.constData(), 0700) == 0)
        return true;
    struct stat st;
    // errno is tested first, while it still holds mkdir's error. stat() follows links, so a link
    // to a folder counts as one.
    return errno == EEXIST && stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

QString homeFromUserDatabase()
{
    // getpwuid() answers null when the user has no entry or the lookup fails; the root folder then
    // stands in, so the result is never empty for want of an entry.
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return QStringLiteral("/");
}

QString home()
{
    const QString value = qEnvironmentVariable("HOME");
    return value.isEmpty() ? homeFromUserDatabase() : QDir::cleanPath(value);
}

QString configHome() { return xdgOr("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString dataHome() { return xdgOr("XDG_DATA_HOME", QStringLiteral(".local/share")); }
QString stateHome() { return xdgOr("XDG_STATE_HOME", QStringLiteral(".local/state")); }
QString cacheHome() { return xdgOr("XDG_CACHE_HOME", QStringLiteral(".cache")); }
QString documents() { return userDirOr(QStandardPaths::DocumentsLocation, QStringLiteral("Documents")); }
QString desktop() { return userDirOr(QStandardPaths::DesktopLocation, QStringLiteral("Desktop")); }

QString trashFolder() { return dataHome() + QStringLiteral("/Trash"); }
QString trashFilesFolder() { return trashFolder() + QStringLiteral("/files"); }
QString trashInfoFolder() { return trashFolder() + QStringLiteral("/info"); }

bool ensureTrashFolders()
{
    // makeFolder() makes a single level, so the data folder has to be there first.
    QDir().mkpath(dataHome());
    return makeFolder(trashFolder()) && makeFolder(trashFilesFolder()) && makeFolder(trashInfoFolder());
}

QString expandTilde(const QString &path)
{
    if (path == QLatin1String("~"))
        return home();
    // mid(1) keeps the slash: "~/a" becomes home() + "/a". "~name/a" is left unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return home() + path.mid(1);
    return path;
}
} // namespace StandardFolders
