#include "workspace.h"

#include <QMutex>
#include <QProcess>

namespace {
QMutex g_openerMutex;
}

Workspace *Workspace::sharedWorkspace()
{
    static Workspace workspace;
    return &workspace;
}

bool Workspace::openURL(const QUrl &url)
{
    Opener opener;
    {
        QMutexLocker lock(&g_openerMutex);
        opener = m_opener;
    }
    if (opener)
        return opener(url);
    // The desktop's own opener; a local file goes as its path, so any name survives.
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

bool Workspace::openFile(const QString &path) { return openURL(QUrl::fromLocalFile(path)); }

bool Workspace::launchApplication(const QString &path, const QStringList &arguments)
{
    Launcher launcher;
    {
        QMutexLocker lock(&g_openerMutex);
        launcher = m_launcher;
    }
    if (launcher)
        return launcher(path, arguments);
    return QProcess::startDetached(path, arguments);
}

void Workspace::setOpener(Opener opener)
{
    QMutexLocker lock(&g_openerMutex);
    m_opener = std::move(opener);
}

void Workspace::setLauncher(Launcher launcher)
{
    QMutexLocker lock(&g_openerMutex);
    m_launcher = std::move(launcher);
}
