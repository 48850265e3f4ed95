#pragma once

#include "keys.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

// The engine's settings, each once: its key (keys.h), its type and its registered
// default. Code reads and writes them only through these accessors; a setting without
// a registered default reads as off, 0 or empty until it is written.
struct FlagSetting final
{
    const QString &key;
    std::optional<bool> registered;

    bool isOn() const;
    void set(bool on) const;
};

// A count (MiB, days, seconds). A stored value that is negative or no number reads as the
// registered default, with one warning per such value.
struct CountSetting final
{
    const QString &key;
    std::optional<qint64> registered;

    qint64 value() const;
    void set(qint64 value) const;
};

struct TextSetting final
{
    const QString &key;
    std::optional<QString> registered;

    QString value() const;
    void set(const QString &value) const;
};

namespace Settings {
inline const FlagSetting skipTypes{kSkipTypesEnabledKey, true};
inline const TextSetting skipTypesList{kSkipTypesListKey, QStringLiteral("app mov mp4 mkv")};
inline const FlagSetting skipLarge{kSkipLargeEnabledKey, true};
inline const CountSetting skipLargeThreshold{kSkipLargeThresholdKey, 1000};          // MiB
inline const FlagSetting trimBackups{kTrimBackupsEnabledKey, true};
inline const CountSetting trimBackupsThreshold{kTrimBackupsThresholdKey, 3000};      // MiB
inline const FlagSetting deleteOld{kDeleteOldEnabledKey, true};
inline const CountSetting deleteOldThreshold{kDeleteOldThresholdKey, 30};            // days
inline const FlagSetting changeIconDuringBackup{kChangeIconDuringBackupKey, true};
inline const FlagSetting desktopNotifications{kDesktopNotificationsEnabledKey, true};
inline const FlagSetting backupStatus{kBackupStatusKey, std::nullopt};             // off until switched on
inline const FlagSetting firstStart{kFirstStartKey, std::nullopt};                 // set once started
inline const FlagSetting traylessCloseExplained{kTraylessCloseExplainedKey, std::nullopt};
inline const CountSetting backupRetrySeconds{kBackupRetrySecondsKey, std::nullopt}; // 0: the engine's own

inline const std::array<const FlagSetting *, 9> flags{&skipTypes, &skipLarge, &trimBackups, &deleteOld,
                                                      &changeIconDuringBackup, &desktopNotifications,
                                                      &backupStatus, &firstStart, &traylessCloseExplained};
inline const std::array<const CountSetting *, 4> counts{&skipLargeThreshold, &trimBackupsThreshold,
                                                        &deleteOldThreshold, &backupRetrySeconds};
inline const std::array<const TextSetting *, 1> texts{&skipTypesList};
} // namespace Settings
