// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

// Observation of a folder tree through inotify. Changes anywhere below the folder are
// gathered for `latency` seconds from the first change of a batch and delivered as
// one ordered list of {"path": QString, "flags": quint32} maps, on the thread that
// started the observation (it needs a running event loop). It keeps working when the
// folder does not exist yet, or is removed and made again.
//
// The flags use the event-stream bit values:
//   0x00000001 must scan subfolders (events were lost)   0x00000020 root changed
//   0x00000100 created     0x00000200 removed     0x00000400 metadata changed
//   0x00000800 renamed     0x00001000 modified    0x00010000 is file
//   0x00020000 is folder   0x00040000 is symbolic link
namespace DirectoryObserverFlags {
enum : quint32 {
    MustScanSubDirs = 0x00000001,
    RootChanged = 0x00000020,
    ItemCreated = 0x00000100,
    ItemRemoved = 0x00000200,
    ItemInodeMetaMod = 0x00000400,
    ItemRenamed = 0x00000800,
    ItemModified = 0x00001000,
    ItemIsFile = 0x00010000,
    ItemIsDir = 0x00020000,
    ItemIsSymlink = 0x00040000,
};
}

class DirectoryObservation;
using DirectoryObservationToken = std::shared_ptr<DirectoryObservation>;
using DirectoryObserverHandler = std::function<void(const QVariantList &events)>;

// How deep an observation reaches. A whole tree takes one inotify watch per folder in
// it (a limit the user's session shares) and lists every folder that arrives; the top
// level takes one watch whatever the folder holds, and sees its entries arrive, leave,
// be renamed or changed, but nothing inside the folders among them.
enum class ObservationDepth { WholeTree, TopLevel };

// Starts observing `path` ("~" expanded). With fileLevelEvents false, events are
// still listed per path, but a batch may be reduced to the folders that changed.
// The observation lasts while a copy of the token does (dropping the last one stops
// it); while it lasts it is also remembered for the path, for stopObserving(path).
DirectoryObservationToken startObserving(const QString &path, DirectoryObserverHandler handler, bool fileLevelEvents,
                                         double latencySeconds = 2.0,
                                         ObservationDepth depth = ObservationDepth::WholeTree);
// Stops the observation remembered for `path`, else the given token; nothing without either.
void stopObserving(const QString &path, const DirectoryObservationToken &token = {});
