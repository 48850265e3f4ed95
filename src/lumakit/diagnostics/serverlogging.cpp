// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serverlogging.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/hashing.h>
#include <lumakit/foundation/hostinformation.h>
#include <lumakit/foundation/urls.h>
#include <platform/userdefaults.h>

#include <QCryptographicHash>
#include <QMutex>
#include <QSet>
#include <QUuid>

namespace {
// Sends small events to a configured server, from a background queue. log() checks that the
// machine is online and hands over to send(), which builds the URL with reportURL() and passes it
// to the installed transport. A once-event is claimed in a set while it is under way and gets a
// lasting mark in the defaults only after a successful post. The transport, the probe, the set and
// the making of the device id share one lock.
const QString kDeviceIdentifierKey = QStringLiteral("KSLUDID");
const QString kOnceMarkPrefix = QStringLiteral("KSL_");

// Not recursive: deviceIdentifier() takes it, so reportURL() and send() must be called without it.
QMutex g_lock;

KTServerLogging::Transport &transport()
{
    static KTServerLogging::Transport installed;
    return installed;
}

// Once-events being sent right now, by their mark.
QSet<QString> &inFlight()
{
    static QSet<QString> keys;
    return keys;
}

bool hostIsOnline() { return KTHostInformation::isOnline(); }

KTServerLogging::OnlineProbe &onlineProbe()
{
    static KTServerLogging::OnlineProbe probe = hostIsOnline;
    return probe;
}

bool online()
{
    // The probe is copied under the lock and run outside it, so a slow probe does not hold up
    // other threads.
    KTServerLogging::OnlineProbe probe;
    {
        QMutexLocker locker(&g_lock);
        probe = onlineProbe();
    }
    return probe && probe();
}

// Only a null token falls back to the hash; an empty one that is not null gives the bare prefix as
// key.
QString onceMarkKey(const QString &value, const QString &onceToken)
{
    return kOnceMarkPrefix + (onceToken.isNull() ? SHA1(value.toUtf8()) : onceToken);
}
} // namespace

QString KTServerLogging::deviceIdentifier()
{
    // Held over both the read and the write, so two threads asking first at the same time get the
    // same id.
    QMutexLocker locker(&g_lock);
    QString id = defaultString(kDeviceIdentifierKey);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        setDefaultString(kDeviceIdentifierKey, id);
    }
    return id;
}

qint32 KTServerLogging::token(const QString &encodedValue, const QString &kind)
{
    // The first four bytes of the SHA-1 of "value|kind", big-endian: the server computes
    // the same from what it receives.
    const QByteArray digest =
        QCryptographicHash::hash((encodedValue + QLatin1Char('|') + kind).toUtf8(), QCryptographicHash::Sha1);
    // The bytes go through uchar, since a negative char would spread its sign over the higher
    // bits. A digest starting 80 00 00 01 gives -2147483647, and the query carries the minus sign.
    return qint32((quint32(uchar(digest.at(0))) << 24) | (quint32(uchar(digest.at(1))) << 16) |
                  (quint32(uchar(digest.at(2))) << 8) | quint32(uchar(digest.at(3))));
}

QUrl KTServerLogging::reportURL(const QString &value, const QString &kind)
{
    const QString server = infoString(kReportServerKey).trimmed();
    if (server.isEmpty())
        return {};
    // A bare host is reached over HTTPS; a full address names its own scheme and port.
    QString scheme = QStringLiteral("https");
    QString host = server;
    std::optional<int> port;
    if (server.contains(QLatin1String("://"))) {
        const QUrl base(server);
        scheme = base.scheme();
        host = base.host();
        // QUrl answers -1 when the address names no port; the optional then stays empty.
        if (base.port() >= 0)
            port = base.port();
    }
    // The token is computed over the encoded value, so the query has to carry this same string.
    const QString encodedValue = encoded(value);
    const QString path = makeString(QStringLiteral("/cgi-bin/%@/report.cgi"), lw->appName().toLower());
    const QString query = makeString(QStringLiteral("value=%@&kind=%@&token=%i&udid=%@"), encodedValue, kind,
                                     token(encodedValue, kind), deviceIdentifier());
    return URLWithHost(host, path, query, {}, {}, {}, scheme, port);
}

bool KTServerLogging::send(const QString &value, const QString &kind)
{
    const QUrl report = reportURL(value, kind);
    if (report.isEmpty())
        return false;
    // Copied out so that the post, which may block for long, runs without the lock.
    Transport post;
    {
        QMutexLocker locker(&g_lock);
        post = transport();
    }
    if (!post) {
        lw_log_level(LogWarning, QStringLiteral("Warning: no network to send the event %@ %@"), value, kind);
        return false;
    }
    return post(report);
}

void KTServerLogging::log(const QString &value, const QString &kind)
{
    dispatch_async_back([value, kind] {
        if (online())
            send(value, kind);
    });
}

void KTServerLogging::log(const QString &value, const QString &kind, const QString &onceToken)
{
    dispatch_async_back([value, kind, onceToken] {
        if (!online())
            return;
        const QString key = onceMarkKey(value, onceToken);
        // Claimed while it is being sent, so an event logged twice at once goes out once.
        {
            QMutexLocker locker(&g_lock);
            // Check and claim happen under one lock; apart, two threads could both pass the check
            // and both send.
            if (defaultInt(key) != 0 || inFlight().contains(key))
                return;
            inFlight().insert(key);
        }
        // Marked only once the server has it: an event that could not go out is sent later.
        const bool posted = send(value, kind);
        // The mark is set before the claim is dropped, within one lock, so no other call can find
        // the event neither marked nor claimed.
        QMutexLocker locker(&g_lock);
        if (posted)
            setDefaultInt(key, 1);
        inFlight().remove(key);
    });
}

// Looks up the token as given and does not fall back to a hash, so an event logged with a null
// token is not found by passing null here.
bool KTServerLogging::logged(const QString &onceToken) { return defaultInt(kOnceMarkPrefix + onceToken) > 0; }

void KTServerLogging::clearOnceTokens()
{
    // The device id's key lacks the underscore of the prefix, so the id survives.
    for (const QString &key : userDefaults->dictionaryRepresentation().keys())
        if (key.startsWith(kOnceMarkPrefix))
            userDefaults->removeObject(key);
}

void KTServerLogging::setTransport(Transport post)
{
    // An empty transport is accepted and turns sending off: send() then warns and returns false.
    QMutexLocker locker(&g_lock);
    transport() = std::move(post);
}

void KTServerLogging::setOnlineProbe(OnlineProbe probe)
{
    QMutexLocker locker(&g_lock);
    onlineProbe() = probe ? std::move(probe) : OnlineProbe(hostIsOnline);
}
