// The status line, the backups submenu and the tray icon, kept up to date from the
// engine's notifications.
#include "ashvault.h"

#include "backuprecords.h"
#include "keys.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/makestring.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/services/visibilitymanager.h>
#include <lumakit/views/namedimage.h>

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

namespace {
// The submenu's leading items come from the layout and stay.
constexpr qsizetype kFixedBackupItems = 3;
// Only the newest backups are listed, so the submenu opens at once with any number of
// them; one last line counts the rest.
constexpr qsizetype kListedBackups = 100;
// Names wider than this are shortened in the middle; the tool tip shows them whole.
constexpr int kMaximumTitleWidth = 400;

// A backup name as a menu title: shown as it is, except what a menu would read as markup
// ("&" marks a mnemonic, a tab starts the shortcut column) or cannot draw on one line.
QString menuTitle(const QString &name, const QFontMetrics &metrics)
{
    QString shown = name;
    for (QChar &c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar::ReplacementCharacter;
    shown = metrics.elidedText(shown, Qt::ElideMiddle, kMaximumTitleWidth);
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

void Ashvault::refreshStatusMenu()
{
    if (!statusMenuItem)
        return;
    const bool on = defaultInt(kBackupStatusKey) != 0;
    const QList<BackupFailure> failures = BackupFailures::current();
    if (on && !failures.isEmpty()) {
        // Backups are on but not all is well: say so, with the items and reasons on hover.
        statusMenuItem->setText(failures.size() == 1
                                    ? QStringLiteral("Status: 1 item in the Trash could not be backed up")
                                    : makeString(QStringLiteral("Status: %lli items in the Trash could not be backed up"),
                                                 qint64(failures.size())));
        QStringList lines;
        for (const BackupFailure &failure : failures)
            lines << displayName(failure.itemName) + QStringLiteral(": ") + failure.reason;
        statusMenuItem->setToolTip(lines.join(QLatin1Char('\n')));
        statusMenuItem->setIcon(namedImage(QStringLiteral("icon_status_error")));
        return;
    }
    statusMenuItem->setToolTip(QString());
    statusMenuItem->setText(on ? QStringLiteral("Status: backups enabled") : QStringLiteral("Status: backups disabled"));
    statusMenuItem->setIcon(namedImage(on ? QStringLiteral("icon_status_ok") : QStringLiteral("icon_status_error")));
}

void Ashvault::refreshBackupMenu()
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
        auto *item = new QAction(menuTitle(makeString(QStringLiteral("%@"), names.at(i)), metrics), submenu);
        item->setToolTip(names.at(i));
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

void Ashvault::refreshMenubarIcon()
{
    setMenubarImage(defaultInt(kBackupStatusKey) != 0 ? QStringLiteral("icon_menubar_ok")
                                                      : QStringLiteral("icon_menubar_pause"));
}

void Ashvault::refreshGUI()
{
    refreshBackupMenu();
    refreshStatusMenu();
    refreshMenubarIcon();
}

void Ashvault::setMenubarImage(const QString &imageName)
{
    if (visibilityManager)
        visibilityManager->setMenubarIcon(namedImage(imageName));
}
