// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
QMutex g_openerMutex;

// How long a desktop tool may take to refuse: one still running then has started its
// program (a mail client it started may keep it waiting for as long as it runs).
constexpr int kDesktopToolPatienceMs = 8000;

// Runs the desktop's tool and waits for its verdict: an exit status of 0, or still
// running after the patience, is taken; any other ending is a refusal. The tool runs
// under a watcher process of its own that init adopts, so nothing is left for this
// process to reap and no tool is ever killed for being slow.
bool runDesktopTool(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    // Everything the children use is made before they exist: after fork only
    // async-signal-safe calls.
    std::vector<QByteArray> words{QFile::encodeName(path)};
    for (const QString &argument : arguments)
        words.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int verdictPipe[2];
    if (pipe2(verdictPipe, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = fork();
    if (middle < 0) {
        close(verdictPipe[0]);
        close(verdictPipe[1]);
        return false;
    }
    if (middle == 0) {
        close(verdictPipe[0]);
        if (fork() != 0)
            _exit(0); // the watcher below is adopted by init
        const pid_t tool = fork();
        if (tool == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        char verdict = 1;
        if (tool > 0 && waitpid(tool, &status, 0) == tool && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            verdict = 0;
        [[maybe_unused]] const ssize_t written = write(verdictPipe[1], &verdict, 1);
        _exit(0);
    }
    close(verdictPipe[1]);
    int middleStatus = 0;
    while (waitpid(middle, &middleStatus, 0) < 0 && errno == EINTR) {
    }
    pollfd ready{verdictPipe[0], POLLIN, 0};
    int polled = 0;
    do
        polled = poll(&ready, 1, kDesktopToolPatienceMs);
    while (polled < 0 && errno == EINTR);
    bool taken = polled == 0; // still running: it has started its program
    if (polled > 0) {
        char verdict = 1;
        taken = read(verdictPipe[0], &verdict, 1) == 1 && verdict == 0;
    }
    close(verdictPipe[0]);
    return taken;
}
} // namespace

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

bool Workspace::composeMail(const QUrl &mailto, const QString &attachment)
{
    Opener opener;
    {
        QMutexLocker lock(&g_openerMutex);
        opener = m_opener;
    }
    if (opener)
        return opener(mailto);
    QStringList arguments{QStringLiteral("--utf8")};
    if (!attachment.isEmpty())
        arguments << QStringLiteral("--attach") << attachment;
    arguments << mailto.toString(QUrl::FullyEncoded);
    return runDesktopTool(QStringLiteral("xdg-email"), arguments);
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
