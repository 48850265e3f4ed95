// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "keys.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

// The engine's settings, each once: its key (keys.h), its type and its registered
// default. Code reads and writes them only through these accessors; a setting without
// a registered default reads as off, 0 or empty until it is written.
//
// The settings file is outside input (another tool or a hand may edit it): a stored value
// of the wrong type or out of range reads as the registered default, with one warning
// per such value, never as 0, off or empty.

// On or off: a boolean, or an integer (an integral real counts as one; non-zero: on).
struct FlagSetting final
{
    const QString &key;
    std::optional<bool> registered;

    bool isOn() const;
    void set(bool on) const;
};

// A count (MiB, days, seconds): an integer, or an integral real, of at least `minimum`.
// Larger than the 64-bit range reads as its largest value.
struct CountSetting final
{
    const QString &key;
    std::optional<qint64> registered;
    qint64 minimum = 0;

    qint64 value() const;
    void set(qint64 value) const;
};

// A text. A list of texts (as another tool may store it) stands for its elements
// separated by spaces, when each is a word: not empty and without white space.
struct TextSetting final
{
    const QString &key;
    std::optional<QString> registered;

    QString value() const;
    // The words of the list: a stored text split at every single white-space character
    // (so doubled blanks and blanks at either end make an empty word); a stored list, its
    // elements.
    QStringList words() const;
    void set(const QString &value) const;
};

namespace Settings {
inline const FlagSetting skipTypes{kSkipTypesEnabledKey, true};
// Large files that are seldom worth a second copy: videos and disk images.
inline const TextSetting skipTypesList{kSkipTypesListKey, QStringLiteral("iso img mkv mov mp4")};
inline const FlagSetting skipLarge{kSkipLargeEnabledKey, true};
inline const CountSetting skipLargeThreshold{kSkipLargeThresholdKey, 1000}; // MiB
inline const FlagSetting trimBackups{kTrimBackupsEnabledKey, true};
inline const CountSetting trimBackupsThreshold{kTrimBackupsThresholdKey, 3000, 1}; // MiB; 0 would trim all
inline const FlagSetting deleteOld{kDeleteOldEnabledKey, true};
inline const CountSetting deleteOldThreshold{kDeleteOldThresholdKey, 30, 1}; // days; 0 would expire all
inline const FlagSetting changeIconDuringBackup{kChangeIconDuringBackupKey, true};
inline const FlagSetting desktopNotifications{kDesktopNotificationsEnabledKey, true};
inline const FlagSetting backupStatus{kBackupStatusKey, std::nullopt}; // off until switched on
inline const FlagSetting firstStart{kFirstStartKey, std::nullopt};     // set once started
inline const FlagSetting traylessCloseExplained{kTraylessCloseExplainedKey, std::nullopt};
inline const FlagSetting backgroundStartExplained{kBackgroundStartExplainedKey, std::nullopt};
inline const CountSetting backupRetrySeconds{kBackupRetrySecondsKey, std::nullopt}; // 0: the engine's own

inline const std::array<const FlagSetting *, 10> flags{&skipTypes,
                                                       &skipLarge,
                                                       &trimBackups,
                                                       &deleteOld,
                                                       &changeIconDuringBackup,
                                                       &desktopNotifications,
                                                       &backupStatus,
                                                       &firstStart,
                                                       &traylessCloseExplained,
                                                       &backgroundStartExplained};
inline const std::array<const CountSetting *, 4> counts{&skipLargeThreshold, &trimBackupsThreshold, &deleteOldThreshold,
                                                        &backupRetrySeconds};
inline const std::array<const TextSetting *, 1> texts{&skipTypesList};
} // namespace Settings
