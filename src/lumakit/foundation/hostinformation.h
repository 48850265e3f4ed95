// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <optional>

// Facts about the machine and the running application, read from Linux's own sources.
// A question with no source here answers its neutral value (false, empty, -1). Any
// thread.
class KTHostInformation final
{
public:
    KTHostInformation() = delete;

    // A default route exists (/proc/net/route).
    static bool isOnline();
    // The DMI product name and version ("ThinkPad X1 Carbon Gen 9"); empty when unreadable.
    static QString machineType();
    // The user is listed as a member of the first of "admin", "sudo", "wheel" that
    // exists; membership through the primary group alone does not count.
    static bool isUserAdmin();
    // gethostname() followed by ".local"; empty on failure.
    static QString ipName();
    // The first address of an active, non-loopback interface; "127.0.0.1" (or "::1"
    // with ipv6) when there is none or the interfaces cannot be listed.
    static QString ipAddress(bool ipv6);
    // The install tree's path contains "AppTranslocation": never, on this system.
    static bool isRunningTranslocated();
    // The volume holding the install tree is mounted read-only.
    static bool isRunningReadonly();
    // There is no processor translation layer here: false, silently.
    static bool isRunningUnderRosetta2();
    // Other users logged in on a console or a graphical seat, from "who".
    static QStringList otherLoggedInUsers();
    // Executable paths of all processes that may be read (/proc/PID/exe); empty text
    // for the others.
    static QStringList runningProcesses();
    // The number of a "/dev/diskN…" device holding "/"; -1 otherwise (every Linux disk).
    static qint64 bootDiskBSDNum();
    // No application store account here: nullopt.
    static std::optional<QString> appStoreCountryCode();
    // No such notification system here: an empty URL.
    static QUrl growlInstallURL();
    // Adds {"DiskNumber", "DiskName"} to the list, or prefixes the name of every entry
    // with that number ("B, A (D)").
    static void addDiskToList(QVariantList &list, qint64 number, const QString &name, const QString &detail = {});

    // The pure parts, for their tests.
    static bool hasDefaultRoute(const QByteArray &routeTable);
    static QStringList otherConsoleUsers(const QString &whoOutput, const QString &currentUser);
    static qint64 diskNumberOfDevice(const QString &device);
};
