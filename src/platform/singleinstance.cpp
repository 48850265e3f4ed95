#include "singleinstance.h"

#include "bundle.h"
#include "platformlog.h"
#include "standardfolders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr char kReopen[] = "reopen\n";
constexpr char kTaken[] = "ok\n";
// How long one side waits for the other's line once connected.
constexpr int kReplyMilliseconds = 2000;

bool fillAddress(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// The user id of the process at the other end of a connected socket.
bool peerIsThisUser(int fd)
{
    ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

bool makePrivateFolder(const QByteArray &path)
{
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return SingleInstance::isPrivateFolder(path);
}

QByteArray choosePrivateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && SingleInstance::isPrivateFolder(runtime))
        return runtime;
    // A name in /tmp that anyone may take first: used only if it is really ours.
    const QByteArray shared = "/tmp/" + QFile::encodeName(Bundle::name()) + '-' + QByteArray::number(geteuid());
    if (makePrivateFolder(shared))
        return shared;
    const QByteArray cache = QFile::encodeName(StandardFolders::cacheHome());
    if (!cache.isEmpty() && mkdir(cache.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    const QByteArray own = cache + '/' + QFile::encodeName(Bundle::name()) + "-run";
    return makePrivateFolder(own) ? own : QByteArray();
}

// Reads what the other end sends until a line is complete (bounded); false on a timeout,
// an error or an end before the line.
bool readLine(int fd, QByteArray &line, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!line.contains('\n')) {
        pollfd ready{fd, POLLIN, 0};
        const int waited = poll(&ready, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (waited < 0 && errno == EINTR)
            continue;
        if (waited <= 0)
            return false;
        char buffer[64];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        line.append(buffer, got);
        if (line.size() > 256)
            return false;
    }
    return true;
}
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    m_folder = choosePrivateFolder();
    if (m_folder.isEmpty())
        return;
    const QByteArray id = QFile::encodeName(key) + '\0' + QByteArray::number(geteuid());
    const QByteArray name =
        QFile::encodeName(Bundle::name()) + '-' + QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16);
    m_lockPath = m_folder + '/' + name + ".lock";
    m_socketPath = m_folder + '/' + name + ".socket";
}

SingleInstance::~SingleInstance()
{
    close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::isPrivateFolder(const QByteArray &path)
{
    struct stat status = {};
    if (path.isEmpty() || lstat(path.constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

SingleInstance::Lock SingleInstance::lock()
{
    if (m_lockFd >= 0)
        return Lock::Acquired;
    if (m_lockPath.isEmpty()) {
        platformLog(3, QStringLiteral("Error: no private folder for the instance lock; running unguarded"));
        return Lock::Unavailable;
    }
    const int fd = open(m_lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        platformLog(3, QStringLiteral("Error: cannot open the instance lock %1: %2")
                           .arg(QFile::decodeName(m_lockPath), QString::fromLocal8Bit(strerror(errno))));
        return Lock::Unavailable;
    }
    int locked = 0;
    do
        locked = flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Lock::HeldElsewhere : Lock::Unavailable;
    }
    m_lockFd = fd;
    return Lock::Acquired;
}

bool SingleInstance::listen()
{
    if (m_lockFd < 0 || m_listenFd >= 0)
        return m_listenFd >= 0;
    sockaddr_un address;
    if (!fillAddress(m_socketPath, address)) {
        platformLog(3, QStringLiteral("Error: the re-open socket's path is too long: %1").arg(socketPath()));
        return false;
    }
    // Holding the lock, whatever is at the socket's name is a crashed run's leftover.
    unlink(m_socketPath.constData());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        chmod(m_socketPath.constData(), 0600) != 0 || ::listen(fd, 16) != 0) {
        platformLog(3, QStringLiteral("Error: cannot listen for re-opening at %1: %2")
                           .arg(socketPath(), QString::fromLocal8Bit(strerror(errno))));
        ::close(fd);
        unlink(m_socketPath.constData());
        return false;
    }
    m_listenFd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    return true;
}

void SingleInstance::acceptClients()
{
    for (;;) {
        const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: no more waiting
        }
        if (!peerIsThisUser(client)) {
            platformLog(4, QStringLiteral("Warning: refused a re-open from another user"));
            ::close(client);
            continue;
        }
        auto *notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, client] {
            notifier->setEnabled(false);
            notifier->deleteLater();
            readClient(client);
        });
    }
}

void SingleInstance::readClient(int fd)
{
    // The other start writes its line right after connecting; it gets a moment, no more.
    QByteArray line;
    const bool complete = readLine(fd, line, kReplyMilliseconds);
    if (complete && line == kReopen) {
        [[maybe_unused]] const ssize_t written = write(fd, kTaken, sizeof kTaken - 1);
    }
    ::close(fd);
    if (complete && line == kReopen)
        Q_EMIT reopenRequested();
}

bool SingleInstance::handOver(std::chrono::milliseconds timeout)
{
    sockaddr_un address;
    if (!fillAddress(m_socketPath, address))
        return false;
    QDeadlineTimer deadline(timeout);
    for (;;) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            if (!peerIsThisUser(fd)) {
                platformLog(
                    3,
                    QStringLiteral("Error: the re-open socket %1 belongs to another user").arg(socketPath()));
                ::close(fd);
                return false;
            }
            QByteArray reply;
            const bool taken = write(fd, kReopen, sizeof kReopen - 1) == ssize_t(sizeof kReopen - 1) &&
                               readLine(fd, reply, kReplyMilliseconds) && reply == kTaken;
            ::close(fd);
            return taken;
        }
        ::close(fd);
        // The holder is still starting: its socket is not there yet.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void SingleInstance::close()
{
    if (m_listenFd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    unlink(m_socketPath.constData());
}
