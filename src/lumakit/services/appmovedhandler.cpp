// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appmovedhandler.h"

#include "loginitemmanager.h"

#include <lumakit/core/alertsink.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <platform/bundle.h>
#include <platform/directoryobserver.h>
#include <platform/notificationcenter.h>
#include <platform/workspace.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>

namespace {

// Follows the install tree while the application runs and restarts the application from the tree's
// new place. startMoveObservation records the names needed later, opens a descriptor on the tree
// and sets up two sources: inotify watches and volume rename notices. MoveWatch turns inotify
// events into batches for moveCallback, which asks the descriptor for the new path; the volume
// observer works the new path out from the old and new mount points. Both then go through
// restartFrom, which shows the alert, launches the helper from the new tree and quits.
std::atomic<int> g_bundleFd{-1};
std::atomic<KTAppVolumeRenamedObserver *> g_volumeObserver{nullptr};
constexpr int kLatencyMilliseconds = 3000;

// Read while the tree is where it started: once it has moved, nothing can be read from
// the old place. Main thread only.
struct Identity
{
    QString appName;
    QString helperInTree; // the launch helper's path inside the tree, from its root
};
Identity &identity()
{
    static Identity value;
    return value;
}

QString appName() { return identity().appName; }

// Watches the tree's folder and every folder above it for being moved (IN_MOVE_SELF
// follows the folder, not its name) and hands the gathered events on after the latency.
class MoveWatch final : public QObject
{
public:
    // The application object is the parent, so the watch lives as long as the application and is
    // deleted with it.
    explicit MoveWatch(const QString &path) : QObject(QCoreApplication::instance())
    {
        // readEvents reads until nothing is left, so the descriptor must not block: otherwise the
        // last read would hang the thread. IN_CLOEXEC keeps it out of programs started from here.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            lw_log_level(LogWarning, QStringLiteral("Warning: cannot watch the application for moves: %@"),
                         QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        // A folder gets no IN_MOVE_SELF when one of its parents is renamed, so each level needs a
        // watch of its own: for /opt/app these are /opt/app, /opt and /. The root's parent is the
        // root again, hence the explicit break.
        for (QString folder = QDir::cleanPath(path);; folder = QFileInfo(folder).path()) {
            const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                               IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR);
            // A folder that cannot be watched is left out; the watches on the other levels still
            // work.
            if (wd >= 0)
                m_paths.insert(wd, folder);
            if (folder == QLatin1String("/") || folder.isEmpty())
                break;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MoveWatch::readEvents);
        m_latency.setSingleShot(true);
        m_latency.setInterval(kLatencyMilliseconds);
        connect(&m_latency, &QTimer::timeout, this, [this] {
            // The batch is taken out before it is handed on, so events read while the callback
            // runs start a new batch instead of changing the list being walked.
            const QVariantList events = std::exchange(m_events, {});
            KTAppMovedHandler::moveCallback(events);
        });
    }
    ~MoveWatch() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    void readEvents()
    {
        // The bytes are read in place as inotify_event records, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            // With the queue drained, the non-blocking read fails and the loop ends; any other
            // read error ends it too.
            if (length <= 0)
                break;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                // Records vary in length: a fixed header, then len bytes of name. The step is
                // taken before the filter below, so a skipped record cannot be visited again.
                offset += ssize_t(sizeof(inotify_event) + event->len);
                quint32 flags = 0;
                if (event->mask & IN_MOVE_SELF)
                    flags |= DirectoryObserverFlags::RootChanged;
                // A deletion carries a second flag so that it differs from a plain move:
                // moveCallback compares for exactly RootChanged and passes over it.
                if (event->mask & IN_DELETE_SELF)
                    flags |= DirectoryObserverFlags::RootChanged | DirectoryObserverFlags::ItemRemoved;
                // inotify also sends records nobody asked for, such as IN_IGNORED once a watch is
                // gone. They must not start the latency clock.
                if (flags == 0)
                    continue;
                // The path is the one the folder had when the watch was added, not where it is
                // now.
                m_events << QVariantMap{{QStringLiteral("path"), m_paths.value(event->wd)},
                                        {QStringLiteral("flags"), flags}};
                // The first event of a batch starts the latency clock.
                if (!m_latency.isActive())
                    m_latency.start();
            }
        }
    }

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, QString> m_paths;
    QVariantList m_events;
    QTimer m_latency;
};

void relaunchOrSaySo(const QString &bundlePath)
{
    // The suffix recorded at the start is put behind the new root: with "/libexec/x" recorded, a
    // tree now at /srv/app gives /srv/app/libexec/x.
    const QString helper = bundlePath + identity().helperInTree;
    // The helper gets this process's id, as it has to wait for this process to end before it
    // starts the application.
    if (!Workspace::sharedWorkspace()->launchApplication(helper, {QString::number(::getpid())}))
        raiseAlert(
            appName(),
            makeLocalizedString(QT_TRANSLATE_NOOP("Localizable", "%@ could not restart itself. Please do so yourself."),
                                appName()),
            {localized(QT_TRANSLATE_NOOP("Localizable", "Quit"))});
    // Reached whether or not the helper started; after a failure the user has seen the alert
    // first.
    QCoreApplication::quit();
}

