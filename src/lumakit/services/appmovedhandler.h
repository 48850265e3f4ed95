// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariantList>

// Notices when the application's install tree (or any folder above it) is moved or
// renamed while it runs, tells the user, and starts the application again from the new
// place, ending this process. The tree is held open (an O_PATH descriptor), so its new
// path can be asked of the descriptor whatever happened above it.
class KTAppMovedHandler final
{
public:
    // Once, on the main thread, after launch; later calls do nothing. Moves are
    // gathered for three seconds from the first one.
    static void startMoveObservation();

    // The descriptor on the tree, -1 before the observation starts.
    static int bundleFileDescriptor();

    // What the observation delivers: {"path", "flags"} maps with the directory
    // observer's flag values. Only an event whose flags are exactly "root changed" is a
    // move; the first one offers the restart, the rest of the batch is moot.
    static void moveCallback(const QVariantList &events);

    // Shows the alert, starts the application of the tree at bundlePath again once this
    // process has ended (through the launch helper, since a second instance would only
    // hand itself over to this one), says so when that cannot start, and quits.
    static void restartFrom(const QString &bundlePath);
};

// Posted on the workspace centre when a volume is renamed, with the old and new mount
// points as URLs under these keys. Linux has no source for it, so it never comes from
// the system.
inline const QString NSWorkspaceDidRenameVolumeNotification = QStringLiteral("NSWorkspaceDidRenameVolumeNotification");
inline const QString NSWorkspaceVolumeOldURLKey = QStringLiteral("NSWorkspaceVolumeOldURLKey");
inline const QString NSWorkspaceVolumeURLKey = QStringLiteral("NSWorkspaceVolumeURLKey");

// Restarts the application when the volume holding its tree is renamed. One per
// process, made and registered by the first startMoveObservation.
class KTAppVolumeRenamedObserver final
{
public:
    explicit KTAppVolumeRenamedObserver(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    void watch(const QVariantMap &userInfo);

    static KTAppVolumeRenamedObserver *shared();

private:
    QString m_path;
};
