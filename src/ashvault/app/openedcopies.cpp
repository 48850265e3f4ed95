// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "openedcopies.h"

#include "shownnames.h"

#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/makestring.h>
#include <platform/standardfolders.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <ftw.h>
#include <sys/stat.h>

namespace {
// Read-only copies made for opening are removed after this long.
constexpr qint64 kOpenedCopyLifetimeSeconds = 24 * 3600;

// Takes the write permission away from everything in a tree, links left alone.
void makeReadOnly(const QByteArray &path)
{
    ::nftw(
        path.constData(),
        [](const char *entry, const struct stat *st, int type, struct FTW *) {
            if (type != FTW_SL && type != FTW_SLN)
                ::chmod(entry, st->st_mode & 07555);
            return 0;
        },
        32, FTW_PHYS | FTW_DEPTH);
}

// Removes read-only copies from earlier openings once the applications had their time.
void removeOldOpenedCopies(const QString &base)
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-kOpenedCopyLifetimeSeconds);
    QDirIterator entries(base, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileInfo().lastModified() < limit)
            removeItem(QFile::encodeName(entries.filePath()));
    }
}
} // namespace

QString OpenedCopies::folder() { return StandardFolders::cacheHome() + QStringLiteral("/ashvault/opened"); }

OpenedCopies::Made OpenedCopies::make(const QByteArray &backupFolder, const QStringList &names)
{
    const QString base = folder();
    // Private to the user, as the backups are.
    QDir().mkpath(base);
    ::chmod(QFile::encodeName(base).constData(), 0700);
    removeOldOpenedCopies(base);
    Made made;
    for (const QString &name : names) {
        const std::optional<QByteArray> source = BackupRecords::itemPath(backupFolder, name);
        QTemporaryDir copies(base + QStringLiteral("/XXXXXX"));
        copies.setAutoRemove(false);
        QString reason;
        if (!source) {
            reason = QCoreApplication::translate("OpenedCopies", "the backup's record is not a valid file name");
        } else if (!copies.isValid()) {
            reason = copies.errorString();
        } else {
            // The copy is named as the table shows it, so its path survives the way
            // through text to the application (any byte that is no text shows as U+FFFD).
            const QByteArray itemName = displayName(nameFromBytes(Restoration::restoredName(name))).toUtf8();
            const CopyResult copy = copyItem(*source, QFile::encodeName(copies.path()), itemName);
            if (copy.ok) {
                const QByteArray path = joinedPath(QFile::encodeName(copies.path()), itemName);
                makeReadOnly(path);
                made.paths << QFile::decodeName(path);
                continue;
            }
            reason = copy.reason.shown();
            removeItem(QFile::encodeName(copies.path()));
        }
        made.failures << makeString(QStringLiteral("%@: %@"), shownName(name), reason);
    }
    return made;
}