void showMovedAlert()
{
    // There is one button and the answer is not looked at: the restart follows however the alert
    // is closed.
    raiseAlert(
        appName(),
        makeLocalizedString(
            QT_TRANSLATE_NOOP("Localizable",
                              "%@ has been moved, but applications should never be moved while they are running."),
            appName()),
        {makeLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Restart %@"), appName())});
}

// The path of an open descriptor, as the system names it now.
QString descriptorPath(int fd)
{
    char buffer[4096] = {};
    // The kernel keeps this link in step with renames of the folder or its parents. For a
    // descriptor of -1 there is no such link, and the result is an empty string.
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    // readlink writes no terminating zero, so the returned length decides how much of the buffer
    // counts.
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    return length > 0 ? QFile::decodeName(QByteArray(buffer, length)) : QString();
}

} // namespace

int KTAppMovedHandler::bundleFileDescriptor() { return g_bundleFd.load(); }

void KTAppMovedHandler::startMoveObservation()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const QString path = Bundle::mainBundle().bundlePath();
    identity().appName = lw && !lw->appName().isEmpty() ? lw->appName() : Bundle::name();
    // Cuts the tree's path off the front of the helper's path: /opt/app/libexec/x with the tree at
    // /opt/app leaves "/libexec/x", slash included, ready to be put behind another root.
    identity().helperInTree = LoginItemManager::launchHelperPath().mid(path.size());
    // O_PATH needs no read permission on the folder and refers to the folder itself, so the
    // descriptor stays with it through a rename.
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Observation goes on without the descriptor: -1 is stored, and moveCallback then falls back
    // to the bundle path.
    if (fd < 0)
        lw_log_level(LogWarning, QStringLiteral("Warning: cannot open the application folder %@"), path);
    g_bundleFd.store(fd);
    new MoveWatch(path);

    if (!g_volumeObserver.load()) {
        auto *observer = new KTAppVolumeRenamedObserver(path);
        g_volumeObserver.store(observer);
        NotificationCenter::workspaceCenter()->addObserver(
            NSWorkspaceDidRenameVolumeNotification,
            [observer](const NotificationCenter::Notification &note) { observer->watch(note.userInfo); });
    }
}

void KTAppMovedHandler::moveCallback(const QVariantList &events)
{
    for (const QVariant &event : events) {
        // An equality test, not a bit test: the flags of a deletion contain RootChanged as well
        // and would pass a mask.
        if (event.toMap().value(QStringLiteral("flags")).toUInt() != DirectoryObserverFlags::RootChanged)
            continue;
        // The event's path would not do, being the old one and perhaps that of a parent. When /opt
        // becomes /srv, the event says /opt while the descriptor says /srv/app.
        const QString now = descriptorPath(g_bundleFd.load());
        lw_log_level(LogNotice, QStringLiteral("Info: move detection triggered, offering to restart app"));
        restartFrom(now.isEmpty() ? Bundle::mainBundle().bundlePath() : now);
        // One restart: the process is on its way out.
        return;
    }
}

void KTAppMovedHandler::restartFrom(const QString &bundlePath)
{
    showMovedAlert();
    relaunchOrSaySo(bundlePath);
}

// Null until startMoveObservation has run.
KTAppVolumeRenamedObserver *KTAppVolumeRenamedObserver::shared() { return g_volumeObserver.load(); }

void KTAppVolumeRenamedObserver::watch(const QVariantMap &userInfo)
{
    // Takes a file URL or a plain path string. cleanPath drops a trailing slash, which the
    // comparison below relies on when it adds its own.
    const auto pathOf = [&userInfo](const QString &key) {
        const QVariant value = userInfo.value(key);
        return QDir::cleanPath(value.canConvert<QUrl>() && value.toUrl().isLocalFile() ? value.toUrl().toLocalFile()
                                                                                       : value.toString());
    };
    const QString oldVolume = pathOf(NSWorkspaceVolumeOldURLKey);
    // Whole folder names only: renaming /media/disk does not concern /media/disk2.
    if (userInfo.value(NSWorkspaceVolumeOldURLKey).isNull() || oldVolume.isEmpty() || oldVolume == QLatin1String(".") ||
        !(m_path == oldVolume || m_path.startsWith(oldVolume + QLatin1Char('/'))))
        return;
    const QString newVolume = pathOf(NSWorkspaceVolumeURLKey);
    lw_log_level(LogNotice, QStringLiteral("Info: volume rename detection triggered, offering to restart app"));
    // With the tree at /media/disk/app and /media/disk renamed to /media/stick, the part kept is
    // "/app" and the result /media/stick/app. A tree that is the mount point itself keeps nothing
    // and becomes the new mount point.
    KTAppMovedHandler::restartFrom(newVolume + m_path.mid(oldVolume.size()));
}
