// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "emptyingundorunner.h"

#include "batchprogress.h"

#include <ashvault/engine/emptyingundo.h>
#include <ashvault/engine/settings.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/widgets/progresssheets.h>
#include <platform/desktopnotifications.h>

#include <QLocale>
#include <QMessageBox>

#include <atomic>
#include <memory>

namespace {
// Names listed in a message; the rest are counted.
constexpr qsizetype kListedNames = 5;

// Seven names give the first five and "and 2 more"; exactly five are listed with nothing after
// them.
QString listed(const QStringList &names)
{
    const QString text = names.mid(0, kListedNames).join(EmptyingUndoRunner::tr(", "));
    if (names.size() > kListedNames)
        return EmptyingUndoRunner::tr("%1 and %n more", nullptr, int(names.size() - kListedNames)).arg(text);
    return text;
}
} // namespace

EmptyingUndoRunner &EmptyingUndoRunner::instance()
{
    // Made at the first call and never deleted, so it is not destroyed among the statics at exit.
    static EmptyingUndoRunner *shared = new EmptyingUndoRunner;
    return *shared;
}

std::optional<BackupRecords::Emptying> EmptyingUndoRunner::undoable()
{
    const std::optional<BackupRecords::Emptying> latest = EmptyingUndo::nth(1);
    if (!latest)
        return std::nullopt;
    // With 9 of 12 backups in the Trash there is something left to undo; with all 12 there, or an
    // emptying without backups, the answer is nullopt.
    if (EmptyingUndo::inTrash(latest->backups).size() < latest->backups.size())
        return latest;
    return std::nullopt;
}

QString EmptyingUndoRunner::title(const BackupRecords::Emptying &emptying)
{
    const QDateTime local = emptying.date.toLocalTime();
    const QLocale locale;
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    const qsizetype count = emptying.backups.size();
    const QString items = tr("%n item(s)", nullptr, int(count));
    // Counts calendar days in local time, not spans of 24 hours: an emptying at 23:50 is
    // "yesterday" at 00:10. A date ahead of today gives a negative number and is written out in
    // full.
    const qint64 daysAgo = local.date().daysTo(QDate::currentDate());
    if (daysAgo == 0)
        return tr("Emptied today at %1 \u2014 %2").arg(time, items);
    if (daysAgo == 1)
        return tr("Emptied yesterday at %1 \u2014 %2").arg(time, items);
    return tr("Emptied on %1 at %2 \u2014 %3").arg(locale.toString(local.date(), QLocale::ShortFormat), time, items);
}

// Checks and opens the progress sheet on the main thread, undoes in the background, then returns
// to the main thread to close the sheet and tell the outcome. m_running is touched on the main
// thread only, so it needs no lock.
void EmptyingUndoRunner::undo(const QDateTime &emptyingDate)
{
    if (m_running)
        return;
    const std::optional<BackupRecords::Emptying> found = EmptyingUndo::withDate(emptyingDate);
    if (!found)
        return;
    const BackupRecords::Emptying emptying = *found;
    m_running = true;
    QPointer<QWidget> host = progressWindow ? progressWindow() : nullptr;
    // Remembered now, because a null host later may also mean that the window was closed
    // meanwhile. Only a host made here may be deleted at the end.
    const bool ownHost = !host;
    if (ownHost) {
        host = new QWidget(nullptr, Qt::Window);
        host->setAttribute(Qt::WA_DontShowOnScreen);
    }
    // Shared by the sheet's cancel action and the background work, so the flag outlives whichever
    // finishes first; atomic because they may use it from different threads.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    beginCountedProgress(host, tr("Putting %n Item(s) Back into the Trash", nullptr, int(emptying.backups.size())),
                         [cancel] { *cancel = true; });
    auto pace = std::make_shared<ProgressPace>();
    dispatch_async_back([self = QPointer(this), emptying, host, ownHost, cancel, pace] {
        auto outcome = std::make_shared<EmptyingUndo::Outcome>();
        *outcome = EmptyingUndo::undo(
            emptying,
            [host, pace](qsizetype done, qsizetype total) {
                if (!pace->due(done, total))
                    return;
                // Widgets may be touched on the main thread only, so the worker just posts the
                // numbers, and only when the pace says an update is due.
                dispatch_async_main([host, done, total] {
                    const BatchProgress progress{done, total};
                    setCountedProgress(host, progress.percent(), progress.text());
                });
            },
            cancel.get());
        dispatch_async_main([self, host, ownHost, outcome] {
            // The sheet is closed and the own host deleted before self is checked, so neither
            // stays behind if the runner is gone.
            endCountedProgress(host);
            if (ownHost && host)
                host->deleteLater();
            if (!self)
                return;
            // Cleared before finished is emitted, so a receiver can start the next undo or read
            // isRunning() correctly. tell() runs first, as its summary is the signal's argument.
            self->m_running = false;
            Q_EMIT self->finished(self->tell(*outcome));
        });
    });
}

QString EmptyingUndoRunner::tell(const EmptyingUndo::Outcome &outcome)
{
    const int put = int(outcome.putBack.size());
    const int already = int(outcome.alreadyInTrash.size());
    QString summary;
    QStringList details;
    // A missing disk is told alone: the other lists of the outcome are not looked at.
    if (!outcome.missingDisk.isEmpty()) {
        summary = tr("Nothing was put back into the Trash");
        details << tr("The disk whose Trash was emptied, %1, is not connected. Connect it and undo again.")
                       .arg(displayPath(outcome.missingDisk));
    } else {
        summary = already > 0 && put == 0 ? tr("Everything is in the Trash already")
                                          : tr("%n item(s) put back into the Trash", nullptr, int(put));
        // With 3 put back and 2 there before, the summary says 3 and this line adds the 2. When
        // none were put back, the summary itself speaks of those already there.
        if (already > 0 && put > 0)
            details << tr("%n item(s) were in the Trash already.", nullptr, int(already));
        if (!outcome.gone.isEmpty())
            details << tr("Not there any more, their backups removed since: %1.").arg(listed(outcome.gone));
        QStringList failed;
        for (const auto &[backup, reason] : outcome.failed)
            failed << BackupRecords::originalName(backup) + QStringLiteral(": ") + reason.shown();
        if (!failed.isEmpty())
            details << tr("Could not be put back: %1").arg(listed(failed));
        if (outcome.cancelled)
            details << tr("Stopped before the end: the items not listed above were not put back.");
    }
    const bool problem = !outcome.complete();
    // A notification is used only for a complete outcome with the setting on; with the setting
    // off, even a success is told in a message box.
    if (!problem && Settings::desktopNotifications.isOn()) {
        DesktopNotifications::show(summary, details.join(QLatin1Char(' ')));
        return summary;
    }
    auto *box =
        new QMessageBox(problem ? QMessageBox::Warning : QMessageBox::Information, summary,
                        details.join(QLatin1Char('\n')), QMessageBox::Ok, progressWindow ? progressWindow() : nullptr);
    box->setText(summary);
    box->setInformativeText(details.join(QLatin1Char('\n')));
    // Nothing keeps the box after this method, so it deletes itself when closed. Being non-modal,
    // it lets tell() return at once, and finished does not wait for the user.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return summary;
}
