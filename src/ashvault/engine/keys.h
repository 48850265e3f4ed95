// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariantMap>

// Settings, records and notifications of the backup engine, all in the user
// defaults store. Flags are integers (non-zero: on); size thresholds are MiB,
// age thresholds days.
inline const QString kSkipTypesEnabledKey = QStringLiteral("SkipTypesEnabled");
inline const QString kSkipTypesListKey = QStringLiteral("SkipTypesList");
inline const QString kSkipLargeEnabledKey = QStringLiteral("SkipLargeEnabled");
inline const QString kSkipLargeThresholdKey = QStringLiteral("SkipLargeThreshold");
inline const QString kTrimBackupsEnabledKey = QStringLiteral("TrimBackupsEnabled");
inline const QString kTrimBackupsThresholdKey = QStringLiteral("TrimBackupsThreshold");
inline const QString kDeleteOldEnabledKey = QStringLiteral("DeleteOldEnabled");
inline const QString kDeleteOldThresholdKey = QStringLiteral("DeleteOldThreshold");
inline const QString kChangeIconDuringBackupKey = QStringLiteral("ChangeIconDuringBackup");
inline const QString kBackupsKey = QStringLiteral("Backups");         // backup names, oldest first
inline const QString kBackupDatesKey = QStringLiteral("BackupDates"); // backup name → time made
// name → identity, incomplete mark and own name of each backup, beside the two records.
inline const QString kBackupInfoKey = QStringLiteral("BackupInfo");
// Names whose removal has begun: out of the records, items not yet gone.
inline const QString kBackupsBeingDeletedKey = QStringLiteral("BackupsBeingDeleted");
// Other disks' Trashes: mount point → 1 (covered) or 0; and the removable disks offered.
inline const QString kTrashDisksKey = QStringLiteral("TrashDisks");
inline const QString kTrashDisksOfferedKey = QStringLiteral("TrashDisksOffered");
// The file system the backup folder was on when the records were made, so that an empty
// mount point standing in for an unmounted disk is never taken for it: {"FileSystem":
// type and id as statfs(2) gives them (for most kinds the id is made from the file
// system's UUID), "MountPoint": where that disk was mounted, for messages}.
inline const QString kBackupFolderDiskKey = QStringLiteral("BackupFolderDisk");
// Items put back into the Trash from their backups: Trash name → {"Backup", "Marked",
// "Identity": what was put back, as a backup's "Identity" (absent in marks of older versions)}.
inline const QString kBackupsPutBackKey = QStringLiteral("BackupsPutBack");
// The latest emptyings of a Trash that took backed-up items, oldest first, up to 20: each
// {"Date": when it was seen, "Disk": the disk's top folder as the Trash's info encodes it
// (absent: the home Trash), "Backups": the backups' names}.
inline const QString kEmptyingsKey = QStringLiteral("Emptyings");
// Seconds before the first retry of items that could not be backed up; not registered
// (0: 30 seconds). The delay doubles up to 10 minutes.
inline const QString kBackupRetrySecondsKey = QStringLiteral("BackupRetrySeconds");
inline const QString kBackupStatusKey = QStringLiteral("BackupStatus"); // 0 off, 1 on; not registered
inline const QString kFirstStartKey = QStringLiteral("FirstStart");
// Desktop notifications for items that could not be backed up, trimmed backups and backup
// switched off by a check (1, registered: shown; 0: never).
inline const QString kDesktopNotificationsEnabledKey = QStringLiteral("DesktopNotificationsEnabled");
// Set once the app has said why its window minimises instead of closing (no system tray).
inline const QString kTraylessCloseExplainedKey = QStringLiteral("TraylessCloseExplained");
// Set once a start at login without a tray to show the icon has said how to open the app.
inline const QString kBackgroundStartExplainedKey = QStringLiteral("BackgroundStartExplained");

// Notifications on the default centre, posted on the main thread.
inline const QString kBackupsChangedKey = QStringLiteral("BackupsChanged");
inline const QString kBackupStatusChangedKey = QStringLiteral("BackupStatusChanged");
// The user covered or uncovered a disk's Trash.
inline const QString kTrashDisksChangedKey = QStringLiteral("TrashDisksChanged");
// A backup that an item in the Trash was put back from was removed: the item is to be
// backed up as any other.
inline const QString kPutBackSourceRemovedKey = QStringLiteral("PutBackSourceRemoved");
// A removable disk's Trash holds items the user has not chosen to protect; userInfo
// {"MountPoint": path}. Posted once per disk.
inline const QString kTrashDiskOfferedKey = QStringLiteral("TrashDiskOffered");
// Backups deleted by trimming (userInfo "Reason": "size" for the folder's limit, "age" for
// expiry; "Count": how many; "Bytes": how much they took), once per trimming run.
inline const QString kBackupsTrimmedKey = QStringLiteral("BackupsTrimmed");
// Backed-up items left a Trash without going back where they were (userInfo "Date", "Disk",
// "Count", "Bytes": as the newest of "Emptyings" says), once per pass and Trash.
inline const QString kTrashEmptiedKey = QStringLiteral("TrashEmptied");

constexpr qint64 kBytesPerMebibyte = 1048576;
constexpr qint64 kSecondsPerDay = 86400;

// The engine's registered defaults, in one map.
QVariantMap engineDefaults();
// Registers them as the store's registration domain, before anything reads them.
void registerEngineDefaults();
