#include "namedimage.h"

#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>

#include <QFileInfo>

QIcon namedImage(const QString &name)
{
    // A name is one file name: anything that would leave the icons folder is unknown.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..")) {
        QStringList candidates{QStringLiteral(":/icons/%1.svg").arg(name)};
        // Without the core object there is no resource folder to ask for, so only compiled-in
        // icons can be found.
        if (lw)
            candidates << QStringLiteral("%1/icons/%2.svg").arg(lw->resDir(), name);
        for (const QString &path : std::as_const(candidates))
            if (QFileInfo(path).isFile())
                return QIcon(path);
    }
    lw_log_level(LogError, QStringLiteral("Error: there is no named image with name: %@"), name);
    return {};
}
