// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "loopbackserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Answers HTTP requests on a loopback port from a second thread and records what it was sent. The
// constructor listens before it moves the server to that thread, so the port is known when it
// returns. Each connection gathers bytes until a whole request is in, stores the request, then
// sends the reply after the delay. The replies and counters are shared with the test's thread
// under m_lock; m_port is not locked, as it stays the same once the thread runs.
LoopbackServer::LoopbackServer()
{
    m_thread.setObjectName(QStringLiteral("loopback server"));
    {
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                {
                    QMutexLocker locker(&m_lock);
                    ++m_connections;
                }
                // One buffer per connection, shared with the readyRead handler, because a request
                // may arrive in several pieces.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    {
                        QMutexLocker locker(&m_lock);
                        ++m_closed;
                    }
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // The blank line ends the headers; until it is there, the bytes stay in the
                    // buffer for the next readyRead.
                    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                    if (headerEnd < 0)
                        return;
                    Request request;
                    const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                    request.method = first.value(0);
                    request.target = first.value(1);
                    for (qsizetype i = 1; i < lines.size(); ++i) {
                        const qsizetype colon = lines.at(i).indexOf(':');
                        if (colon > 0)
                            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                                   lines.at(i).mid(colon + 1).trimmed());
                    }
                    // A request without a content-length counts as having an empty body.
                    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
                    // The 4 is the blank line's "\r\n\r\n": with headerEnd 40 and length 5, 49
                    // bytes must be there.
                    if (buffer->size() < headerEnd + 4 + length)
                        return;
                    request.body = buffer->mid(headerEnd + 4, length);
                    buffer->clear();
                    QByteArray body;
                    int delay = 0;
                    {
                        // Body and delay are taken now, so a later setResponse() does not change
                        // an answer already waiting.
                        QMutexLocker locker(&m_lock);
                        m_requests << request;
                        body = m_body;
                        delay = m_delayMs;
                    }
                    // The socket is the timer's context: if the client leaves during the delay and
                    // the socket is deleted, nothing is sent or counted.
                    QTimer::singleShot(delay, socket, [this, socket, body] {
                        socket->write(
                            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n" + body);
                        socket->flush();
                        {
                            // Counted before the close, so a client that waited for the connection
                            // to end finds its answer in answered().
                            QMutexLocker locker(&m_lock);
                            ++m_answered;
                        }
                        socket->disconnectFromHost();
                    });
                });
            }
        });
    }
    m_server->moveToThread(&m_thread);
    m_thread.start();
}

LoopbackServer::~LoopbackServer()
{
    // The server must be deleted on the thread it lives in, while that thread's event loop still
    // runs; hence before quit().
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl LoopbackServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void LoopbackServer::setResponse(const QByteArray &body, int delayMs)
{
    QMutexLocker locker(&m_lock);
    m_body = body;
    m_delayMs = delayMs;
}

QList<LoopbackServer::Request> LoopbackServer::requests() const
{
    QMutexLocker locker(&m_lock);
    return m_requests;
}

int LoopbackServer::answered() const
{
    QMutexLocker locker(&m_lock);
    return m_answered;
}

int LoopbackServer::connections() const
{
    QMutexLocker locker(&m_lock);
    return m_connections;
}

int LoopbackServer::closed() const
{
    QMutexLocker locker(&m_lock);
    return m_closed;
}
