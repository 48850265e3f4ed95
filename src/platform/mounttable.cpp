// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mounttable.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace MountTable {
namespace {

// mountinfo writes a blank, tab, newline and backslash in a path as \040, \011, \012, \134.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash: "\040" reads as octal 40, which is 32, a
        // blank. One too near the end for that is copied as it stands.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            // Three octal digits can reach 777, which is 511; above 255 they fit no byte, and the
            // backslash is kept as plain text.
            if (ok && digits.size() == 3 && value < 256) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return out;
}

bool startsWithFolder(const QByteArray &path, const QByteArray &folder)
{
    // The added slash keeps "/mediacenter" from passing as a folder inside "/media".
    return path == folder || path.startsWith(folder + '/');
}

// /sys/class/block/NAME/removable, or that of the disk a partition belongs to.
bool blockDeviceIsRemovable(const QByteArray &device)
{
    const QByteArray base = "/sys/dev/block/" + device;
    // The entry is a link into the device's own directory, and a partition's directory lies inside
    // its disk's, so ".." leads to the disk. The first file that opens decides.
    for (const QByteArray &file : {base + "/removable", base + "/../removable"}) {
        QFile flag(QFile::decodeName(file));
        if (flag.open(QIODevice::ReadOnly))
            return flag.read(1) == "1";
    }
    return false;
}

// The kernel's name of a block device ("sda1", "dm-0", "loop3") from its "major:minor".
QByteArray kernelDeviceName(const QByteArray &device)
{
    // For "8:1" the link may end in ".../sda/sda1", whose last part is the name; without such a
    // link the result is empty.
    const QString target = QFile::symLinkTarget(QStringLiteral("/sys/dev/block/") + QString::fromLatin1(device));
    return target.isEmpty() ? QByteArray() : QFile::encodeName(target.section(QLatin1Char('/'), -1));
}

} // namespace

std::optional<Mount> parseLine(const QByteArray &line)
{
    // "36 35 98:0 /root /mount options [optional fields…] - type source superoptions"
    const QList<QByteArray> fields = line.trimmed().split(' ');
    // The search starts behind the six fixed fields, since the number of optional ones varies. In
    // "36 35 98:0 / /mnt rw - ext4 /dev/sda1 rw" the separator is field 6, the type 7 and the
    // source 8.
    const qsizetype separator = fields.indexOf("-", 6);
    if (fields.size() < 6 || separator < 0 || separator + 2 >= fields.size())
        return std::nullopt;
    Mount mount;
    mount.device = fields.at(2);
    mount.mountPoint = unescaped(fields.at(4));
    // Compared option by option, so that "errors=remount-ro" does not count as "ro".
    mount.readOnly = fields.at(5).split(',').contains("ro");
    mount.type = QString::fromUtf8(unescaped(fields.at(separator + 1)));
    mount.source = unescaped(fields.at(separator + 2));
    if (!mount.mountPoint.startsWith('/'))
        return std::nullopt;
    return mount;
}

QList<Mount> read(const QByteArray &path)
{
    QList<Mount> mounts;
    QFile table(QFile::decodeName(path));
    if (!table.open(QIODevice::ReadOnly))
        return mounts;
    // The piece after the last newline is empty; parseLine turns it down like any other line that
    // is no mount.
    for (const QByteArray &line : table.readAll().split('\n'))
        if (std::optional<Mount> mount = parseLine(line))
            mounts << std::move(*mount);
    return mounts;
}

std::optional<Mount> mountOf(const QByteArray &path, const QList<Mount> &mounts)
{
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    const QByteArray device = QByteArray::number(major(st.st_dev)) + ':' + QByteArray::number(minor(st.st_dev));
    std::optional<Mount> found;
    // No early exit, so that a later match replaces an earlier one. Bind mounts share their file
    // system's device number, so the match need not be the mount point the path runs through.
    for (const Mount &mount : mounts)
        if (mount.device == device)
            found = mount;
    return found;
}

bool isRemovable(const Mount &mount)
{
    return startsWithFolder(mount.mountPoint, "/media") || startsWithFolder(mount.mountPoint, "/run/media") ||
           blockDeviceIsRemovable(mount.device);
}

bool keepsOneOrderedLog(const Mount &mount)
{
    if (mount.type == u"xfs")
        return true;
    if (mount.type != u"ext4" && mount.type != u"ext3")
        return false;
    // A running journal shows as /proc/fs/jbd2/NAME-INODE.
    const QByteArray name = kernelDeviceName(mount.device);
    if (name.isEmpty())
        return false;
    const QStringList journals =
        QDir(QStringLiteral("/proc/fs/jbd2")).entryList({QFile::decodeName(name) + QStringLiteral("-*")}, QDir::Dirs);
    // A missing directory lists as empty and so counts as no journal.
    return !journals.isEmpty();
}

} // namespace MountTable

MountWatcher::MountWatcher(QObject *parent, const QByteArray &path) : QObject(parent)
{
    // The kernel marks the table's file exceptional (POLLPRI) when a mount comes or goes.
    m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Without the file there is no notifier, and changed() is never emitted.
    if (m_fd < 0)
        return;
    char buffer[4096];
    while (::read(m_fd, buffer, sizeof buffer) > 0) {
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        // Read to the end, or the mark stays and the notifier fires without end.
        char buffer[4096];
        ::lseek(m_fd, 0, SEEK_SET);
        while (::read(m_fd, buffer, sizeof buffer) > 0) {
        }
        Q_EMIT changed();
    });
}

MountWatcher::~MountWatcher()
{
    // The notifier goes first, so it never watches a closed descriptor; left to QObject as a
    // child, it would outlive the close below.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}
