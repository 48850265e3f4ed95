#include "deletequestion.h"

#include "shownnames.h"

#include <ashvault/engine/keys.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/alert.h>

QString DeleteQuestion::withoutAskingKey() { return QStringLiteral("DeleteBackupsWithoutAsking"); }

bool DeleteQuestion::ask(const QStringList &names, quint64 bytes)
{
    const QString message =
        names.size() == 1
            ? makeString(QStringLiteral("Are you sure you want to remove the backup \"%@\" with a size of %@?"),
                         breakable(shownName(names.first())), formattedByteSize(qint64(bytes)))
            : makeString(QStringLiteral("Are you sure you want to remove %lu backups with a total size of %@?"),
                         quint64(names.size()), formattedByteSize(qint64(bytes)));
    const int answer = alert_destructive(QString(), message, QStringLiteral("Delete Backups"), QStringLiteral("Cancel"),
                                         withoutAskingKey(), QStringLiteral("Do not ask again"));
    return answer == AlertFirstButton || answer == -1;
}
