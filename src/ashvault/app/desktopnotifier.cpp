// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktopnotifier.h"

#include "emptyingundorunner.h"
#include "statusdisplay.h"
#include "shownnames.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/settings.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <platform/desktopnotifications.h>
#include <platform/notificationcenter.h>

#include <QLocale>
#include <QPointer>

namespace {
// Lines listed in one notification for several items; the rest are counted.
constexpr qsizetype kListedFailures = 5;

bool notificationsWanted() { return Settings::desktopNotifications.isOn(); }

// Identifies a failure by item and reason together, so the same item failing for another reason
// counts as new. Two items with equal names and reasons share a key: both are listed when they
// turn up in the same pass, but one that joins later is taken as already told.
QString failureKey(const BackupFailure &failure)
{
    return failure.itemName + QLatin1Char('\n') + failure.reason.english();
}
} // namespace

// Takes the present failures and the backup switch as already known, so starting up announces
// neither; later notifications come from changes measured against this state. The failures are
// read before the observers are added, which gives the first status change something to compare
// with.
DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent), m_wasOn(Settings::backupStatus.isOn())
{
    for (const BackupFailure &failure : BackupFailures::current())
        m_announcedFailures.insert(failureKey(failure));

    // The engine may post from its background work: each is handled on the main thread.
    const auto onMainThread = [self = QPointer(this)](auto handler) {
        return [self, handler](const NotificationCenter::Notification &notification) {
            // The queued call runs after the observer has returned, so it carries its own copy of
            // userInfo instead of the notification reference. The QPointer is tested again on
            // arrival, because the notifier may be destroyed while the call waits.
            QMetaObject::invokeMethod(
                self.data(),
                [self, handler, userInfo = notification.userInfo] {
                    if (self)
                        handler(self.data(), userInfo);
                },
                Qt::QueuedConnection);
        };
    };
    m_observerTokens << notificationCenter->addObserver(
        kBackupStatusChangedKey,
        onMainThread([](DesktopNotifier *self, const QVariantMap &) { self->statusChanged(); }));
    m_observerTokens << notificationCenter->addObserver(
        kBackupsTrimmedKey,
        onMainThread([](DesktopNotifier *self, const QVariantMap &userInfo) { self->backupsTrimmed(userInfo); }));
    m_observerTokens << notificationCenter->addObserver(
        kTrashEmptiedKey,
        onMainThread([](DesktopNotifier *self, const QVariantMap &userInfo) { self->trashEmptied(userInfo); }));
    m_observerTokens << notificationCenter->addObserver(
        kTrashDiskOfferedKey,
        onMainThread([](DesktopNotifier *self, const QVariantMap &userInfo) { self->trashDiskOffered(userInfo); }));
}

DesktopNotifier::~DesktopNotifier()
{
    // The center's observers are removed by the tokens collected in the constructor; calls already
    // queued are stopped by their own QPointer check.
    for (const quint64 token : std::as_const(m_observerTokens))
        notificationCenter->removeObserver(token);
}

// Makes three separate comparisons with the last known state: failures, the backup switch and the
// backup disk. Each remembers the new state even while notifications are turned off, so turning
// them on later does not bring up old events.
void DesktopNotifier::statusChanged()
{
    // Failures: only those not told before. One that leaves the list is forgotten, so it
    // is told again should it come back.
    const QList<BackupFailure> failures = BackupFailures::current();
    QSet<QString> current;
    QList<BackupFailure> fresh;
    for (const BackupFailure &failure : failures) {
        const QString key = failureKey(failure);
        current.insert(key);
        if (!m_announcedFailures.contains(key))
            fresh << failure;
    }
    // Replaced, not merged: with A and B known and B and C now failing, C is announced and A is
    // forgotten. Doing this before the wish for notifications is checked marks silent failures as
    // told too.
    m_announcedFailures = current;
    if (!fresh.isEmpty() && notificationsWanted()) {
        if (fresh.size() == 1) {
            DesktopNotifications::show(tr("Could not back up “%1”").arg(shownName(fresh.first().itemName)),
                                       fresh.first().reason.shown());
        } else {
            QStringList lines;
            // With seven new failures, five get a line and the last line counts the other two,
            // while the headline still says seven.
            for (const BackupFailure &failure : fresh.mid(0, kListedFailures))
                lines << shownName(failure.itemName) + QStringLiteral(": ") + failure.reason.shown();
            if (fresh.size() > kListedFailures)
                lines << tr("…and %n more", nullptr, int(fresh.size() - kListedFailures));
            DesktopNotifications::show(tr("%n item(s) in the Trash could not be backed up", nullptr, int(fresh.size())),
                                       lines.join(QLatin1Char('\n')));
        }
    }

    // Switched off: by a check when the status now names a reason (the user's own switch
    // leaves the plain "turned off" status).
    const bool on = Settings::backupStatus.isOn();
    if (m_wasOn && !on && notificationsWanted()) {
        const StatusDisplay status = StatusDisplay::current();
        // The icon's name is what tells the two cases apart, so it has to match the one
        // StatusDisplay sets; renaming it there alone would silence this notification.
        if (status.imageName == QLatin1String("icon_status_error")) {
            DesktopNotifications::show(tr("Automatic backup was turned off"), status.reason());
        }
    }
    m_wasOn = on;

    // The disk counts as away only while backup is on. Switching backup off therefore clears the
    // state, and switching it on again with the disk still gone tells the user once more.
    const bool away = on && Ashvault::backupDiskAway();
    if (away && !m_wasAway && notificationsWanted())
        DesktopNotifications::show(tr("The disk that holds your backups is not connected"),
                                   tr("Backup is paused until the disk is connected again. Nothing is written "
                                      "to the backup folder meanwhile."));
    m_wasAway = away;
}

