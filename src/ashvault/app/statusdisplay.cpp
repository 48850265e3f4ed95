// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "statusdisplay.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/settings.h>

// Picks the status area's sentence, icon and button flag by testing conditions in a fixed order
// and returning at the first that holds. The settings and the engine are asked anew on each call,
// and nothing is kept between calls. The sentence can then be reworded to stand on its own, which
// works on the stored text alone.
QString StatusDisplay::reason() const
{
    QString text = sentence;
    // The eight characters are the prefix with its blank; a sentence that starts otherwise is kept
    // whole.
    if (text.startsWith(QLatin1String("Status: ")))
        text.remove(0, 8);
    // An empty text has no first character to read, so it skips this and becomes just ".".
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text + QLatin1Char('.');
}

StatusDisplay StatusDisplay::current()
{
    // The health checks run only while backup is off; the access check only on a suitable disk.
    if (Settings::backupStatus.isOn() && Ashvault::backupDiskAway())
        return {tr("Status: backup is paused because the disk that holds your backups is not connected"),
                QStringLiteral("icon_status_error"), false};
    if (Settings::backupStatus.isOn())
        return {tr("Status: automatic backup of items in your Trash is enabled and operational"),
                QStringLiteral("icon_status_ok"), false};
    // Backup is off from here on. With both an unsuitable disk and no access, the disk is reported
    // and the button stays hidden.
    if (!Ashvault::haveAPFS())
        return {tr("Status: backup cannot be enabled because the volume holding your backups does not "
                   "have a suitable file system"),
                QStringLiteral("icon_status_error"), false};
    if (!Ashvault::hasFullDiskAccess())
        return {tr("Status: backup cannot be enabled because Ashvault has no permission to read the "
                   "Trash"),
                QStringLiteral("icon_status_error"), true};
    return {tr("Status: automatic backup of items in your Trash is currently turned off"),
            QStringLiteral("icon_status_paused"), false};
}
