// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filecontents.h" // the contents operations belong to the same vocabulary

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

#include <sys/types.h>

// Questions about items in the file system, asked of a path or a file URL. They
// never throw and never log; a question that cannot be answered gets a neutral
// answer (false, 0, an invalid date, nullopt, a null text or an empty URL). A URL
// that is not a file URL gets the neutral answer without any file-system work.
//
// A path is absolute or begins with "~", which every operation here reads as its
// expansion (see expanded). Kind, size, date and listing queries look at the item
// itself: a symbolic link is a link, never its target; only fileExists follows it.
// Nothing here opens a file it only measures or lists.
//
// Names are converted with QFile::encodeName/decodeName; byte-exact work on names
// that are not valid in the locale's encoding belongs to fileoperations.h.

// ---- Path forms

// A leading "~" or "~user" replaced by that user's home folder ("~" alone is $HOME);
// an unknown user or any other path is returned unchanged.
QString expanded(const QString &path);
// The file URL of the (expanded) path.
QUrl fileURL(const QString &path);
// The URL parsed strictly from the text; an empty URL when it is not a valid URL.
QUrl URL(const QString &string);
// The components appended one after another as path components, so {"/", "usr", "x"}
// gives "/usr/x": no separator is doubled and no trailing one kept. {} gives "".
QString path(const QStringList &components);
// The URL with one path component appended (the component is taken literally:
// "#" or "?" in it are part of the name).
QUrl add(const QUrl &url, const QString &component);
// The named resource (name with its extension) in the application's resources
// folder; null / empty when there is none.
QString resourcePath(const QString &name);
QUrl resourceURL(const QString &name);

// ---- Existence and kind

// Something exists at the path, following a final symbolic link (a dangling link: false).
bool fileExists(const QString &path);
bool fileExists(const QUrl &url);
// The item itself is a folder (a link to a folder is not).
bool fileIsDirectory(const QString &path);
bool fileIsDirectory(const QUrl &url);
// The item itself is a regular file (a link to one is not).
bool fileIsRegularFile(const QString &path);
bool fileIsRegularFile(const QUrl &url);
// Folders presented as one document: none on Linux.
bool fileIsBundle(const QString &path);
bool fileIsBundle(const QUrl &url);
// The item itself is a symbolic link (dangling or not).
bool fileIsSymlink(const QString &path);
bool fileIsSymlink(const QUrl &url);
// Aliases here are symbolic links.
bool fileIsAlias(const QString &path);
bool fileIsAlias(const QUrl &url);
// The system-restricted file flag: none on Linux.
bool fileIsRestricted(const QString &path);
bool fileIsRestricted(const QUrl &url);
// The path (one trailing "/" dropped) differs from its resolution by
// stringByResolvingSymlinksInPath: a link on the way, but also "~", "." or ".."
// components and doubled separators.
bool fileHasSymlinkInPath(const QString &path);

// ---- Resolution

// The item an alias (here: a symbolic link, followed to the end) leads to, as a
// canonical path; null / empty when the item is no alias or its target is missing.
QString fileAliasTarget(const QString &path);
QUrl fileAliasTarget(const QUrl &url);
// An absolute path with "~" expanded, "." and ".." removed and every symbolic link
// on the way resolved; components that do not exist are kept as written. A leading
// "/private" is dropped when the path without it exists. A relative path is returned
// expanded but otherwise unchanged, and the unchanged path when links loop.
QString stringByResolvingSymlinksInPath(const QString &path);
// The resolution above; a result under "/etc/", "/tmp/" or "/var/" is given the
// prefix "/private" (so "/tmp/x" becomes "/private/tmp/x", while "/tmp" stays).
// On Linux nothing lives under "/private": the result is for comparison and
// display, not for opening.
QString stringByResolvingSymlinksInPathFixed(const QString &path);

// ---- Sizes and dates (logical sizes in bytes: the data's length, not the space allocated)

// The item's own size as lstat reports it, whatever its kind (a folder's too).
quint64 fileSize(const QString &path);
// The item's own size; 0 for a folder.
quint64 fileSize(const QUrl &url);
// The sum of the sizes of every entry below the folder that is not a folder (files,
// links at their own size, FIFOs, …), hidden ones included, links never followed.
// Entries that cannot be read are skipped and the walk goes on. 0 for anything that
// is not a folder itself (a link to a folder included).
quint64 directorySize(const QString &path);
quint64 directorySize(const QUrl &url);
// directorySize for a folder, fileSize for anything else (a link: the link's size).
qint64 fileOrDirectorySize(const QString &path);
qint64 fileOrDirectorySize(const QUrl &url);
// The item's birth time where the file system records it; invalid otherwise.
QDateTime fileCreationDate(const QString &path);
QDateTime fileCreationDate(const QUrl &url);
// The item's content-modification date; invalid when it cannot be read.
QDateTime fileModificationDate(const QString &path);
QDateTime fileModificationDate(const QUrl &url);

// ---- Listings
// Entries come in the order the file system delivers them (callers sort where they
// need an order); "." and ".." never appear; hidden entries do. A listing of
// anything that is not a readable folder (a link to a folder included) is nullopt.

// The names of the folder's direct entries.
std::optional<QStringList> directoryContents(const QString &path);
// The entries as absolute file URLs.
std::optional<QList<QUrl>> directoryContents(const QUrl &url);
// The entries as the receiver joined with each name.
std::optional<QStringList> directoryContentsAbsolute(const QString &path);
// Every entry at any depth as a path relative to the folder ("s" for a subfolder,
// "s/f" for a file in it), each folder before its contents. Links are listed, never
// followed; a subfolder that cannot be read is listed without its contents.
std::optional<QStringList> directoryContentsRecursive(const QString &path);
std::optional<QStringList> directoryContentsRecursiveAbsolute(const QString &path);
// The same entries as file URLs; empty for anything that is not a readable folder.
QList<QUrl> directoryContentsRecursive(const QUrl &url);

// ---- Folders

// Creates the folder and any missing parents (mode 0777 less the umask; the folder itself,
// when made here, `mode` less the umask). On failure *error (if given) receives the
// system's description of the first error.
bool createDirectory(const QString &path, QString *error = nullptr, mode_t mode = 0777);

// ---- Tree summary

// One metadata walk over an item and, for a folder, everything below it, never
// following links. Entries that cannot be read are counted and skipped.
struct TreeSummary
{
    quint64 entries = 0; // every item seen, the top one included
    quint64 bytes = 0;   // logical sizes of every entry that is not a folder
    qint64 latestModificationNs = 0;
    qint64 latestChangeNs = 0;
    quint64 unreadable = 0;
    bool exists = false;

    bool operator==(const TreeSummary &) const = default;
};
TreeSummary summarizeTree(const QByteArray &path);

// How many folders of one walk down a tree (a size, a copy, a removal) keep their
// descriptors open at once; deeper ones are opened again through ".." on the way back.
// 32, fewer under a low descriptor limit (`ulimit -n 64`), so that a deep tree still
// fits beside everything else the process holds open.
size_t openFolderWindow();

// Test seam: when set, the tree walk calls it with each entry's path just before
// the entry is examined (not for the top item). Set it only while no walk runs.
using TreeWalkTestHook = void (*)(const QByteArray &entryPath);
void setTreeWalkTestHook(TreeWalkTestHook hook);
