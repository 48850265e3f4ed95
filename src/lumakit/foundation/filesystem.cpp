#include "filesystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fts.h>

#include <algorithm>
#include <sys/stat.h>

namespace {
QByteArray encoded(const QString &path) { return QFile::encodeName(path); }
QString localPath(const QUrl &url) { return url.isLocalFile() ? url.toLocalFile() : QString(); }

bool lstatPath(const QString &path, struct stat *st)
{
    return !path.isEmpty() && lstat(encoded(path).constData(), st) == 0;
}
} // namespace

bool fileExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && stat(encoded(path).constData(), &st) == 0;
}
bool fileExists(const QUrl &url) { return fileExists(localPath(url)); }

bool fileIsDirectory(const QString &path)
{
    struct stat st;
    return lstatPath(path, &st) && S_ISDIR(st.st_mode);
}
bool fileIsDirectory(const QUrl &url) { return fileIsDirectory(localPath(url)); }

bool fileIsSymlink(const QString &path)
{
    struct stat st;
    return lstatPath(path, &st) && S_ISLNK(st.st_mode);
}
bool fileIsSymlink(const QUrl &url) { return fileIsSymlink(localPath(url)); }

bool fileIsAlias(const QString &path) { return fileIsSymlink(path); }
bool fileIsAlias(const QUrl &url) { return fileIsSymlink(url); }

std::optional<QStringList> directoryContents(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    DIR *dir = opendir(encoded(path).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names << QFile::decodeName(name);
    }
    closedir(dir);
    return names;
}

std::optional<QList<QUrl>> directoryContents(const QUrl &url)
{
    const QString path = localPath(url);
    const std::optional<QStringList> names = directoryContents(path);
    if (!names)
        return std::nullopt;
    QString base = path;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QList<QUrl> urls;
    urls.reserve(names->size());
    for (const QString &name : *names)
        urls << QUrl::fromLocalFile(base + name);
    return urls;
}

QDateTime fileModificationDate(const QString &path)
{
    struct stat st;
    if (!lstatPath(path, &st))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}
QDateTime fileModificationDate(const QUrl &url) { return fileModificationDate(localPath(url)); }

bool createDirectory(const QString &path, QString *error)
{
    const QByteArray bytes = encoded(path);
    if (bytes.isEmpty()) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(ENOENT));
        return false;
    }
    // Walk down from the root, making each missing component.
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? bytes : bytes.left(slash);
        if (!prefix.isEmpty() && mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST) {
            if (error)
                *error = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        if (slash < 0)
            break;
    }
    struct stat st;
    if (stat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(ENOTDIR));
        return false;
    }
    return true;
}

TreeSummary summarizeTree(const QByteArray &path)
{
    TreeSummary summary;
    if (path.isEmpty())
        return summary;
    char *paths[] = {const_cast<char *>(path.constData()), nullptr};
    // fts walks iteratively (no recursion limit) and, with FTS_PHYSICAL, never follows links.
    FTS *fts = fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!fts)
        return summary;
    while (FTSENT *entry = fts_read(fts)) {
        switch (entry->fts_info) {
        case FTS_DP: // a folder on the way out: already counted on the way in
            continue;
        case FTS_DNR:
        case FTS_ERR:
        case FTS_NS:
            ++summary.unreadable;
            continue;
        default:
            break;
        }
        const struct stat *st = entry->fts_statp;
        summary.exists = true;
        ++summary.entries;
        if (!S_ISDIR(st->st_mode))
            summary.bytes += quint64(st->st_size);
        summary.latestModificationNs = std::max<qint64>(summary.latestModificationNs,
                                                        qint64(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec);
        summary.latestChangeNs = std::max<qint64>(summary.latestChangeNs,
                                                  qint64(st->st_ctim.tv_sec) * 1000000000 + st->st_ctim.tv_nsec);
    }
    fts_close(fts);
    return summary;
}

qint64 fileOrDirectorySize(const QString &path) { return qint64(summarizeTree(encoded(path)).bytes); }
qint64 fileOrDirectorySize(const QUrl &url) { return fileOrDirectorySize(localPath(url)); }
