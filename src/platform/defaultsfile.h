// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "userdefaults.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The user defaults store's file: read, recovered from its previous copy when it cannot
// be, and written so that a crash at any point leaves the old file or the new one.
namespace DefaultsFile {

// The last good file beside the file.
inline constexpr char kPreviousSuffix[] = ".previous";

// An open descriptor, closed when it goes.
struct FileDescriptorGuard
{
    int fd = -1;
    FileDescriptorGuard() = default;
    FileDescriptorGuard(const FileDescriptorGuard &) = delete;
    FileDescriptorGuard &operator=(const FileDescriptorGuard &) = delete;
    ~FileDescriptorGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// What tells one version of a file from another without reading it.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = -1;
    bool valid = false;

    static FileIdentity of(const struct stat &st)
    {
        return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, true};
    }
    bool operator==(const FileIdentity &) const = default;
};

// A part of the file to write: bytes, or a range of the file being replaced.
struct Piece
{
    QByteArray bytes;
    qint64 offset = -1; // ≥ 0: the range [offset, offset + length) of the old file
    qint64 length = 0;

    qint64 size() const { return offset >= 0 ? length : bytes.size(); }
};

// What loadDomain found.
struct LoadedDomain
{
    QVariantMap domain;
    UserDefaults::Recovery recovery = UserDefaults::Recovery::None;
    FileIdentity identity; // the good file now at the path, if any
    bool rewrite = false;  // the domain is not in the file yet
};

// Temporary file, fsync, rename over the file, fsync of the folder: a reader (or the
// next start after a crash) sees the old file or the new one, never a mixture. The new
// file is copied as the previous copy first. `oldFile`: the file being replaced, which
// the pieces' ranges refer to (-1: none).
bool writeFileAtomically(const QString &path, const QList<Piece> &pieces, int oldFile, FileIdentity *written,
                         QString *error, QString *warning);

// The application domain as the file holds it; empty when there is no file. A file
// that cannot be read is moved aside and the previous copy stands in for it. What
// went wrong goes to *log, for the caller to report.
LoadedDomain loadDomain(const QString &path, QStringList *log);

// Reading or writing a large file leaves megabytes of freed buffers that the allocator
// would keep for the life of the process; they go back to the system.
void releaseFreedMemory(qint64 fileSize);

// UserDefaults::setBeforeReplaceHookForTesting.
void setBeforeReplaceHook(UserDefaults::ReplaceHook hook);

} // namespace DefaultsFile
