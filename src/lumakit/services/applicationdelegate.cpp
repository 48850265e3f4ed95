#include "applicationdelegate.h"

#include "interfacefiles.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <platform/userdefaults.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>

namespace {
constexpr qint64 kAskAgainAfterSeconds = 8467200; // 98 days
}

KTApplicationDelegate::KTApplicationDelegate(QObject *parent) : QObject(parent) {}
KTApplicationDelegate::~KTApplicationDelegate() = default;

// Crash reports are looked for once a crash-log reader exists; until then there is nothing to offer.
void KTApplicationDelegate::checkAndReportCrashesContaining(const QStringList &, const QStringList &, const QString &) {}

void KTApplicationDelegate::checkAndReportCrashesContaining(const QStringList &required, const QString &destination)
{
    checkAndReportCrashesContaining(required, {}, destination);
}

// Counting happens on each call, while asking needs allowNow. forceNow skips the conditions in
// `due`, but it does not override a false allowNow.
void KTApplicationDelegate::increaseUsagesBy(qint32 usages, qint32 ratingMinimum, qint32 feedbackThreshold,
                                             const QString &text, bool allowNow, bool forceNow)
{
    setMinimumUsagesForRating(ratingMinimum);
    const QString version = lw->appVersionString();
    const QString versionUsagesKey = makeString(QStringLiteral("lumakit_%@_usages"), version);
    const QString askedKey = makeString(QStringLiteral("lumakit_%@_asked"), version);
    // Two counters grow together: this total across versions feeds isRateable, and the one for the
    // current version is compared with feedbackThreshold below.
    setDefaultInt(QStringLiteral("lumakit_usages"), defaultInt(QStringLiteral("lumakit_usages")) + usages);
    setDefaultInt(versionUsagesKey, defaultInt(versionUsagesKey) + usages);
    if (!allowNow)
        return;

    // Before the first request nothing is stored, the date is invalid, and the waiting time counts
    // as over.
    const QDateTime askDate = defaultObject(QStringLiteral("lumakit_askdate")).toDateTime();
    const bool quietLongEnough = !askDate.isValid()
                                 || askDate.secsTo(QDateTime::currentDateTimeUtc()) > kAskAgainAfterSeconds;
    // The threshold is inclusive: with 20, the twentieth use of this version is enough. A version
    // that has already asked does not become due again, however long ago that was.
    const bool due = defaultInt(QStringLiteral("lumakit_dontaskagain")) == 0 && defaultInt(askedKey) == 0
                     && defaultInt(versionUsagesKey) >= feedbackThreshold && quietLongEnough;
    if (!due && !forceNow)
        return;
    QString shown = text;
    shown.replace(QStringLiteral("[USAGES_ASKREVIEW]"), QString::number(feedbackThreshold));
    shown.replace(QStringLiteral("[APPNAME]"), lw->appName());
    if (!showRatingWindow(shown))
        return;
    m_lastRatingRequestText = shown;
    // Asked only once the user has really seen the question: a request that could not
    // be shown must not start the long wait before the next one.
    if (due) {
        // A request shown only because of forceNow skips this, so it neither uses up this
        // version's request nor restarts the wait.
        setDefaultInt(askedKey, 1);
        setDefaultObject(QStringLiteral("lumakit_askdate"), QDateTime::currentDateTimeUtc());
    }
}

bool KTApplicationDelegate::isRateable() const
{
    // The comparison is strict: with a minimum of 10, ten uses are not enough and eleven are. A
    // minimum below 1, such as the initial 0, switches rating off.
    return m_minimumUsagesForRating >= 1 && defaultInt(QStringLiteral("lumakit_usages")) > m_minimumUsagesForRating;
}

void KTApplicationDelegate::setMinimumUsagesForRating(qint64 value)
{
    m_minimumUsagesForRating = value;
    Q_EMIT isRateableChanged();
}

// There is no rating window in this build: the request is logged and counts as not shown.
bool KTApplicationDelegate::showRatingWindow(const QString &text)
{
    lw_log_level(LogInfo, QStringLiteral("rating request not shown, there is no rating window: %@"), text);
    return false;
}

void KTApplicationDelegate::loadWindowLayout(const QString &name) { loadInterfaceFile(name, this); }

void KTApplicationDelegate::showWindow(QWidget *window, const QString &name)
{
    if (!window) {
        // The logged 1 or 0 separates a layout file that exists but left the window pointer empty
        // from one that is not there.
        const bool exists = QFileInfo::exists(makeString(QStringLiteral("%@/Base.lproj/%@.nib"), lw->resDir(), name));
        lw_log_level(LogError, QStringLiteral("Error: openWindow:nibName:(%@) failed %i"), name, exists ? 1 : 0);
        return;
    }
    window->show();
    // Clearing only the minimized bit brings a minimized window back and keeps other states, such
    // as maximized.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

// Web destinations are numbered by the support code; with no addresses configured there is nothing to open.
void KTApplicationDelegate::openURL(QObject *sender)
{
    const int tag = sender ? sender->property("tag").toInt() : 0;
    lw_log_level(LogInfo, QStringLiteral("no web destination configured for %i"), tag & 0xff);
}

void KTApplicationDelegate::terminate(QObject *) { QCoreApplication::quit(); }

// There is no update feed configured; the check has nothing to ask.
void KTApplicationDelegate::checkForUpdatesAction(QObject *) {}
