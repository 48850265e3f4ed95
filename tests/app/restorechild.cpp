// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application, run in the calling test's home, with a restore of 50 backups under
// way, its progress sheet up, that moves no data until it is cancelled; it then quits (or closes its window, then
// quits) as the tray's Quit and a termination signal do, and ends through the application's own shutdown. Arguments:
// quit|close TARGET_FOLDER.
#include "testsupport.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/mainwindowcontroller.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);

    AppDelegate::registerDefaults();
    registerStatusMenuInterface();
    registerWindowInterfaces();
    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    setDefaultInt(kFirstStartKey, 1);
    setDefaultInt(kBackupStatusKey, 0);
    delegate.applicationDidFinishLaunching();

    QStringList names;
    for (int i = 0; i < 50; ++i) {
        const QString name = QStringLiteral("2021-03-07_09.05.02__Report %1.pdf").arg(i);
        const QByteArray item = QFile::encodeName(lw->suppURL().toLocalFile()) + '/' + name.toUtf8();
        if (!writeSparseFile(item, 4 << 20))
            return 3;
        BackupRecords::append(name, QDateTime::currentDateTimeUtc());
        names << name;
    }

    static std::atomic<bool> copying{false};
    MainWindowController::setCopyHookForTesting([](CopyStep step, const QByteArray &, const std::atomic<bool> &cancel) {
        if (step != CopyStep::WriteData)
            return 0;
        copying = true;
        while (!cancel.load())
            QThread::msleep(5);
        return 0;
    });
    delegate.openMainWindow(&delegate);
    if (!delegate.mainWindowController)
        return 4;
    delegate.mainWindowController->restore(names, target);

    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        const QDialog *sheet =
            delegate.mainWindow ? delegate.mainWindow->findChild<QDialog *>(QStringLiteral("ProgressSheet")) : nullptr;
        if (!copying.load() || !sheet || !sheet->isVisible())
            return;
        watch.stop();
        // Written only by the shutdown's flush: the parent finds it in the settings file.
        setDefaultInt(QStringLiteral("RestoreChildQuitting"), 1);
        if (mode == QLatin1String("close") && delegate.mainWindow) {
            delegate.mainWindow->close();
            QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
        } else {
            QCoreApplication::quit();
        }
    });
    watch.start();

    const int status = QApplication::exec();
    delegate.applicationWillTerminate();
    std::fflush(nullptr);
    _exit(status);
}
