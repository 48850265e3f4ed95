// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hostinformation.h"

#include "filecontents.h"
#include "foundationlog.h"
#include "toolrunner.h"

#include <platform/bundle.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <arpa/inet.h>
#include <atomic>
#include <grp.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {
// Answers questions about the machine by reading kernel text files, calling POSIX functions and
// running small tools, and turns failures into neutral answers the caller need not handle.
// Fetching is mostly kept apart from interpreting: isOnline() hands the route table to
// hasDefaultRoute(), otherLoggedInUsers() hands the output of who to otherConsoleUsers(), and
// bootDiskBSDNum() hands the device of "/" to diskNumberOfDevice(). The only changing state kept
// between calls is the atomic boot disk number, so the questions can be asked in any order.
std::atomic<qint64> g_bootDisk{-100};

// An unreadable file and an empty first line both give empty text, so callers test isEmpty() and
// cannot tell the two apart.
QString firstLine(const QString &path)
{
    const std::optional<QByteArray> bytes = contents(path);
    return bytes ? QString::fromUtf8(*bytes).section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
}

// The device "/" is mounted from, from the mount table (the last mount of "/" wins).
QString rootDevice()
{
    const std::optional<QByteArray> table = contents(QStringLiteral("/proc/self/mounts"));
    QString device;
    if (!table)
        return device;
    for (const QByteArray &line : table->split('\n')) {
        // Fields of a mount line are separated by single spaces: the device comes first, the mount
        // point second. The size check also skips the empty piece after the last newline.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 1 && fields.at(1) == "/")
            device = QString::fromUtf8(fields.at(0));
    }
    return device;
}
} // namespace

bool KTHostInformation::hasDefaultRoute(const QByteArray &routeTable)
{
    constexpr unsigned kRouteUp = 0x1; // RTF_UP
    const QList<QByteArray> lines = routeTable.split('\n');
    // Starts at 1 because the first line of the table holds the column titles.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The columns are padded with tabs and spaces; simplified() reduces each run to one space
        // so that the indexes below hold: 1 destination, 3 flags, 7 mask.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool flagsRead = false;
        // The flags are hexadecimal: "0003" reads as 3, which has the kRouteUp bit set.
        const unsigned flags = fields.at(3).toUInt(&flagsRead, 16);
        if (fields.at(1) == "00000000" && fields.at(7) == "00000000" && flagsRead && (flags & kRouteUp))
            return true;
    }
    return false;
}

bool KTHostInformation::isOnline()
{
    const std::optional<QByteArray> table = contents(QStringLiteral("/proc/net/route"));
    return table && hasDefaultRoute(*table);
}

QString KTHostInformation::machineType()
{
    const QString name = firstLine(QStringLiteral("/sys/class/dmi/id/product_name"));
    const QString version = firstLine(QStringLiteral("/sys/class/dmi/id/product_version"));
    // Either part may be missing, and the other then stands alone without a stray space; with both
    // missing the result is empty.
    return version.isEmpty() ? name : name.isEmpty() ? version : name + QLatin1Char(' ') + version;
}

bool KTHostInformation::isUserAdmin()
{
    // The reentrant forms: support mails are composed on background threads.
    const auto bufferSize = [](int name) {
        // sysconf() returns -1 when there is no fixed limit, and a positive value is only a
        // suggestion, so the ERANGE loops below must still be able to grow the buffer.
        const long suggested = sysconf(name);
        return suggested > 0 ? size_t(suggested) : size_t(16384);
    };
    std::vector<char> buffer(bufferSize(_SC_GETPW_R_SIZE_MAX));
    passwd entry{};
    passwd *user = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &user) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // The lookup can succeed without finding an entry; user is then null, and an unknown user is
    // no administrator.
    if (!user || !user->pw_name)
        return false;
    const QByteArray login(user->pw_name);
    std::vector<char> groupBuffer(bufferSize(_SC_GETGR_R_SIZE_MAX));
    for (const char *name : {"admin", "sudo", "wheel"}) {
        group groupEntry{};
        group *found = nullptr;
        while (getgrnam_r(name, &groupEntry, groupBuffer.data(), groupBuffer.size(), &found) == ERANGE)
            groupBuffer.resize(groupBuffer.size() * 2);
        if (!found)
            continue;
        // gr_mem is an array of names ended by a null pointer.
        for (char **member = found->gr_mem; member && *member; ++member)
            if (login == *member)
                return true;
        // The first group that exists decides: with "admin" absent and "sudo" present, "wheel" is
        // not consulted.
        return false;
    }
    return false;
}

QString KTHostInformation::ipName()
{
    char name[256] = {};
    // Passing one byte less than the buffer keeps the final zero in place, so the name is
    // terminated even when it was cut off.
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) {
        foundationLog(3, QStringLiteral("Error: gethostname failed, %i"), errno);
        return {};
    }
    return QString::fromUtf8(name) + QStringLiteral(".local");
}

