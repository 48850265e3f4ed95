// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

#include <exception>

class Bundle;
class FileManager;
class NotificationCenter;
class ProcessInfo;
class QApplication;
class UserDefaults;
class Workspace;

// The framework's core object: the application's identity and folders. Creating it
// fills the globals below, makes sure the application's data folder exists, installs
// the handler for uncaught exceptions and refuses to run from a damaged install.
// Every property is computed afresh on each read and may be read on any thread.
class Lumakit final
{
public:
    Lumakit();

    QString appName() const;          // "CFBundleName"; null when missing
    QString appVersionString() const; // "CFBundleShortVersionString"; null when missing
    qint32 appBuildNumber() const;    // "CFBundleVersion"'s leading digits; 0 when none
    QString appBundleIdentifier() const;

    QString prefsPath() const; // the settings file
    QUrl prefsURL() const;
    QString resDir() const;
    QUrl resURL() const;
    QString docDir() const;
    QUrl docURL() const;
    QString deskDir() const;
    QUrl deskURL() const;
    QString suppDir() const; // the data folder joined with appName
    QUrl suppURL() const;    // likewise, falling back to the executable's name: the backup folder
    QUrl homeURLInsideSandbox() const;
    QUrl homeURLOutsideSandbox() const;

    // Records an uncaught exception and ends the process after the fatal alert.
    [[noreturn]] static void exceptionHandler(std::exception_ptr exception);
};

extern Lumakit *lw;
extern UserDefaults *userDefaults;
extern FileManager *fileManager;
extern NotificationCenter *notificationCenter;
extern const Bundle *bundle;
extern NotificationCenter *distributedNotificationCenter;
extern Workspace *workspace;
// Set when the widget alerts are installed (a widget application); null otherwise.
extern QApplication *application;
extern ProcessInfo *processInfo;
