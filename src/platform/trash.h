// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reason.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

// The freedesktop Trash beyond its location: the info file kept for each trashed item
// ("TRASH/info/NAME.trashinfo": where the item was and when it was deleted), putting an
// item back into a trash the way a desktop trashes it, and the trash folders of a disk
// other than the home one.
//
// Names and paths are bytes, as the file system has them; mapping them to record text
// is the caller's business. Info files are outside input: whatever is wrong with one
// (a link, not a regular file, too large, not the expected group, a relative or ".."
// path where none is allowed, bad escapes, a bad or missing date) is logged once and
// gives no result.
namespace Trash {

// Info files larger than this are refused unread.
inline constexpr qint64 kMaxInfoFileSize = 64 * 1024;

struct Info
{
    // Where the item was: an absolute path without "." or ".." components.
    QByteArray originalPath;
    // When it was trashed, in local time, to the second.
    QDateTime deletionDate;
};

// The info file's contents, read as belonging to a trash on the disk whose top
// folder is `topDir` (empty: the home trash, where only absolute paths are valid; on
// another disk a relative path is taken from its top folder). nullopt with *problem
// set when the contents are not a valid info file.
std::optional<Info> parseInfo(const QByteArray &contents, const QByteArray &topDir, QString *problem);

// The path as an info file of the trash of `topDir` may name an item: absolute (or, on
// another disk, relative to its top folder), no "." or ".." component, repeated
// slashes folded. nullopt with *problem set otherwise.
std::optional<QByteArray> checkedPath(const QByteArray &path, const QByteArray &topDir, QString *problem);

// Reads TRASH/info/NAME.trashinfo for the item NAME of the trash folder `trash`;
// nullopt, after one log line, when there is no valid one.
std::optional<Info> readInfo(const QByteArray &trash, const QByteArray &itemName, const QByteArray &topDir = {});

// The Path value as an info file holds it: every byte but the unreserved characters
// of a URI and "/" escaped as %XX. decodePath is its reverse, and refuses what no
// path can be (a bad escape, a NUL, a control character).
QByteArray encodePath(const QByteArray &path);
std::optional<QByteArray> decodePath(const QByteArray &value);

// The info file's text for an item from `originalPath` (as it stands in the trash
// of `topDir`, empty for the home trash: a path below a disk's top folder is written
// relative to it) deleted at `deletionDate`.
QByteArray infoText(const QByteArray &originalPath, const QDateTime &deletionDate, const QByteArray &topDir = {});

// Puts something at `name` in the folder `filesFd` (`target` is that path, for
// messages), where nothing is yet, without replacing anything; false with *error set
// when it could not.
using Placer = std::function<bool(int filesFd, const QByteArray &name, const QByteArray &target, QString *error)>;

struct PutResult
{
    QByteArray name; // the item's name in the trash, empty on failure
    Reason error;
};

// Puts an item into the trash folder `trash` (made with files/ and info/ when
// missing): a name free in both files/ and info/ is taken by creating its info file
// exclusively, with the original path and deletion date, and only then does `place`
// put the item at files/NAME; when that fails the info file goes again. The name is
// the original's last component, numbered (".2", ".3", … before the extension) when
// taken.
PutResult putIntoTrash(const QByteArray &trash, const QByteArray &originalPath, const QDateTime &deletionDate,
                       const Placer &place, const QByteArray &topDir = {});
// The same into the trash folder open at `trashFd` (`trash` is its path, for messages):
// nothing is resolved by path, so a folder found beneath a disk's top stays the one used.
// Its "files" and "info" must be fit for use (trashContentsAreUsable). The info file is
// synced before the item is placed, unless `syncInfo` is false: a caller that places
// the item under a name of its own and syncs the disk before naming it (a batch).
// `claiming`, when given, hears each name (and the "files" folder) before its info file is
// made: a caller notes it there, so that the clean-up after a crash finds an info file left
// without its item.
using Claimer = std::function<void(int filesFd, const QByteArray &name)>;
PutResult putIntoTrash(int trashFd, const QByteArray &trash, const QByteArray &originalPath,
                       const QDateTime &deletionDate, const Placer &place, const QByteArray &topDir = {},
                       bool syncInfo = true, const Claimer &claiming = {});
// A placer that moves `item` (same file system) without replacing anything.
Placer moveItem(const QByteArray &item);

// Whether the "files" and "info" folders of the trash folder `trash` may be used by the
// user `uid`: each, where it exists, a real folder (not a link) of the user's on the
// same disk as `trash`. Otherwise the whole trash is ignored, with one log line: what
// a link leads to is not what was trashed. The home trash is held to it too.
bool trashContentsAreUsable(const QByteArray &trash, uid_t uid);

// The trash folders of the disk whose top folder is `topDir` for the user `uid`, the
// ones that exist and may be used: "topDir/.Trash/UID" when "topDir/.Trash" is a real
// folder (not a link) with the sticky bit, and "topDir/.Trash-UID"; each must be a
// real folder owned by the user, with usable contents (trashContentsAreUsable). An
// invalid "topDir/.Trash" is ignored with one log line; so is a trash folder owned by
// someone else or replaced by a link, or whose "files" or "info" is.
QList<QByteArray> trashFoldersOfTopDir(const QByteArray &topDir, uid_t uid);

// The trash folder on that disk to put items into: the shared one's folder of the
// user when the shared one is valid, else "topDir/.Trash-UID"; made (mode 0700) when
// missing. nullopt with *error set when neither can be used.
std::optional<QByteArray> trashFolderForWriting(const QByteArray &topDir, uid_t uid, Reason *error);

} // namespace Trash
