// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "traypresenter.h"

#include "backupsizecache.h"
#include "batchprogress.h"
#include "deletequestion.h"
#include "shownnames.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/settings.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/foundation/makestring.h>
#include <ashvault/engine/backupfailures.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/namedimage.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/workspace.h>

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {
// The submenu's leading items come from the layout and stay.
constexpr qsizetype kFixedBackupItems = 3;
// Only the newest few backups are listed, so the submenu stays short with any number of
// them; "Show All Backups…" opens the window on all.
constexpr qsizetype kListedBackups = 15;
// Names wider than this are shortened in the middle; the tool tip shows them whole.
constexpr int kMaximumTitleWidth = 400;
// After a pass the tray icon is looked at again a moment later, once its last
// notifications have been handled.
constexpr std::chrono::milliseconds kIconRefreshDelay{200};

// A name as a menu title: shortened in the middle, "&" not taken for a mnemonic.
QString menuTitle(const QString &name, const QFontMetrics &metrics)
{
    return metrics.elidedText(name, Qt::ElideMiddle, kMaximumTitleWidth)
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// When the backup's item was deleted, as the Trash said; else when the backup was made.
QDateTime deletionDate(const QString &record, const QVariantMap &backupDates)
{
    const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(record);
    return origin && origin->deletionDate.isValid() ? origin->deletionDate : backupDates.value(record).toDateTime();
}
} // namespace

TrayPresenter::TrayPresenter(Ashvault *engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_sizes(new BackupSizeCache(BackupRecords::folderPath(), this))
{
    connect(m_sizes, &BackupSizeCache::totalReady, this, [this](qsizetype count, quint64 bytes) {
        m_count = count;
        m_bytes = bytes;
        refreshTooltip();
    });
    m_observerTokens << notificationCenter->addObserver(kBackupStatusChangedKey, [this](const auto &) {
        refreshStatusMenu();
        refreshMenubarIcon();
        refreshTooltip();
    });
    m_observerTokens << notificationCenter->addObserver(kBackupsChangedKey,
                                                        [this](const auto &) { refreshBackupMenu(); });
    if (!engine)
        return;
    connect(engine, &Ashvault::passStarted, this, [this] {
        if (Settings::changeIconDuringBackup.isOn())
            setMenubarImage(QStringLiteral("icon_menubar_inprogress"));
    });
    connect(engine, &Ashvault::passEnded, this,
            [this] { QTimer::singleShot(kIconRefreshDelay, this, &TrayPresenter::refreshMenubarIcon); });
}

TrayPresenter::~TrayPresenter()
{
    for (quint64 token : std::as_const(m_observerTokens))
        notificationCenter->removeObserver(token);
}

void TrayPresenter::refreshStatusMenu()
{
    if (!statusMenuItem)
        return;
    const bool on = Settings::backupStatus.isOn();
    const QList<BackupFailure> failures = BackupFailures::current();
    if (on && Ashvault::backupDiskAway()) {
        statusMenuItem->setText(tr("Status: paused, the disk that holds your backups is not connected"));
        statusMenuItem->setToolTip(QString());
        statusMenuItem->setIcon(namedImage(QStringLiteral("icon_status_error")));
        return;
    }
    if (on && !failures.isEmpty()) {
        // Backups are on but not all is well: say so, with the items and reasons on hover.
        statusMenuItem->setText(
            tr("Status: %n item(s) in the Trash could not be backed up", nullptr, int(failures.size())));
        QStringList lines;
        for (const BackupFailure &failure : failures)
            lines << shownName(failure.itemName) + QStringLiteral(": ") + failure.reason.shown();
        statusMenuItem->setToolTip(lines.join(QLatin1Char('\n')));
        statusMenuItem->setIcon(namedImage(QStringLiteral("icon_status_error")));
        return;
    }
    statusMenuItem->setToolTip(QString());
    statusMenuItem->setText(on ? tr("Status: backups enabled") : tr("Status: backups disabled"));
    statusMenuItem->setIcon(namedImage(on ? QStringLiteral("icon_status_ok") : QStringLiteral("icon_status_error")));
}

void TrayPresenter::refreshBackupMenu()
{
    const QStringList names = BackupRecords::backups(); // oldest first
    // Measured in the background (a known backup costs one lstat); the tool tip follows.
    m_count = names.size();
    m_bytes.reset();
    m_sizes->refresh(names);
    refreshTooltip();

    QMenu *submenu = backupsMenuItem ? backupsMenuItem->menu() : nullptr;
    if (!submenu)
        return;
    const QList<QAction *> items = submenu->actions();
    for (qsizetype i = kFixedBackupItems; i < items.size(); ++i)
        delete items.at(i); // an action leaves its menus when deleted
    if (names.isEmpty())
        return;

    // The newest backups, by when their items were deleted, newest first.
    const QVariantMap dates = BackupRecords::backupDates();
    QList<std::pair<QDateTime, QString>> newest;
    for (qsizetype i = names.size() - 1; i >= 0 && i >= names.size() - kListedBackups; --i)
        newest.append({deletionDate(names.at(i), dates), names.at(i)});
    std::stable_sort(newest.begin(), newest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    const QFontMetrics metrics(submenu->font());
    QList<QAction *> listed;
    listed.reserve(newest.size() + 2);
    for (const auto &[deleted, record] : std::as_const(newest)) {
        const QString name = shownItemName(record);
        // The date goes in the menu's second column, after the tab.
        auto *item = new QAction(menuTitle(name, metrics) + QLatin1Char('\t') +
                                     QLocale().toString(deleted.toLocalTime(), QLocale::ShortFormat),
                                 submenu);
        item->setToolTip(name);
        connect(item, &QAction::triggered, this, [this, record] {
            if (openBackup)
                openBackup(record);
        });
        listed << item;
    }
    auto *separator = new QAction(submenu);
    separator->setSeparator(true);
    listed << separator;
    auto *all = new QAction(tr("Show All Backups…"), submenu);
    all->setObjectName(QStringLiteral("showAllBackupsMenuItem"));
    connect(all, &QAction::triggered, this, [this] {
        if (showAllBackups)
            showAllBackups();
    });
    listed << all;
    submenu->addActions(listed);
}

QString TrayPresenter::tooltip() const
{
    QString status;
    if (!Settings::backupStatus.isOn())
        status = tr("Off");
    else if (Ashvault::backupDiskAway())
        status = tr("Paused, the disk that holds your backups is not connected");
    else if (const qsizetype failed = BackupFailures::current().size(); failed > 0)
        status = tr("On, %n item(s) could not be backed up", nullptr, int(failed));
    else
        status = tr("On");
    const QString count = tr("%n backup(s)", nullptr, int(m_count));
    const QString backups = m_bytes ? tr("%1, %2").arg(count, formattedByteSize(qint64(*m_bytes))) : count;
    return tr("%1: %2 \u2014 %3").arg(QGuiApplication::applicationDisplayName(), status, backups);
}

void TrayPresenter::refreshTooltip()
{
    if (visibilityManager)
        visibilityManager->setMenuTooltip(tooltip());
}

void TrayPresenter::refreshMenubarIcon()
{
    setMenubarImage(Settings::backupStatus.isOn() && !Ashvault::backupDiskAway()
                        ? QStringLiteral("icon_menubar_ok")
                        : QStringLiteral("icon_menubar_pause"));
}

void TrayPresenter::refreshGUI()
{
    refreshBackupMenu(); // and the tool tip
    refreshStatusMenu();
    refreshMenubarIcon();
}

void TrayPresenter::setMenubarImage(const QString &imageName)
{
    if (visibilityManager)
        visibilityManager->setMenubarIcon(namedImage(imageName));
}

void TrayPresenter::openBackupFolder() { workspace->openURL(lw->suppURL()); }

void TrayPresenter::openFullDiskPreferences()
{
    // A sandboxed install is granted access in the desktop's application settings;
    // otherwise the Trash itself is what the user needs to look at.
    const bool sandboxed = QFile::exists(QStringLiteral("/.flatpak-info"));
    if (sandboxed && QFile::exists(QStringLiteral("/usr/bin/gnome-control-center")) &&
        workspace->launchApplication(QStringLiteral("/usr/bin/gnome-control-center"), {QStringLiteral("applications")}))
        return;
    StandardFolders::ensureTrashFolders();
    workspace->openURL(QUrl::fromLocalFile(StandardFolders::trashFilesFolder()));
}

void TrayPresenter::deleteAllBackups()
{
    // Measuring every backup can take long: done in the background, then asked on the main thread.
    dispatch_async_back([self = QPointer(this)] {
        const Ashvault::BackupsTotal total = Ashvault::measureBackups();
        dispatch_async_main([self, count = total.count, bytes = total.bytes] {
            if (!self || !self->m_engine)
                return;
            if (count == 0) {
                alert(tr("There are no backups to delete."), QString(), tr("OK"));
                return;
            }
            // Cancel is the default: Return must not delete every backup.
            const bool answer = DeleteQuestion::askAll(count, bytes);
            // Only recorded backups go; what else lies in the folder stays.
            if (answer && self && self->m_engine)
                deleteBackupsShowingProgress(BackupRecords::backups(), bytes,
                                             self->progressWindow ? self->progressWindow() : nullptr, [](int missing) {
                                                 for (int i = 0; i < missing; ++i)
                                                     systemBeep();
                                             });
        });
    });
}
