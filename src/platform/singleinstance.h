// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QSocketNotifier;

// A command another start of the same user asked the holder to run. The answer (output
// and an exit status) goes back over the connection, from any thread; the connection
// ends with finish() or when the last reference goes (status 70 when unfinished).
class InstanceRequest final
{
public:
    InstanceRequest(int fd, QList<QByteArray> arguments);
    ~InstanceRequest();
    InstanceRequest(const InstanceRequest &) = delete;
    InstanceRequest &operator=(const InstanceRequest &) = delete;

    const QList<QByteArray> &arguments() const { return m_arguments; }
    // stream 1: the asker's standard output, 2: its standard error. False once the asker is gone.
    bool write(int stream, const QByteArray &bytes);
    void finish(int status);

private:
    bool send(char tag, const QByteArray &bytes);
    std::mutex m_lock;
    int m_fd;
    QList<QByteArray> m_arguments;
};

// One running instance per user and home. The first thing a start does is take an
// exclusive lock (flock on a lock file, held for the life of the process). Only the
// holder listens on the re-open socket, and only the holder may remove a stale one;
// a start that cannot take the lock hands its re-open to the holder and leaves.
//
// Lock and socket live in a folder no one else can enter: $XDG_RUNTIME_DIR, else
// /tmp/NAME-<uid> (NAME the executable's), else the user's cache folder, each used only when it is a
// real folder (no link) owned by this user with no access for group or others.
// Both ends check the other's user id (SO_PEERCRED) before a re-open is handed
// over or accepted. Besides the re-open, a start may hand the holder a command to
// run (request()): the records have one writer, the holder. Their names are keyed by `key` (the config folder) and the
// user id, so starts with homes of their own never meet.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Lock {
        Acquired,      // this process is the one instance
        HeldElsewhere, // another process is: hand over and leave
        Unavailable,   // no private folder or no lock file: running alone, unguarded
    };

    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    // Stops listening and removes the socket.
    ~SingleInstance() override;

    Lock lock();
    // As lock(), but while the lock is held by a process that does not listen (a command
    // running on its own, or an instance still starting) waits for it to go or to listen,
    // up to `timeout`. HeldElsewhere: a holder listens (or still did not at the timeout).
    Lock lockOrFindHolder(std::chrono::milliseconds timeout);
    // The holder only: removes a socket left by an earlier run and listens. Each
    // re-open that a start of the same user hands over is announced once.
    bool listen();
    // Not the holder: gives the holder a re-open, retrying while it is still starting
    // (up to `timeout`). True when the holder took it.
    bool handOver(std::chrono::milliseconds timeout);
    // Not the holder: has the holder run a command (arguments as given, opaque here),
    // waiting up to `timeout` for it to answer and then as long as it works. What it
    // writes arrives in `output` (1 standard output, 2 standard error). Its exit status,
    // or nullopt when no holder took the request or it went away before the end;
    // *taken (if given) tells which: whether the holder was given the request.
    std::optional<int> request(const QList<QByteArray> &arguments,
                               const std::function<void(int stream, const QByteArray &bytes)> &output,
                               std::chrono::milliseconds timeout, bool *taken = nullptr);
    // Stops listening and removes the socket (at exit, before leaving without destructors).
    void close();

    // Empty when there is no private folder.
    QString folder() const { return QFile::decodeName(m_folder); }
    QString lockPath() const { return QFile::decodeName(m_lockPath); }
    QString socketPath() const { return QFile::decodeName(m_socketPath); }

    // True for a folder (not a link) owned by this user that no one else may enter.
    static bool isPrivateFolder(const QByteArray &path);

Q_SIGNALS:
    void reopenRequested();
    // A command to run (connect directly). Unhandled requests answer status 70.
    void requestReceived(std::shared_ptr<InstanceRequest> request);

private:
    void acceptClients();
    void readClient(int fd);
    void readRequest(int fd, const QByteArray &received);
    int connectToHolder(std::chrono::milliseconds timeout);

    QByteArray m_folder;
    QByteArray m_lockPath;
    QByteArray m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
