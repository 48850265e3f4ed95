/*
 * Hands URLs, files and folders to the desktop, and starts programs detached from this process.
 * Files and the folder fallback of showItems all pass through openURL, so a replaced opener sees
 * them too; a successful D-Bus request to the file manager does not. The opener and launcher are
 * shared state, copied under one mutex before each use.
 */
#include "workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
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
        // Only the copy is made under the lock: the mutex is not recursive, so an opener that
        // called setOpener while it was held would deadlock.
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

void Workspace::showItems(const QList<QByteArray> &paths)
{
    if (paths.isEmpty())
        return;
    const QByteArray &first = paths.first();
    const qsizetype slash = first.lastIndexOf('/');
    // "/home/a.txt" gives "/home"; "/a.txt" has its slash at 0, which would leave an empty path,
    // so the root is used.
    const QUrl folder = QUrl::fromLocalFile(QFile::decodeName(slash > 0 ? first.left(slash) : QByteArray("/")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openURL(folder);
        return;
    }
    // URIs made from the bytes themselves, so a name that is not UTF-8 still names its file.
    QStringList uris;
    uris.reserve(paths.size());
    for (const QByteArray &path : paths)
        uris << QString::fromLatin1("file://" + path.toPercentEncoding("/"));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Answered later: a file manager being started by the bus must not hold up the caller.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    // A call unanswered after 10 seconds also ends here as an error. The handler uses this object,
    // which must outlive the call.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, watcher, folder] {
        watcher->deleteLater();
        if (watcher->isError())
            openURL(folder);
    });
}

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
    // A launch that has already taken its copy still runs the earlier launcher.
    QMutexLocker lock(&g_openerMutex);
    m_launcher = std::move(launcher);
}
