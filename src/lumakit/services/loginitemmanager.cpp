// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "loginitemmanager.h"

#include <lumakit/core/lumakit.h>
#include <platform/bundle.h>
#include <platform/loginitems.h>
#include <platform/workspace.h>

#include <QCoreApplication>
#include <QVariantMap>

#include <unistd.h>

// Manages the login start through the autostart entry of the launch helper, not of the
// application. The helper's identifier and path are derived from the bundle and the application's
// name; helperJob finds the entry by that identifier. No state is cached: reading, switching and
// repairing the setting each look the entry up again.
QString LoginItemManager::appIDCleaned() { return Bundle::mainBundle().bundleIdentifier(); }

QString LoginItemManager::appNameCleaned()
{
    QString name = lw && !lw->appName().isEmpty()
                       ? lw->appName()
                       : Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
    // The result becomes part of a file name: "My App" gives MyApp and the helper
    // MyAppLaunchHelper.
    return name.remove(QLatin1Char(' '));
}

QString LoginItemManager::launchHelperIdentifier() { return appIDCleaned() + QStringLiteral("LaunchHelper"); }

QString LoginItemManager::launchHelperPath() { return launchHelperPath(Bundle::mainBundle().bundlePath()); }

QString LoginItemManager::launchHelperPath(const QString &bundlePath)
{
    return Bundle(bundlePath).auxiliaryExecutablesPath() + QLatin1Char('/') + appNameCleaned() +
           QStringLiteral("LaunchHelper");
}

namespace {
// The launch helper's job, empty when there is none.
QVariantMap helperJob()
{
    const QString id = LoginItemManager::launchHelperIdentifier();
    // When the jobs cannot be listed, an empty list stands in, so the answer is the same as for no
    // entry.
    for (const QVariant &job : LoginItems::jobs().value_or(QVariantList())) {
        const QVariantMap entry = job.toMap();
        if (entry.value(QStringLiteral("Label")).toString() == id)
            return entry;
    }
    return {};
}

QString shownName() { return lw && !lw->appName().isEmpty() ? lw->appName() : LoginItemManager::appNameCleaned(); }
} // namespace

// Without an entry the map is empty and the missing value reads as false.
bool LoginItemManager::launchesAtLogin() const { return helperJob().value(QStringLiteral("OnDemand")).toBool(); }

void LoginItemManager::setLaunchesAtLogin(bool launches)
{
    if (launches == launchesAtLogin())
        return;
    LoginItems::setEnabled(launchHelperIdentifier(), shownName(), launchHelperPath(), launches);
    // Reads the setting again instead of passing the argument on, so listeners hear what is really
    // in force.
    Q_EMIT launchesAtLoginChanged(launchesAtLogin());
}

void LoginItemManager::updateLaunchHelperPath()
{
    const QVariantMap job = helperJob();
    // An entry that is off must be left alone, because the call below would switch it on. Program
    // is compared with the execArgument form of the path, not with the raw path, and a match saves
    // the write.
    if (!job.value(QStringLiteral("OnDemand")).toBool() ||
        job.value(QStringLiteral("Program")).toString() == LoginItems::execArgument(launchHelperPath()))
        return;
    LoginItems::setEnabled(launchHelperIdentifier(), shownName(), launchHelperPath(), true);
}

void LoginItemManager::restartApp()
{
    Workspace::sharedWorkspace()->launchApplication(launchHelperPath(), {QString::number(::getpid())});
    QCoreApplication::quit();
}
