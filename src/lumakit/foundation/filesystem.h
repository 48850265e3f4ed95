#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Questions about items in the file system. They never throw and never open the
// items they describe; a question that cannot be answered gets a neutral answer.

// Something exists at the path, following a final symbolic link (a dangling link: false).
bool fileExists(const QString &path);
bool fileExists(const QUrl &url);
// The item itself is a folder (a link to a folder is not).
bool fileIsDirectory(const QString &path);
bool fileIsDirectory(const QUrl &url);
// The item itself is a symbolic link (dangling or not).
bool fileIsSymlink(const QString &path);
bool fileIsSymlink(const QUrl &url);
// Aliases here are symbolic links.
bool fileIsAlias(const QString &path);
bool fileIsAlias(const QUrl &url);

// The names of a folder's direct entries in listing order, hidden ones included;
// nullopt when the folder cannot be read.
std::optional<QStringList> directoryContents(const QString &path);
// The entries as absolute file URLs.
std::optional<QList<QUrl>> directoryContents(const QUrl &url);

// The item's content-modification date; invalid when it cannot be read.
QDateTime fileModificationDate(const QString &path);
QDateTime fileModificationDate(const QUrl &url);

// Creates the folder and any missing parents (mode 0777 less the umask). On failure
// *error (if given) receives the system's description of the first error.
bool createDirectory(const QString &path, QString *error = nullptr);

// One metadata walk over an item and, for a folder, everything below it, never
// following links. Entries that cannot be read are counted and skipped.
struct TreeSummary
{
    quint64 entries = 0;        // every item seen, the top one included
    quint64 bytes = 0;          // logical sizes of every entry that is not a folder
    qint64 latestModificationNs = 0;
    qint64 latestChangeNs = 0;
    quint64 unreadable = 0;
    bool exists = false;

    bool operator==(const TreeSummary &) const = default;
};
TreeSummary summarizeTree(const QByteArray &path);

// The logical size of a file, or the sum over the files inside a folder; 0 when unreadable.
qint64 fileOrDirectorySize(const QString &path);
qint64 fileOrDirectorySize(const QUrl &url);
