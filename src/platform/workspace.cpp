#include "workspace.h"

#include <QDesktopServices>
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
    return QDesktopServices::openUrl(url);
}

bool Workspace::openFile(const QString &path) { return openURL(QUrl::fromLocalFile(path)); }

bool Workspace::launchApplication(const QString &path, const QStringList &arguments)
{
    return QProcess::startDetached(path, arguments);
}

void Workspace::setOpener(Opener opener)
{
    QMutexLocker lock(&g_openerMutex);
    m_opener = std::move(opener);
}
