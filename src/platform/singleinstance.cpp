// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "singleinstance.h"

#include "bundle.h"
#include "platformlog.h"
#include "standardfolders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QMetaMethod>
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
// The handshake is one line each way: handOver sends the first, readClient answers with the
// second. Both are compared whole, newline included, so bytes arriving after the newline in the
// same read make the comparison fail.
constexpr char kReopen[] = "reopen\n";
constexpr char kTaken[] = "ok\n";
// "request LENGTH\n", then LENGTH bytes: each argument followed by a NUL. The answer is a
// series of frames "TAG LENGTH\n" + bytes: 'o' standard output, 'e' standard error, and
// last 'x' with the exit status in decimal.
constexpr char kRequest[] = "request ";
constexpr qsizetype kMaxRequestBytes = 1 << 20;
// 64 << 20 is 67108864 bytes. readFrameHeader refuses a longer frame and the asking side then
// stops reading without a status, so a single write must stay within this.
constexpr qsizetype kMaxFrameBytes = 64 << 20;
// How long one side waits for the other's line once connected.
constexpr int kReplyMilliseconds = 2000;

// The path must leave room for the terminating NUL that the zeroed address supplies: with Linux's
// 108-byte sun_path, 107 bytes fit and 108 are refused. An empty path, left when no private folder
// was found, fails here too.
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
    // The kernel fills these credentials in, so they do not depend on anything the peer sends. A
    // failed query counts as another user.
    ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

// An existing folder is accepted at first, because mkdir neither changes nor vouches for its owner
// and mode; the check that follows decides for new and old alike.
bool makePrivateFolder(const QByteArray &path)
{
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return SingleInstance::isPrivateFolder(path);
}

// Candidates go from the session's runtime folder to /tmp to the cache folder, and the first that
// passes wins. Two starts find each other only if both arrive at the same folder, so the order
// matters.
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
    // One deadline covers the whole line, so a peer sending a byte at a time cannot extend the
    // wait. A read may take bytes beyond the newline; they stay in the line for the caller, and
    // readRequest relies on that.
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
// Reads until `buffer` holds `size` bytes; waits up to `timeoutMs` (-1: as long as the
// other end stays). False on a timeout, an error or the end.
bool fill(int fd, QByteArray &buffer, qsizetype size, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (buffer.size() < size) {
        pollfd ready{fd, POLLIN, 0};
        const int waited = poll(&ready, 1, timeoutMs < 0 ? -1 : int(std::max<qint64>(0, deadline.remainingTime())));
        if (waited < 0 && errno == EINTR)
            continue;
        if (waited <= 0)
            return false;
        char chunk[65536];
        // Never asks for more than is still missing, so the start of the next frame stays in the
        // socket. A size already reached, such as 0, returns true without reading.
        const ssize_t got = read(fd, chunk, size_t(std::min<qsizetype>(qsizetype(sizeof chunk), size - buffer.size())));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        buffer.append(chunk, got);
    }
    return true;
}

// Reads one frame header "TAG LENGTH\n" byte by byte (frames follow each other closely).
bool readFrameHeader(int fd, char &tag, qsizetype &length)
{
    QByteArray header;
    while (!header.endsWith('\n')) {
        // Asking for one byte more each time stops exactly after the newline. A header that passes
        // 32 bytes without one is refused.
        if (header.size() > 32 || !fill(fd, header, header.size() + 1, -1))
            return false;
    }
    if (header.size() < 4 || header.at(1) != ' ')
        return false;
    bool ok = false;
    // Skips the tag and the space and drops the newline: "o 5\n" has size 4, so one character from
    // position 2, "5", is the length.
    length = header.mid(2, header.size() - 3).toLongLong(&ok);
    tag = header.at(0);
    return ok && length >= 0 && length <= kMaxFrameBytes;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process. A partial send continues from where it stopped.
        const ssize_t done = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        sent += done;
    }
    return true;
}
} // namespace

InstanceRequest::InstanceRequest(int fd, QList<QByteArray> arguments) : m_fd(fd), m_arguments(std::move(arguments)) {}

// A request dropped without finish still gets an answer: an error text and status 70. The asking
// side waits for its frames without a time limit, so it must not be left without an end.
InstanceRequest::~InstanceRequest()
{
    if (m_fd >= 0) {
        write(2, "ashvault: the running instance could not carry out the command\n");
        finish(70);
    }
}

