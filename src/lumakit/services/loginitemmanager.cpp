#include "loginitemmanager.h"

#include <lumakit/core/lumakit.h>
#include <platform/bundle.h>
#include <platform/loginitems.h>
#include <platform/workspace.h>

#include <QCoreApplication>
#include <QVariantMap>

#include <unistd.h>

QString LoginItemManager::appIDCleaned() { return Bundle::mainBundle().bundleIdentifier(); }

QString LoginItemManager::appNameCleaned()
{
    QString name = lw && !lw->appName().isEmpty()
                       ? lw->appName()
                       : Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
    return name.remove(QLatin1Char(' '));
}

QString LoginItemManager::launchHelperIdentifier() { return appIDCleaned() + QStringLiteral("LaunchHelper"); }

QString LoginItemManager::launchHelperPath() { return launchHelperPath(Bundle::mainBundle().bundlePath()); }

QString LoginItemManager::launchHelperPath(const QString &bundlePath)
{
    return Bundle(bundlePath).auxiliaryExecutablesPath() + QLatin1Char('/') + appNameCleaned()
           + QStringLiteral("LaunchHelper");
}

bool LoginItemManager::launchesAtLogin() const
{
    const QString id = launchHelperIdentifier();
    const std::optional<QVariantList> jobs = LoginItems::jobs();
    if (!jobs)
        return false;
    for (const QVariant &job : *jobs) {
        const QVariantMap entry = job.toMap();
        if (entry.value(QStringLiteral("Label")).toString() == id)
            return entry.value(QStringLiteral("OnDemand")).toBool();
    }
    return false;
}

void LoginItemManager::setLaunchesAtLogin(bool launches)
{
    if (launches == launchesAtLogin())
        return;
    const QString name = lw && !lw->appName().isEmpty() ? lw->appName() : appNameCleaned();
    LoginItems::setEnabled(launchHelperIdentifier(), name, launchHelperPath(), launches);
    Q_EMIT launchesAtLoginChanged(launchesAtLogin());
}

void LoginItemManager::restartApp()
{
    Workspace::sharedWorkspace()->launchApplication(launchHelperPath(), {QString::number(::getpid())});
    QCoreApplication::quit();
}
