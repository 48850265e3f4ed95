// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "updatecheck.h"

#include <lumakit/core/infovalues.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/textcodec.h>
#include <lumakit/foundation/urls.h>
#include <lumakit/network/http.h>
#include <lumakit/widgets/alert.h>

#include <QCoreApplication>

#include <atomic>
#include <limits>

// Fetches the update feed off the main thread and turns the answer into one of three alerts.
// checkForUpdates takes the g_checking flag and starts the download; the bytes return to the main
// thread, where the flag is released and reportUpdateCheck decodes and judges them. The feed is
// searched as plain text, not parsed as XML, so entities stay undecoded and a missing closing
// quote counts as no value. A failed download, undecodable bytes or a missing attribute all become
// an empty optional, which compare reports as Failed.
std::optional<QString> UpdateCheck::attribute(const QString &feed, const QString &name)
{
    // With the equals sign and quote in the marker, a longer attribute name that merely begins
    // with this one does not match. Spaces around the equals sign or single quotes do not match
    // either.
    const QString marker = name + QStringLiteral("=\"");
    const qsizetype start = feed.indexOf(marker);
    if (start < 0)
        return std::nullopt;
    const qsizetype valueStart = start + marker.size();
    const qsizetype end = feed.indexOf(QLatin1Char('"'), valueStart);
    if (end < 0)
        return std::nullopt;
    return feed.mid(valueStart, end - valueStart);
}

namespace {
// Expects digits only, which compare checks first. The limit is tested after each digit, so the
// 64-bit value cannot overflow however long the text is: "42" gives 4, then 42, while "3000000000"
// stops at 2147483647.
qint32 buildNumber(const QString &digits)
{
    qint64 value = 0;
    for (const QChar c : digits) {
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<qint32>::max())
            return std::numeric_limits<qint32>::max();
    }
    return qint32(value);
}
} // namespace

UpdateCheck::Outcome UpdateCheck::compare(const std::optional<QString> &feedBuild, qint32 runningBuild)
{
    if (!feedBuild)
        return Outcome::Failed;
    // Compares with ASCII digits because buildNumber subtracts '0', which would be wrong for
    // digits of other scripts. "1.2" fails here. With build 118 running, "120" is Available, while
    // "118" and "117" are UpToDate.
    for (const QChar c : *feedBuild)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Outcome::Failed;
    return buildNumber(*feedBuild) > runningBuild ? Outcome::Available : Outcome::UpToDate;
}

namespace {
// True from the start of a download until its result arrives on the main thread.
std::atomic<bool> g_checking{false};

void reportUpdateCheck(const std::optional<QByteArray> &bytes)
{
    const std::optional<QString> feed = bytes ? stringUTF8(*bytes) : std::nullopt;
    const std::optional<QString> build =
        feed ? UpdateCheck::attribute(*feed, QStringLiteral("sparkle:version")) : std::nullopt;
    switch (UpdateCheck::compare(build, lw->appBuildNumber())) {
    case UpdateCheck::Outcome::Failed:
        alert(QCoreApplication::translate("UpdateCheck", "Update Check Failed"),
              QCoreApplication::translate(
                  "UpdateCheck", "The update-check failed - please check your internet connection and try again."),
              QCoreApplication::translate("UpdateCheck", "OK"));
        return;
    case UpdateCheck::Outcome::UpToDate:
        alert(QCoreApplication::translate("UpdateCheck", "No Update Available"),
              QCoreApplication::translate("UpdateCheck", "This app is fully up-to-date."),
              QCoreApplication::translate("UpdateCheck", "Cool"));
        return;
    case UpdateCheck::Outcome::Available:
        break;
    }
    // Available implies that both feed and build hold a value, so they can be dereferenced from
    // here on. A missing short version only leaves its place in the message empty.
    const QString shortVersion =
        UpdateCheck::attribute(*feed, QStringLiteral("sparkle:shortVersionString")).value_or(QString());
    // All four values go into one arg() call, so a percent sign in the feed's text is not taken
    // for a placeholder. The new build is shown as the number that was compared, without leading
    // zeros and capped at the limit.
    const int answer =
        alert(QCoreApplication::translate("UpdateCheck", "Update Available"),
              QCoreApplication::translate(
                  "UpdateCheck", "An Update is available! You have version '%1 (%2)' but the newest version is "
                                 "'%3 (%4)'. Please use our 'Patchwell' to update to the newest version - it can "
                                 "also update your other apps!")
                  .arg(lw->appVersionString(), QString::number(lw->appBuildNumber()), shortVersion,
                       QString::number(buildNumber(*build))),
              QCoreApplication::translate("UpdateCheck", "Open Patchwell Homepage"),
              QCoreApplication::translate("UpdateCheck", "Cancel"));
    // Without a configured home page the first button just dismisses the alert.
    if (answer == AlertFirstButton && !infoString(kPatchwellHomepageKey).isEmpty())
        open(QUrl(infoString(kPatchwellHomepageKey)));
}
} // namespace

bool updateCheckAvailable()
{
    const QString feed = infoString(kFeedURLKey);
    // A relative address such as "feed.xml" is a valid QUrl too, hence the separate test for a
    // scheme.
    return !feed.isEmpty() && QUrl(feed, QUrl::StrictMode).isValid() && !QUrl(feed).scheme().isEmpty();
}

void checkForUpdates()
{
    // Comes before the flag is taken, so this early return cannot leave g_checking set and block
    // later checks.
    if (!updateCheckAvailable()) {
        lw_log_level(LogWarning, QStringLiteral("Warning: no update feed is configured"));
        alert(QCoreApplication::translate("UpdateCheck", "Update Check Failed"),
              QCoreApplication::translate("UpdateCheck", "This copy of %1 has no address to check for updates.")
                  .arg(lw->appName()),
              QCoreApplication::translate("UpdateCheck", "OK"));
        return;
    }
    // One check at a time: asking again while one runs waits for its answer.
    if (g_checking.exchange(true))
        return;
    // Captured by value, since the background work outlives this call.
    const QString feed = infoString(kFeedURLKey);
    dispatch_async_back([feed] {
        const std::optional<QByteArray> bytes = download(feed);
        dispatch_async_main([bytes] {
            // Cleared first because alert() returns only once the user has answered; a new check
            // can therefore start while the result is still on screen. A failed download passes
            // here as well, so it does not block the next attempt.
            g_checking = false;
            reportUpdateCheck(bytes);
        });
    });
}
