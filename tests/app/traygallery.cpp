// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shows the tray icon, its menu with the backups submenu, a popover and every named image
// on a real X display beside a tray host, and saves a picture of each
// (scripts/screenshots-tray.sh). Runs in a home of its own, like the tests.
#include "testsupport.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/traypresenter.h>
#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/docklessapplication.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/services/interfacefiles.h>
#include <lumakit/widgets/namedimage.h>
#include <platform/translations.h>
#include <platform/notificationcenter.h>
#include <platform/userdefaults.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace {
QString g_out;

void settle(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The whole screen, as `import -window root` sees it, with the tray host and pop-ups.
QPixmap grabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0); }

void save(const QPixmap &picture, const QString &name)
{
    const QString path = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    picture.save(path);
    std::printf("%s\n", qPrintable(path));
}

// The region around the tray icon and what opened beside it.
QPixmap around(const QPixmap &screen, const QRect &icon, const QList<QRect> &others)
{
    QRect area = icon.adjusted(-24, -24, 24, 24);
    for (const QRect &other : others)
        area |= other.adjusted(-12, -12, 12, 12);
    return screen.copy(area & screen.rect());
}

// Every named image at tray and menu sizes on a light, a mid and a dark panel.
QWidget *imageSheet()
{
    auto *sheet = new QWidget;
    sheet->setWindowTitle(QStringLiteral("Named images"));
    auto *grid = new QGridLayout(sheet);
    grid->setSpacing(0);
    const QStringList names{"icon_menubar_ok", "icon_menubar_pause", "icon_menubar_inprogress",
                            "icon_status_ok",  "icon_status_error",  "icon_status_paused",
                            "AppIcon"};
    const QList<QColor> panels{QColor(0xf0, 0xf0, 0xf0), QColor(0x88, 0x88, 0x88), QColor(0x20, 0x22, 0x26)};
    const QList<int> sides{16, 22, 24, 32, 64};
    int row = 0;
    for (const QString &name : names) {
        auto *title = new QLabel(name);
        title->setContentsMargins(8, 0, 16, 0);
        grid->addWidget(title, row, 0);
        int column = 1;
        for (const QColor &panel : panels) {
            QPixmap cell(sides.size() * 72, 72);
            cell.fill(panel);
            QPainter painter(&cell);
            int x = 4;
            for (const int side : sides) {
                painter.drawPixmap(x, (72 - side) / 2, namedImage(name).pixmap(side, side));
                x += 72;
            }
            painter.end();
            auto *label = new QLabel;
            label->setPixmap(cell);
            grid->addWidget(label, row, column++);
        }
        ++row;
    }
    return sheet;
}

// A window's kind as the window manager reads it.
void printWindowKind(QWidget *window, const char *when)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("WM_TRANSIENT_FOR")});
    if (!xprop.waitForFinished(3000))
        return;
    std::printf("window kind %s:\n%s", when, xprop.readAllStandardOutput().constData());
}
} // namespace

