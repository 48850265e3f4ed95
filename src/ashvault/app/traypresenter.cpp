#include "traypresenter.h"

#include "batchprogress.h"
#include "deletequestion.h"
#include "shownnames.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/settings.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/namedimage.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/workspace.h>

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>

#include <chrono>

namespace {
// The submenu's leading items come from the layout and stay.
constexpr qsizetype kFixedBackupItems = 3;
// Only the newest backups are listed, so the submenu opens at once with any number of
// them; one last line counts the rest.
constexpr qsizetype kListedBackups = 100;
// Names wider than this are shortened in the middle; the tool tip shows them whole.
constexpr int kMaximumTitleWidth = 400;
// After a pass the tray icon is looked at again a moment later, once its last
// notifications have been handled.
constexpr std::chrono::milliseconds kIconRefreshDelay{200};

// A backup's name as a menu title: shown on one line, "&" not taken for a mnemonic.
QString menuTitle(const QString &recordName, const QFontMetrics &metrics)
{
    return metrics.elidedText(shownName(recordName), Qt::ElideMiddle, kMaximumTitleWidth)
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

TrayPresenter::TrayPresenter(Ashvault *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    m_observerTokens << notificationCenter->addObserver(kBackupStatusChangedKey, [this](const auto &) {
        refreshStatusMenu();
        refreshMenubarIcon();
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
        statusMenuItem->setText(QStringLiteral("Status: paused, the disk that holds your backups is not connected"));
        statusMenuItem->setToolTip(QString());
        statusMenuItem->setIcon(namedImage(QStringLiteral("icon_status_error")));
        return;
    }
    if (on && !failures.isEmpty()) {
        // Backups are on but not all is well: say so, with the items and reasons on hover.
        statusMenuItem->setText(
            failures.size() == 1 ? QStringLiteral("Status: 1 item in the Trash could not be backed up")
                                 : makeString(QStringLiteral("Status: %lli items in the Trash could not be backed up"),
                                              qint64(failures.size())));
        QStringList lines;
        for (const BackupFailure &failure : failures)
            lines << shownName(failure.itemName) + QStringLiteral(": ") + failure.reason;
        statusMenuItem->setToolTip(lines.join(QLatin1Char('\n')));
        statusMenuItem->setIcon(namedImage(QStringLiteral("icon_status_error")));
        return;
    }
    statusMenuItem->setToolTip(QString());
    statusMenuItem->setText(on ? QStringLiteral("Status: backups enabled")
                               : QStringLiteral("Status: backups disabled"));
    statusMenuItem->setIcon(namedImage(on ? QStringLiteral("icon_status_ok") : QStringLiteral("icon_status_error")));
}

void TrayPresenter::refreshBackupMenu()
{
    QMenu *submenu = backupsMenuItem ? backupsMenuItem->menu() : nullptr;
    if (!submenu)
        return;
    const QList<QAction *> items = submenu->actions();
    for (qsizetype i = kFixedBackupItems; i < items.size(); ++i)
        delete items.at(i); // an action leaves its menus when deleted

    const QStringList names = BackupRecords::backups(); // oldest first
    const QFontMetrics metrics(submenu->font());
    QList<QAction *> listed;
    const qsizetype shown = qMin(names.size(), kListedBackups);
    listed.reserve(shown + 1);
    for (qsizetype i = names.size() - 1; i >= names.size() - shown; --i) {
        auto *item = new QAction(menuTitle(names.at(i), metrics), submenu);
        item->setToolTip(shownName(names.at(i)));
        item->setEnabled(false); // for information only
        listed << item;
    }
    if (const qsizetype rest = names.size() - shown; rest > 0) {
        auto *more = new QAction(makeString(QStringLiteral("…and %lli more"), qint64(rest)), submenu);
        more->setEnabled(false);
        listed << more;
    }
    submenu->addActions(listed);
}

void TrayPresenter::refreshMenubarIcon()
{
    setMenubarImage(Settings::backupStatus.isOn() && !Ashvault::backupDiskAway()
                        ? QStringLiteral("icon_menubar_ok")
                        : QStringLiteral("icon_menubar_pause"));
}

void TrayPresenter::refreshGUI()
{
    refreshBackupMenu();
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