bool InstanceRequest::send(char tag, const QByteArray &bytes)
{
    // Held for the whole frame, so that frames written by different threads cannot mix and finish
    // cannot close the descriptor midway. Writing "hi" to stream 1 sends "o 2\nhi".
    const std::lock_guard guard(m_lock);
    if (m_fd < 0)
        return false;
    return sendAll(m_fd, tag + (' ' + QByteArray::number(bytes.size()) + '\n') + bytes);
}

bool InstanceRequest::write(int stream, const QByteArray &bytes) { return send(stream == 2 ? 'e' : 'o', bytes); }

void InstanceRequest::finish(int status)
{
    // send takes m_lock itself, so it has to run before the lock is taken here. Setting the
    // descriptor to -1 afterwards makes later writes return false and keeps the destructor from
    // answering again.
    send('x', QByteArray::number(status));
    const std::lock_guard guard(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    m_folder = choosePrivateFolder();
    if (m_folder.isEmpty())
        return;
    // The NUL separates key and user id, so different pairs cannot run together into the same
    // bytes. Sixteen hex digits of the hash keep the name short enough for a socket address,
    // whatever the key's length.
    const QByteArray id = QFile::encodeName(key) + '\0' + QByteArray::number(geteuid());
    const QByteArray name = QFile::encodeName(Bundle::name()) + '-' +
                            QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16);
    m_lockPath = m_folder + '/' + name + ".lock";
    m_socketPath = m_folder + '/' + name + ".socket";
}

SingleInstance::~SingleInstance()
{
    // The socket goes while the lock is still held. Released first, the lock could pass to a new
    // instance whose fresh socket would then be unlinked here.
    close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::isPrivateFolder(const QByteArray &path)
{
    struct stat status = {};
    if (path.isEmpty() || lstat(path.constData(), &status) != 0)
        return false;
    // lstat does not follow links, so a symbolic link fails the directory test. Any permission for
    // group or others disqualifies: 0700 passes, while 0750 leaves 050 under the mask and fails.
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

SingleInstance::Lock SingleInstance::lock()
{
    // flock belongs to the open file, so opening it a second time in this process would collide
    // with our own lock and report HeldElsewhere.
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
        // Saved before close, which may overwrite errno. Only EWOULDBLOCK means that somebody else
        // has the lock; other failures say nothing about another instance.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Lock::HeldElsewhere : Lock::Unavailable;
    }
    m_lockFd = fd;
    return Lock::Acquired;
}

// Alternates between trying the lock and probing the socket, since a holder that does not answer
// may be starting or quitting. The probe sends nothing, so readClient sees the end of the stream
// and emits no signal. HeldElsewhere after the timeout does not prove that the holder can be
// reached.
SingleInstance::Lock SingleInstance::lockOrFindHolder(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    for (;;) {
        const Lock taken = lock();
        if (taken != Lock::HeldElsewhere)
            return taken;
        if (const int fd = connectToHolder(std::chrono::milliseconds(0)); fd >= 0) {
            ::close(fd);
            return Lock::HeldElsewhere;
        }
        if (deadline.hasExpired())
            return Lock::HeldElsewhere;
        QThread::msleep(50);
    }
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
    // The mode is set between bind and listen: connections are refused until listen, so nobody
    // gets in under the permissions the umask left.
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
        // Accepted sockets do not inherit these flags from the listening one on Linux, so they are
        // given again.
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
            // Deletion is deferred because this runs inside the notifier's own signal. Until then
            // it must be off, as readClient may close the descriptor it watches.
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
    if (complete && line.startsWith(kRequest)) {
        readRequest(fd, line);
        return;
    }
    if (complete && line == kReopen) {
        // Answered before the signal is emitted, so a slow slot cannot make the other start run
        // out of its reply time.
        [[maybe_unused]] const ssize_t written = write(fd, kTaken, sizeof kTaken - 1);
    }
    ::close(fd);
    if (complete && line == kReopen)
        Q_EMIT reopenRequested();
}

void SingleInstance::readRequest(int fd, const QByteArray &received)
{
    // What came with the header line is the start of the arguments.
    const qsizetype end = received.indexOf('\n');
    bool ok = false;
    // For "request 5\n" the newline is at 9 and the prefix is 8 long, so one character, "5", is
    // parsed.
    const qsizetype length =
        received.mid(qsizetype(sizeof kRequest - 1), end - qsizetype(sizeof kRequest - 1)).toLongLong(&ok);
    QByteArray payload = received.mid(end + 1);
    if (!ok || length < 0 || length > kMaxRequestBytes || payload.size() > length ||
        !fill(fd, payload, length, kReplyMilliseconds) || (length > 0 && !payload.endsWith('\0'))) {
        platformLog(4, QStringLiteral("Warning: refused a malformed command request"));
        ::close(fd);
        return;
    }
    // "ls\0-l\0" splits into "ls", "-l" and an empty tail, which is removed. The final NUL was
    // required above because otherwise a real argument would be lost here; an empty payload gives
    // an empty list.
    QList<QByteArray> arguments = payload.split('\0');
    arguments.removeLast(); // after the last NUL
    // The answer may take a while and is written from any thread: plain blocking writes.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto request = std::make_shared<InstanceRequest>(fd, std::move(arguments));
    // With no receiver, the last reference goes when this function returns, and the request's
    // destructor answers with status 70.
    if (isSignalConnected(QMetaMethod::fromSignal(&SingleInstance::requestReceived)))
        Q_EMIT requestReceived(request);
}

// Returns a blocking descriptor the caller must close, or -1. A zero timeout still makes one
// attempt. Failed connections are retried every 50 ms, but a socket of another user ends the
// search at once.
int SingleInstance::connectToHolder(std::chrono::milliseconds timeout)
{
    sockaddr_un address;
    if (!fillAddress(m_socketPath, address))
        return -1;
    QDeadlineTimer deadline(timeout);
    for (;;) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            if (!peerIsThisUser(fd)) {
                platformLog(3,
                            QStringLiteral("Error: the re-open socket %1 belongs to another user").arg(socketPath()));
                ::close(fd);
                return -1;
            }
            return fd;
        }
        ::close(fd);
        // The holder is still starting: its socket is not there yet.
        if (deadline.hasExpired())
            return -1;
        QThread::msleep(50);
    }
}

