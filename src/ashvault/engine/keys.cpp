// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "keys.h"

#include "settings.h"

#include <platform/userdefaults.h>

QVariantMap engineDefaults()
{
    // The records start empty; every setting with a registered default adds it.
    QVariantMap defaults{{kBackupsKey, QVariantList()}, {kBackupDatesKey, QVariantMap()}};
    for (const FlagSetting *setting : Settings::flags)
        if (setting->registered)
            defaults.insert(setting->key, qint64(*setting->registered ? 1 : 0));
    for (const CountSetting *setting : Settings::counts)
        if (setting->registered)
            defaults.insert(setting->key, *setting->registered);
    for (const TextSetting *setting : Settings::texts)
        if (setting->registered)
            defaults.insert(setting->key, *setting->registered);
    return defaults;
}

void registerEngineDefaults() { UserDefaults::standardUserDefaults()->registerDefaults(engineDefaults()); }
