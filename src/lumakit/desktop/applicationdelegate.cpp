// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "applicationdelegate.h"

#include "ratingwindow.h"
#include "updatecheck.h"
#include <lumakit/services/interfacefiles.h>

#include <lumakit/desktop/crashreporter.h>
#include <lumakit/diagnostics/supportmail.h>

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <platform/userdefaults.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>

namespace {
// Counts how often the application is used, decides when to ask for a rating, and opens windows,
// web destinations and the update check on request. Usage counts and the record of earlier
// requests live in the user defaults, so they carry over between runs, while the minimum for being
// rateable is held in memory and must be set again. A request passes through the counters, the due
// test and the window, and is recorded only after the window was shown. The open rating window is
// tracked by a pointer that its close block clears.
constexpr qint64 kAskAgainAfterSeconds = 8467200; // 98 days
}

KTApplicationDelegate::KTApplicationDelegate(QObject *parent) : QObject(parent)
{
    setSupportDelegate(this);
    // Alt held while asking for support sends the settings along.
    setPreferencesKeyProbe([] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); });
}

KTApplicationDelegate::~KTApplicationDelegate()
{
    // The window is not deleted here and may outlive the delegate, so its callback is taken away
    // first.
    if (m_ratingWindowController)
        m_ratingWindowController->closeBlock = nullptr;
}

void KTApplicationDelegate::checkAndReportCrashesContaining(const QStringList &required, const QStringList &blacklisted,
                                                            const QString &destination)
{
    CheckAndReportCrashes(destination, required, blacklisted);
}

void KTApplicationDelegate::checkAndReportCrashesContaining(const QStringList &required, const QString &destination)
{
    // nullopt means that no exclusion list applies, whereas the required list is enforced even
    // when it is empty.
    CheckAndReportCrashes(destination, required, std::nullopt);
}

void KTApplicationDelegate::increaseUsagesBy(qint32 usages, qint32 ratingMinimum, qint32 feedbackThreshold,
                                             const QString &text, bool allowNow, bool forceNow)
{
    setMinimumUsagesForRating(ratingMinimum);
    const QString version = lw->appVersionString();
    const QString versionUsagesKey = makeString(QStringLiteral("lumakit_%@_usages"), version);
    const QString askedKey = makeString(QStringLiteral("lumakit_%@_asked"), version);
    // Both counters grow before any early return, so uses are counted even when no request may
    // appear now. The total feeds isRateable(), the count per version feeds the threshold below.
    setDefaultInt(QStringLiteral("lumakit_usages"), defaultInt(QStringLiteral("lumakit_usages")) + usages);
    setDefaultInt(versionUsagesKey, defaultInt(versionUsagesKey) + usages);
    if (!allowNow)
        return;

    const QDateTime askDate = defaultObject(QStringLiteral("lumakit_askdate")).toDateTime();
    // The date is shared by all versions, unlike the asked flag. After a request on day 0, a new
    // version that reaches its threshold on day 50 still waits until more than 98 days have
    // passed. No stored date counts as long enough.
    const bool quietLongEnough =
        !askDate.isValid() || askDate.secsTo(QDateTime::currentDateTimeUtc()) > kAskAgainAfterSeconds;
    const bool due = defaultInt(QStringLiteral("lumakit_dontaskagain")) == 0 && defaultInt(askedKey) == 0 &&
                     defaultInt(versionUsagesKey) >= feedbackThreshold && quietLongEnough;
    // forceNow overrides every condition in `due`, but not allowNow, which has already returned
    // above.
    if (!due && !forceNow)
        return;
    QString shown = text;
    // The placeholder receives the threshold, not the actual count: with a threshold of 20 and 23
    // uses the text says 20.
    shown.replace(QStringLiteral("[USAGES_ASKREVIEW]"), QString::number(feedbackThreshold));
    shown.replace(QStringLiteral("[APPNAME]"), lw->appName());
    if (!showRatingWindow(shown))
        return;
    m_lastRatingRequestText = shown;
    // Asked only once the user has really seen the question: a request that could not
    // be shown must not start the long wait before the next one.
    if (due) {
        // A forced request that was not due leaves both records untouched, so the regular one can
        // still come later.
        setDefaultInt(askedKey, 1);
        setDefaultObject(QStringLiteral("lumakit_askdate"), QDateTime::currentDateTimeUtc());
    }
}

bool KTApplicationDelegate::isRateable() const
{
    // The total must exceed the minimum: with a minimum of 5, five uses give false and six give
    // true. A minimum below 1 turns rating off.
    return m_minimumUsagesForRating >= 1 && defaultInt(QStringLiteral("lumakit_usages")) > m_minimumUsagesForRating;
}

void KTApplicationDelegate::setMinimumUsagesForRating(qint64 value)
{
    m_minimumUsagesForRating = value;
    Q_EMIT isRateableChanged();
}

bool KTApplicationDelegate::showRatingWindow(const QString &text)
{
    // Without a display there is no window for the user to see.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        lw_log_level(LogInfo, QStringLiteral("rating request not shown without a display: %@"), text);
        return false;
    }
    // A window whose feedback could go nowhere is not shown at all.
    if (!KTRatingWindowController::canOffer()) {
        lw_log_level(LogInfo, QStringLiteral("rating request not shown: no feedback address or rating page"));
        return false;
    }
    // An open window is reused and merely gets the new text; after closing, the block has cleared
    // the pointer and the next request builds a fresh one.
    if (!m_ratingWindowController) {
        m_ratingWindowController = new KTRatingWindowController;
        m_ratingWindowController->closeBlock = [self = QPointer(this)] {
            if (self)
                self->m_ratingWindowController = nullptr;
        };
    }
    m_ratingWindowController->show();
    m_ratingWindowController->raise();
    m_ratingWindowController->activateWindow();
    m_ratingWindowController->introTextField->setText(text);
    return true;
}

void KTApplicationDelegate::loadWindowLayout(const QString &name) { loadInterfaceFile(name, this); }

void KTApplicationDelegate::showWindow(QWidget *window, const QString &name)
{
    if (!window) {
        // Reached when loading the layout did not fill the caller's pointer. The logged 1 or 0
        // tells whether the layout file was there, which separates an unconnected window from a
        // missing file.
        const bool exists = QFileInfo::exists(makeString(QStringLiteral("%@/Base.lproj/%@.nib"), lw->resDir(), name));
        lw_log_level(LogError, QStringLiteral("Error: openWindow:nibName:(%@) failed %i"), name, exists ? 1 : 0);
        return;
    }
    window->show();
    // Clears only the minimized bit, so a maximized or full-screen window keeps that state.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

void KTApplicationDelegate::openURL(QObject *sender)
{
    // Only the low eight bits of the tag count: 300 becomes 44. A null sender or a missing
    // property gives 0.
    const int tag = sender ? sender->property("tag").toInt() : 0;
    ::openURL(quint8(tag & 0xff));
}

void KTApplicationDelegate::terminate(QObject *) { QCoreApplication::quit(); }

void KTApplicationDelegate::checkForUpdatesAction(QObject *) { checkForUpdates(); }
