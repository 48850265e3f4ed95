// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Small usage events for the maker's report server: one form POST per event with the
// value, the kind, a consistency token and the installation's anonymous id. Sent in
// the background and only while online; nothing is queued or retried, but a once-event
// that did not reach the server is tried again the next time it is logged. The server
// is the information dictionary's report-server entry: while it is empty, nothing is sent.
class KTServerLogging final
{
public:
    KTServerLogging() = delete;

    // Sends the event in the background if online.
    static void log(const QString &value, const QString &kind);
    // The same, at most once per installation under the token (null: the value's SHA-1).
    // Marked only after the server took it; two logged at once send once.
    static void log(const QString &value, const QString &kind, const QString &onceToken);
    static bool logged(const QString &onceToken);
    static void clearOnceTokens();

    // The sending step itself, on the calling thread, which waits for the post; whether
    // the server answered (false without a server or a transport).
    static bool send(const QString &value, const QString &kind);
    // The report request's URL (its query becomes the POST body); empty while no server
    // is configured.
    static QUrl reportURL(const QString &value, const QString &kind);
    // The consistency token of the query's value (already encoded) and kind.
    static qint32 token(const QString &encodedValue, const QString &kind);
    // The installation's id, made the first time it is needed.
    static QString deviceIdentifier();

    // How a report URL is posted, answering whether the server took it (called on a
    // background thread, which it may block). The network layer installs the real one;
    // without it events are logged and dropped (a program without networking).
    using Transport = std::function<bool(const QUrl &report)>;
    static void setTransport(Transport transport);
    // Whether the machine is online; the host's default-route test unless replaced (an
    // empty probe restores it).
    using OnlineProbe = std::function<bool()>;
    static void setOnlineProbe(OnlineProbe probe);
};
