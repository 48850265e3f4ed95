// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QUrl>

class QTcpServer;

// A small HTTP server on 127.0.0.1, on a thread of its own (so a test's main thread may
// block on a request to it). It keeps every request it receives and answers each with
// the body set, after the delay set (the server's behaviour under test, not a wait of
// the test's own). Nothing but loopback is ever listened on.
class LoopbackServer final
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;                    // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    LoopbackServer();
    ~LoopbackServer();

    QUrl url(const QString &path = QStringLiteral("/")) const;
    quint16 port() const { return m_port; }
    void setResponse(const QByteArray &body, int delayMs = 0);

    QList<Request> requests() const;
    // How many answers went out so far.
    int answered() const;
    // Connections opened, whether or not a whole request arrived.
    int connections() const;
    // Connections ended, by either side (a client that gives up ends its own).
    int closed() const;

private:
    mutable QMutex m_lock;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    QByteArray m_body;
    int m_delayMs = 0;
    QList<Request> m_requests;
    int m_answered = 0;
    int m_connections = 0;
    int m_closed = 0;
};
