#include "backupfilter.h"

#include "keys.h"
#include "settings.h"

#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>

#include <limits>

quint64 mebibytesToBytes(qint64 mebibytes)
{
    if (mebibytes <= 0)
        return 0;
    if (quint64(mebibytes) > std::numeric_limits<quint64>::max() / quint64(kBytesPerMebibyte))
        return std::numeric_limits<quint64>::max();
    return quint64(mebibytes) * quint64(kBytesPerMebibyte);
}

bool hasBackupNameShape(const QString &name)
{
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

bool BackupFilter::skipsName(const QString &name) const
{
    if (name == QLatin1String(".DS_Store"))
        return true;
    // A backup moved back into the Trash, or one being put back.
    if (hasBackupNameShape(name) || name.startsWith(QLatin1String(partialCopyPrefix())))
        return true;
    if (skipTypes) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
        if (types.contains(extension))
            return true;
    }
    return false;
}

bool BackupFilter::skips(const QByteArray &path, std::optional<TreeSummary> &measured) const
{
    if (skipsName(nameFromBytes(nameOfPath(path))))
        return true;
    if (skipLarge) {
        if (!measured)
            measured = summarizeTree(path);
        if (measured->bytes > largeLimit)
            return true;
    }
    return false;
}
