/*
 * Builds the map of engine defaults and registers it with the user defaults store, where a default
 * shows only until a value is written for its key.
 */
#include "keys.h"

#include <platform/userdefaults.h>

QVariantMap engineDefaults()
{
    // Keep these equal to the defaults in settings.h, which CountSetting::value falls back on.
    return {
        {kSkipTypesEnabledKey, qint64(1)},       {kSkipTypesListKey, QStringLiteral("app mov mp4 mkv")},
        {kSkipLargeEnabledKey, qint64(1)},       {kSkipLargeThresholdKey, qint64(1000)},
        {kTrimBackupsEnabledKey, qint64(1)},     {kTrimBackupsThresholdKey, qint64(3000)},
        {kDeleteOldEnabledKey, qint64(1)},       {kDeleteOldThresholdKey, qint64(30)},
        {kChangeIconDuringBackupKey, qint64(1)}, {kBackupsKey, QVariantList()},
        {kBackupDatesKey, QVariantMap()},        {kDesktopNotificationsEnabledKey, qint64(1)},
    };
}

void registerEngineDefaults()
{
    UserDefaults::standardUserDefaults()->registerDefaults(engineDefaults());
}