void DesktopNotifier::backupsTrimmed(const QVariantMap &userInfo)
{
    // A missing or unreadable Count reads as 0 and ends here, so no notification speaks of zero
    // backups.
    const qint64 count = userInfo.value(QStringLiteral("Count")).toLongLong();
    if (count <= 0 || !notificationsWanted())
        return;
    const QString size = formattedByteSize(userInfo.value(QStringLiteral("Bytes")).toLongLong());
    // Any reason other than “age”, a missing one included, gets the size limit wording.
    const bool byAge = userInfo.value(QStringLiteral("Reason")).toString() == QLatin1String("age");
    const QString summary = tr("%n backup(s) were deleted", nullptr, int(count));
    const QString body = byAge ? tr("Backups older than the limit in the settings were deleted, %1 in all.").arg(size)
                               : tr("The oldest backups were deleted to keep the backup folder under its size "
                                    "limit, %1 in all.")
                                     .arg(size);
    DesktopNotifications::show(summary, body);
}

// Remembers nothing between calls, so each post gives a notification while they are wanted;
// limiting repeats is up to the sender.
void DesktopNotifier::trashDiskOffered(const QVariantMap &userInfo)
{
    if (!notificationsWanted())
        return;
    const QString disk = userInfo.value(QStringLiteral("MountPoint")).toString();
    DesktopNotifications::show(tr("The Trash of %1 is not backed up").arg(disk),
                               tr("Items deleted on this removable disk are not protected. To back them up, "
                                  "switch the disk on under Other Disks in Ashvault's settings."));
}

// The emptying's date ties everything together: Undo and Show pass it on to find the emptying, and
// the notification's identifier is built from it. Reports with the same date thus share one
// notification, and the milliseconds keep apart two emptyings within the same second.
void DesktopNotifier::trashEmptied(const QVariantMap &userInfo)
{
    const int count = int(userInfo.value(QStringLiteral("Count")).toLongLong());
    if (count <= 0 || !notificationsWanted())
        return;
    const QString size = formattedByteSize(userInfo.value(QStringLiteral("Bytes")).toLongLong());
    const QString disk = userInfo.value(QStringLiteral("Disk")).toString();
    const QDateTime date = userInfo.value(QStringLiteral("Date")).toDateTime();
    const QString kept = tr("Ashvault kept %n item(s) (%1)", nullptr, int(count)).arg(size);
    // Disk and kept text go in through one arg() call, so a percent sign and digit in a disk's
    // name is not taken for a place to fill.
    const QString summary =
        disk.isEmpty() ? tr("Trash emptied \u2014 %1").arg(kept) : tr("Trash of %1 emptied \u2014 %2").arg(disk, kept);
    DesktopNotifications::show(summary,
                               tr("Undo puts them all back into the Trash, with their original places and dates."),
                               {{tr("Undo"), [date] { EmptyingUndoRunner::instance().undo(date); }},
                                // A click on the notification shows what it is about; only the button undoes.
                                {tr("Show"),
                                 [self = QPointer(this), date] {
                                     // The click may come long after the notification was shown,
                                     // when the notifier is gone or no showEmptying is set; it
                                     // then does nothing. Undo needs no such check, since it
                                     // captures just the date and goes to the shared runner.
                                     if (self && self->showEmptying)
                                         self->showEmptying(date);
                                 },
                                 true}},
                               // A Trash that empties over several passes grows one notification.
                               QStringLiteral("emptying ") + date.toString(Qt::ISODateWithMs));
}
