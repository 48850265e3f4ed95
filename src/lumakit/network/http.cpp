// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http.h"

#include <lumakit/foundation/textcodec.h>
#include <lumakit/foundation/toolrunner.h>
#include <lumakit/foundation/urls.h>

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>

#include <limits>
#include <memory>

namespace {
constexpr int kDefaultTimeoutMs = 60000;

int timeoutMs(double seconds)
{
    return seconds <= 0 ? 0 : int(std::min(seconds * 1000.0, double(std::numeric_limits<int>::max())));
}

// The default session: one thread of its own with its network access manager, so that
// completions never wait for the main thread and blocking callers there cannot hold
// them up.
class Session final
{
public:
    static Session &shared()
    {
        // Never destroyed: requests may still run while the process ends.
        static Session *session = [] {
            auto *created = new Session;
            qAddPostRoutine([] { Session::shared().stop(); });
            return created;
        }();
        return *session;
    }

    // Runs `work` on the session's thread with its manager.
    void run(std::function<void(QNetworkAccessManager &manager)> work)
    {
        QMetaObject::invokeMethod(
            m_context,
            [this, work = std::move(work)] {
                if (!m_manager)
                    m_manager = new QNetworkAccessManager(m_context);
                work(*m_manager);
            },
            Qt::QueuedConnection);
    }

private:
    Session()
    {
        m_thread.setObjectName(QStringLiteral("http session"));
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }

    void stop()
    {
        m_thread.quit();
        m_thread.wait(2000);
    }

    QThread m_thread;
    QObject *m_context = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
};

// Failure is no answer at all; an HTTP status, even an error status, brings a body.
std::optional<QByteArray> bodyOf(QNetworkReply *reply)
{
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError && !answered)
        return std::nullopt;
    return reply->readAll();
}

void deliver(QNetworkReply *reply, const ResultCallback &callback)
{
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, callback] {
        if (callback)
            callback(bodyOf(reply));
        reply->deleteLater();
    });
}

// A result slot that a late answer may still fill after the waiter has gone.
struct Waiter
{
    QSemaphore done;
    QMutex lock;
    std::optional<QByteArray> body;

    ResultCallback callback(const std::shared_ptr<Waiter> &self)
    {
        return [self](const std::optional<QByteArray> &result) {
            {
                QMutexLocker locker(&self->lock);
                self->body = result;
            }
            self->done.release();
        };
    }

    std::optional<QByteArray> wait(double seconds)
    {
        if (!done.tryAcquire(1, timeoutMs(seconds)))
            return std::nullopt;
        QMutexLocker locker(&lock);
        return body;
    }
};

template <typename Start> std::optional<QByteArray> blocking(double seconds, Start start)
{
    auto waiter = std::make_shared<Waiter>();
    start(waiter->callback(waiter));
    return waiter->wait(seconds);
}
} // namespace

QNetworkRequest request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kDefaultTimeoutMs);
    return request;
}

void addBasicAuthentication(QNetworkRequest &request, const QString &user, const QString &password)
{
    const QByteArray credentials = QStringLiteral("%1:%2").arg(user, password).toUtf8();
    request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
}

void performGET(const QUrl &url, ResultCallback callback)
{
    Session::shared().run([url, callback = std::move(callback)](QNetworkAccessManager &manager) {
        deliver(manager.get(request(url)), callback);
    });
}

void performPOST(const QUrl &url, ResultCallback callback)
{
    const QUrl target =
        URLWithHost(url.host(QUrl::FullyDecoded), url.path(QUrl::FullyDecoded), QString(),
                    url.userName(QUrl::FullyDecoded).isEmpty() ? QString() : url.userName(QUrl::FullyDecoded),
                    url.password(QUrl::FullyDecoded).isEmpty() ? QString() : url.password(QUrl::FullyDecoded),
                    url.hasFragment() ? url.fragment(QUrl::FullyDecoded) : QString(), url.scheme(),
                    url.port() >= 0 ? std::optional<int>(url.port()) : std::nullopt);
    const QByteArray body = url.hasQuery() ? url.query(QUrl::FullyEncoded).toUtf8() : QByteArray();
    Session::shared().run([target, body, callback = std::move(callback)](QNetworkAccessManager &manager) {
        QNetworkRequest post = request(target);
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        deliver(manager.post(post, body), callback);
    });
}

std::optional<QByteArray> performBlockingGET(const QUrl &url, double seconds)
{
    return blocking(seconds, [&](ResultCallback callback) { performGET(url, std::move(callback)); });
}

std::optional<QByteArray> performBlockingPOST(const QUrl &url, double seconds)
{
    return blocking(seconds, [&](ResultCallback callback) { performPOST(url, std::move(callback)); });
}

std::optional<QByteArray> downloadWithTimeout(const QNetworkRequest &request, double seconds, bool disableCache)
{
    return blocking(seconds, [&](ResultCallback callback) {
        // The request ends when the caller stops waiting, so a server that never answers
        // holds no reply (nor the uncached manager below) for ever.
        QNetworkRequest bounded = request;
        bounded.setTransferTimeout(std::max(1, timeoutMs(seconds)));
        Session::shared().run([bounded, disableCache, callback = std::move(callback)](QNetworkAccessManager &manager) {
            if (!disableCache) {
                deliver(manager.get(bounded), callback);
                return;
            }
            QNetworkRequest fresh = bounded;
            fresh.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            fresh.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            fresh.setRawHeader("Cache-Control", "no-cache");
            fresh.setRawHeader("Pragma", "no-cache");
            // A manager of its own, without any cache, for this request alone.
            auto *uncached = new QNetworkAccessManager;
            uncached->setCache(nullptr);
            QNetworkReply *reply = uncached->get(fresh);
            QObject::connect(reply, &QNetworkReply::finished, uncached, [reply, uncached, callback] {
                callback(bodyOf(reply));
                uncached->deleteLater();
            });
        });
    });
}

std::optional<QByteArray> download(const QNetworkRequest &request) { return downloadWithTimeout(request, 5, true); }

std::optional<QByteArray> download(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    return blocking(kDefaultTimeoutMs / 1000.0, [&](ResultCallback callback) { performGET(url, std::move(callback)); });
}

std::optional<QByteArray> download(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return download(url);
}

std::optional<QString> downloadWithCurl(const QUrl &url)
{
    return runAsTask({QStringLiteral("/usr/bin/curl"), QStringLiteral("-m"), QStringLiteral("30"), QStringLiteral("-s"),
                      url.toString(QUrl::FullyEncoded)});
}

std::optional<QString> downloadWithCurl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return downloadWithCurl(url);
}
