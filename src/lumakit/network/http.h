// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Talking to web servers. Failures (no network, unknown host, invalid URL, the
// request's own time-out) show only as nullopt; HTTP status codes are not examined,
// so an error page's body counts as a result. Nothing here logs.

// The response body, or nullopt when the request failed. Runs on the session's own
// thread, never on the main thread: work for the window must be moved there.
using ResultCallback = std::function<void(const std::optional<QByteArray> &body)>;

// A request with the default cache policy and the default time-out (60 seconds).
QNetworkRequest request(const QUrl &url);
// Sets "Authorization" to "Basic " and the Base64 form of "user:password" (UTF-8).
void addBasicAuthentication(QNetworkRequest &request, const QString &user, const QString &password);

// Return at once; the callback runs later on the session's thread.
void performGET(const QUrl &url, ResultCallback callback);
// POST to the URL without its query; the query, still percent-encoded as it stands,
// is the form-encoded body (empty without a query).
void performPOST(const QUrl &url, ResultCallback callback);

// The same, waiting at most `seconds` on the calling thread (the main thread included:
// the window is held for the limit at most). nullopt when the limit passed first; the
// request goes on and its late result is dropped.
std::optional<QByteArray> performBlockingGET(const QUrl &url, double seconds);
std::optional<QByteArray> performBlockingPOST(const QUrl &url, double seconds);

// Sends the request and waits at most `seconds`. With disableCache the request goes
// through a session of its own that keeps no cache, asking every cache on the way to
// step aside.
std::optional<QByteArray> downloadWithTimeout(const QNetworkRequest &request, double seconds, bool disableCache);
// A limit of 5 seconds and no cache.
std::optional<QByteArray> download(const QNetworkRequest &request);
// The whole resource at a file or network URL, read synchronously with the default
// time-out; nullopt on failure.
std::optional<QByteArray> download(const QUrl &url);
// The text parsed as a URL; nullopt, without any traffic, for an invalid one.
std::optional<QByteArray> download(const QString &text);

// "/usr/bin/curl -m 30 -s URL" through the tool runner; what it printed, or nullopt
// when it cannot be started.
std::optional<QString> downloadWithCurl(const QUrl &url);
std::optional<QString> downloadWithCurl(const QString &text);
