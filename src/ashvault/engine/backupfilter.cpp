// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backupfilter.h"

#include "keys.h"
#include "settings.h"

#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>

#include <limits>

// Decides whether a Trash item stays out of the backups, and words the reason for the user.
// BackupFilter::current takes one snapshot of the settings; skipOf then judges a path by its name
// through skipOfName and, only with a size limit on, by the size of its tree. The limit is kept in
// bytes, converted here from MiB.
quint64 mebibytesToBytes(qint64 mebibytes)
{
    if (mebibytes <= 0)
        return 0;
    // Tested by division, because the product itself would wrap: from 2^44 MiB up it no longer
    // fits in 64 bits.
    if (quint64(mebibytes) > std::numeric_limits<quint64>::max() / quint64(kBytesPerMebibyte))
        return std::numeric_limits<quint64>::max();
    return quint64(mebibytes) * quint64(kBytesPerMebibyte);
}

bool hasBackupNameShape(const QString &name)
{
    // Digits are not checked, so a name with the unknown date, "0000-00-00_00.00.00__ab", has the
    // shape too.
    return name.size() >= 23 && name.at(4) == QLatin1Char('-') && name.at(7) == QLatin1Char('-') &&
           name.at(10) == QLatin1Char('_') && name.at(19) == QLatin1Char('_') && name.at(20) == QLatin1Char('_');
}

BackupFilter BackupFilter::current()
{
    BackupFilter filter;
    filter.skipTypes = Settings::skipTypes.isOn();
    if (filter.skipTypes)
        filter.types = Settings::skipTypesList.words();
    filter.skipLarge = Settings::skipLarge.isOn();
    if (filter.skipLarge)
        filter.largeLimit = mebibytesToBytes(Settings::skipLargeThreshold.value());
    return filter;
}

namespace {
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension counts: "a.tar.gz" gives "gz", ".profile" gives "profile", and a
    // name without a dot gives an empty string.
    return dot < 0 ? QString() : name.mid(dot + 1);
}
} // namespace

BackupFilter::Skip BackupFilter::skipOfName(const QString &name) const
{
    if (name == QLatin1String(".DS_Store"))
        return Skip::Internal;
    // A backup moved back into the Trash, or one being put back.
    if (hasBackupNameShape(name) || isUniqueTemporaryName(name.toUtf8()))
        return Skip::Internal;
    if (skipTypes && types.contains(extensionOf(name), Qt::CaseInsensitive))
        return Skip::Type;
    return Skip::No;
}

BackupFilter::Skip BackupFilter::skipOf(const QByteArray &path, std::optional<TreeSummary> &measured) const
{
    if (const Skip byName = skipOfName(nameFromBytes(nameOfPath(path))); byName != Skip::No)
        return byName;
    if (skipLarge) {
        // A size the caller already has is reused, which saves walking a large folder twice.
        if (!measured)
            measured = summarizeTree(path);
        // An item of exactly the limit is still backed up.
        if (measured->bytes > largeLimit)
            return Skip::Large;
    }
    return Skip::No;
}

BackupFailure BackupFilter::skipped(Skip skip, const QString &name)
{
    switch (skip) {
    case Skip::Type:
        return BackupFailure::because(
            name, QT_TRANSLATE_NOOP("BackupFailure", "files of type .%1 are left out in the settings"),
            {extensionOf(name).toLower()});
    case Skip::Large:
        return BackupFailure::because(name,
                                      QT_TRANSLATE_NOOP("BackupFailure", "larger than the size limit in the settings"));
    default:
        return {name, Reason()};
    }
}