bool SingleInstance::handOver(std::chrono::milliseconds timeout)
{
    const int fd = connectToHolder(timeout);
    if (fd < 0)
        return false;
    QByteArray reply;
    const bool taken = write(fd, kReopen, sizeof kReopen - 1) == ssize_t(sizeof kReopen - 1) &&
                       readLine(fd, reply, kReplyMilliseconds) && reply == kTaken;
    ::close(fd);
    return taken;
}

std::optional<int> SingleInstance::request(const QList<QByteArray> &arguments,
                                           const std::function<void(int, const QByteArray &)> &output,
                                           std::chrono::milliseconds timeout, bool *taken)
{
    if (taken)
        *taken = false;
    QByteArray payload;
    for (const QByteArray &argument : arguments)
        payload += argument + '\0';
    if (payload.size() > kMaxRequestBytes)
        return std::nullopt;
    const int fd = connectToHolder(timeout);
    if (fd < 0)
        return std::nullopt;
    std::optional<int> status;
    if (sendAll(fd, kRequest + QByteArray::number(payload.size()) + '\n' + payload)) {
        // Tells the caller that the whole request was sent, so an empty result now means a lost or
        // unreadable answer, and repeating the command could run it twice.
        if (taken)
            *taken = true;
        char tag = 0;
        qsizetype length = 0;
        while (readFrameHeader(fd, tag, length)) {
            QByteArray bytes;
            if (!fill(fd, bytes, length, -1))
                break;
            // Only this frame ends the exchange normally. If its text is no number, or the
            // connection ends before it, the result stays empty.
            if (tag == 'x') {
                bool ok = false;
                const int value = bytes.toInt(&ok);
                if (ok)
                    status = value;
                break;
            }
            if (output)
                output(tag == 'e' ? 2 : 1, bytes);
        }
    }
    ::close(fd);
    return status;
}

void SingleInstance::close()
{
    if (m_listenFd < 0)
        return;
    // The notifier goes before its descriptor is closed, so it never watches a number the system
    // may hand out again. The instance lock is kept, so listen can be called again.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    unlink(m_socketPath.constData());
}