QString KTHostInformation::ipAddress(bool ipv6)
{
    ifaddrs *interfaces = nullptr;
    QString result;
    // A question about the host never ends the program: no list, no address but loopback's.
    if (getifaddrs(&interfaces) != 0)
        foundationLog(3, QStringLiteral("Error: getifaddrs failed, %i"), errno);
    // Stops at the first match, so the order in which the system lists the interfaces decides
    // which address is returned.
    for (const ifaddrs *entry = interfaces; entry && result.isEmpty(); entry = entry->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before the
        // family is read from it.
        if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) || qstrncmp(entry->ifa_name, "lo", 2) == 0)
            continue;
        char text[64] = {};
        const int family = entry->ifa_addr->sa_family;
        if (!ipv6 && family == AF_INET &&
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr, text, sizeof text))
            result = QString::fromLatin1(text);
        else if (ipv6 && family == AF_INET6 &&
                 inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(entry->ifa_addr)->sin6_addr, text,
                           sizeof text))
            result = QString::fromLatin1(text);
    }
    // The list belongs to this function and is released once; the addresses were already copied
    // out as text.
    if (interfaces)
        freeifaddrs(interfaces);
    if (result.isEmpty())
        result = ipv6 ? QStringLiteral("::1") : QStringLiteral("127.0.0.1");
    return result;
}

bool KTHostInformation::isRunningTranslocated()
{
    return Bundle::mainBundle().bundlePath().contains(QLatin1String("AppTranslocation"));
}

bool KTHostInformation::isRunningReadonly()
{
    struct statvfs status
    {
    };
    // A failing statvfs() counts as writable, because the flag is only looked at after a return
    // value of 0.
    return statvfs(QFile::encodeName(Bundle::mainBundle().bundlePath()).constData(), &status) == 0 &&
           (status.f_flag & ST_RDONLY);
}

bool KTHostInformation::isRunningUnderRosetta2() { return false; }

QStringList KTHostInformation::otherConsoleUsers(const QString &whoOutput, const QString &currentUser)
{
    QStringList users;
    for (const QString &line : whoOutput.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 2)
            continue;
        // A console here is a virtual terminal or a graphical seat (":0", "seat0").
        const QString &terminal = fields.at(1);
        const bool console = line.contains(QLatin1String("console")) || terminal.startsWith(QLatin1String("tty")) ||
                             terminal.startsWith(QLatin1Char(':')) || terminal.startsWith(QLatin1String("seat"));
        // The name is searched for in the whole line. An empty currentUser is contained in every
        // line, so the result is then empty.
        if (console && !line.contains(currentUser))
            users << line.section(QLatin1Char(' '), 0, 0);
    }
    return users;
}

QStringList KTHostInformation::otherLoggedInUsers()
{
    // If whoami cannot be run, me is empty and otherConsoleUsers() reports nobody.
    const QString me = runAsTask({QStringLiteral("/usr/bin/whoami")}).value_or(QString()).trimmed();
    return otherConsoleUsers(runAsTask({QStringLiteral("/usr/bin/who")}).value_or(QString()), me);
}

QStringList KTHostInformation::runningProcesses()
{
    QStringList paths;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        // Process directories have purely numeric names; others such as "self" or "sys" fail the
        // conversion and are skipped.
        if (entry.toLongLong(&numeric) == 0 || !numeric)
            continue;
        paths << QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
    }
    return paths;
}

qint64 KTHostInformation::diskNumberOfDevice(const QString &device)
{
    static const QString prefix = QStringLiteral("/dev/disk");
    if (!device.startsWith(prefix))
        return -1;
    // Cuts at the first "s" after the prefix: "/dev/disk1s2" leaves "1s2", then "1", and gives 1.
    // A rest that is no number gives 0, while a device without the prefix gives -1.
    const QString rest = device.mid(prefix.size()).section(QLatin1Char('s'), 0, 0);
    bool read = false;
    const qint64 number = rest.toLongLong(&read);
    return read ? number : 0;
}

qint64 KTHostInformation::bootDiskBSDNum()
{
    const qint64 cached = g_bootDisk.load();
    // -100 marks "not determined yet"; it cannot clash with a result, since only numbers from 0 up
    // are stored.
    if (cached != -100)
        return cached;
    const qint64 number = diskNumberOfDevice(rootDevice());
    // A result of -1 is not kept, so the mount table is read again on the next call. Two threads
    // arriving together may both do the work, and each then stores what it found.
    if (number >= 0)
        g_bootDisk = number;
    return number;
}

std::optional<QString> KTHostInformation::appStoreCountryCode() { return std::nullopt; }

QUrl KTHostInformation::growlInstallURL() { return {}; }

void KTHostInformation::addDiskToList(QVariantList &list, qint64 number, const QString &name, const QString &detail)
{
    bool matched = false;
    for (QVariant &entry : list) {
        // toMap() returns a copy, so the changed map has to be assigned back to the entry below.
        QVariantMap disk = entry.toMap();
        if (disk.value(QStringLiteral("DiskNumber")).toLongLong() != number)
            continue;
        disk.insert(QStringLiteral("DiskName"),
                    name + QStringLiteral(", ") + disk.value(QStringLiteral("DiskName")).toString());
        entry = disk;
        matched = true;
    }
    // On a match the detail is not used. Adding (2, "A", "D") and then (2, "B", "E") leaves one
    // entry named "B, A (D)".
    if (matched)
        return;
    list << QVariantMap{
        {QStringLiteral("DiskNumber"), number},
        {QStringLiteral("DiskName"), detail.isNull() ? name : QStringLiteral("%1 (%2)").arg(name, detail)}};
}