int main(int argc, char **argv)
{
    TemporaryHome home;
    QApplication app(argc, argv);
    installTranslations();
    QApplication::setApplicationDisplayName(QStringLiteral("Ashvault"));
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_out);

    registerEngineDefaults();
    new Lumakit;
    registerStatusMenuInterface();
    QApplication::setWindowIcon(namedImage(QStringLiteral("AppIcon")));

    // The backups are in their folder, as the records say: the status reads as on a real disk.
    QDir().mkpath(QFile::decodeName(BackupRecords::folderPath()));
    BackupRecords::update([](QStringList &names, QVariantMap &dates) {
        names = {QStringLiteral("2024-05-02_08.14.09__Quarterly report.pdf"),
                 QStringLiteral("2024-05-03_17.40.51__holiday photos"),
                 QStringLiteral("2024-05-06_11.02.33__Tom & Jerry.mkv"),
                 QStringLiteral("2024-05-07_09.30.00__a very long file name that someone chose to describe "
                                "everything about the draft in its name, version 7 final (2).docx"),
                 QStringLiteral("2024-05-08_14.22.10__notes.txt")};
        // Each made when its name says, the menu's date beside it.
        for (const QString &name : std::as_const(names))
            dates.insert(name, QDateTime::fromString(name.left(19), QStringLiteral("yyyy-MM-dd_HH.mm.ss")));
    });
    for (const QString &name : BackupRecords::backups()) {
        QFile item(QFile::decodeName(BackupRecords::folderPath()) + QLatin1Char('/') + name);
        item.open(QIODevice::WriteOnly);
    }

    AppDelegate delegate;
    loadInterfaceFile(QStringLiteral("StatusMenu"), &delegate);
    setDefaultInt(kVisibilityManagerValueKey, 2);
    auto *visibility = new VisibilityManager(&delegate);
    visibility->setStatusItemMenu(delegate.statusItemMenu);

    // No Trash watch and no start-up pass: the pictures need a quiet engine.
    setDefaultInt(kBackupStatusKey, 0);
    Ashvault engine(nullptr, false);
    setDefaultInt(kBackupStatusKey, 1);
    TrayPresenter presenter(&engine);
    presenter.statusMenuItem = delegate.statusMenuItem;
    presenter.backupsMenuItem = delegate.backupsMenuItem;
    presenter.visibilityManager = visibility;
    presenter.refreshGUI();

    // The tray host takes a moment to embed the icon and place it in its window.
    const QDeadlineTimer embedded(10000);
    auto placed = [&] {
        const QRect geometry = visibility->statusItem()->geometry();
        return QSystemTrayIcon::isSystemTrayAvailable() && geometry.isValid() && geometry.topLeft() != QPoint(0, 0);
    };
    while (!embedded.hasExpired() && !placed())
        settle(100);
    settle(300);
    const QRect icon = visibility->statusItem()->geometry();
    std::printf("system tray available: %d, icon at %d,%d %dx%d\n", int(QSystemTrayIcon::isSystemTrayAvailable()),
                icon.x(), icon.y(), icon.width(), icon.height());
    settle(500);

    QMenu *menu = delegate.statusItemMenu;
    QMenu *backups = delegate.backupsMenuItem->menu();

    // The menu as a click on the icon opens it, with the backups submenu open.
    visibility->handleStatusItemClick(Qt::LeftButton, Qt::NoModifier);
    settle(300);
    menu->setActiveAction(delegate.backupsMenuItem);
    settle(700);
    QPixmap screen = grabScreen();
    save(screen, QStringLiteral("01-screen-menu"));
    save(around(screen, icon, {menu->geometry(), backups->geometry()}), QStringLiteral("02-menu-backups"));
    menu->close();
    settle(300);

    // Backup switched off: the status line and the icon follow.
    setDefaultInt(kBackupStatusKey, 0);
    notificationCenter->post(kBackupStatusChangedKey);
    visibility->handleStatusItemClick(Qt::LeftButton, Qt::NoModifier);
    settle(600);
    screen = grabScreen();
    save(around(screen, icon, {menu->geometry()}), QStringLiteral("03-menu-off"));
    menu->close();
    settle(300);

    // The Trash emptied of three backed-up items: the menu offers to undo it.
    BackupRecords::recordEmptying(
        {QDateTime::currentDateTimeUtc(),
         {},
         {QStringLiteral("2024-05-03_17.40.51__holiday photos"), QStringLiteral("2024-05-06_11.02.33__Tom & Jerry.mkv"),
          QStringLiteral("2024-05-08_14.22.10__notes.txt")}});
    visibility->handleStatusItemClick(Qt::LeftButton, Qt::NoModifier);
    settle(600);
    screen = grabScreen();
    save(around(screen, icon, {menu->geometry()}), QStringLiteral("09-menu-undo-empty-trash"));
    menu->close();
    settle(300);

    // The three tray images, enlarged four times from the screen.
    const QStringList trayImages{"icon_menubar_ok", "icon_menubar_pause", "icon_menubar_inprogress"};
    QPixmap strip(trayImages.size() * (icon.width() + 8) * 4, (icon.height() + 8) * 4);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (qsizetype i = 0; i < trayImages.size(); ++i) {
        visibility->setMenubarIcon(namedImage(trayImages.at(i)));
        settle(500);
        const QPixmap shot = grabScreen().copy(icon.adjusted(-4, -4, 4, 4));
        painter.drawPixmap(int(i) * (icon.width() + 8) * 4, 0, shot.scaled(shot.size() * 4));
    }
    painter.end();
    save(strip, QStringLiteral("04-tray-icons-enlarged"));

    // A popover instead of the menu: a frameless pop-up beside the icon.
    setDefaultInt(kBackupStatusKey, 1);
    notificationCenter->post(kBackupStatusChangedKey);
    QWidget popover;
    auto *layout = new QVBoxLayout(&popover);
    layout->addWidget(new QLabel(QStringLiteral("<b>Ashvault</b><br>Backups are on. 5 backups.")));
    layout->addWidget(new QPushButton(QStringLiteral("Open Ashvault…")));
    visibility->setStatusItemPopover(&popover);
    visibility->setMenubarIcon(visibility->menubarIcon());
    visibility->handleStatusItemClick(Qt::LeftButton, Qt::NoModifier);
    settle(600);
    screen = grabScreen();
    save(around(screen, icon, {popover.geometry()}), QStringLiteral("05-popover"));
    visibility->hidePopover();
    visibility->setStatusItemPopover(nullptr);
    visibility->setMenubarIcon(visibility->menubarIcon());

    // Every named image on light, mid and dark panels.
    QWidget *sheet = imageSheet();
    sheet->show();
    settle(600);
    save(sheet->grab(), QStringLiteral("06-named-images"));
    delete sheet;

    // Taskbar presence: a window while the entry is hidden, then with it shown.
    visibility->setVisibilityOption(0);
    QWidget window;
    window.setWindowTitle(QStringLiteral("A window"));
    window.resize(240, 120);
    window.show();
    settle(500);
    printWindowKind(&window, "while hidden (setting 2, option 0)");
    visibility->setVisibilitySetting(3);
    settle(500);
    printWindowKind(&window, "with a taskbar entry (setting 3)");
    std::printf("window visible after the switch: %d\n", int(window.isVisible()));
    save(grabScreen(), QStringLiteral("07-screen-window"));

    return 0;
}
