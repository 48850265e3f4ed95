#include "deletequestion.h"

#include "shownnames.h"

#include <ashvault/engine/keys.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/alert.h>

QString DeleteQuestion::withoutAskingKey() { return QStringLiteral("DeleteBackupsWithoutAsking"); }

bool DeleteQuestion::ask(const QStringList &names, quint64 bytes)
{
    const QString message =
        names.size() == 1
            ? makeString(QStringLiteral("Are you sure you want to remove the backup \"%@\" with a size of %.2f MB?"),
                         breakable(shownName(names.first())), double(bytes) / double(kBytesPerMebibyte))
            : makeString(QStringLiteral("Are you sure you want to remove %lu backups with a total size of %.2f MB?"),
                         quint64(names.size()), double(bytes) / double(kBytesPerMebibyte));
    const int answer = alert_destructive(QString(), message, QStringLiteral("Delete Backups"), QStringLiteral("Cancel"),
                                         withoutAskingKey(), QStringLiteral("Do not ask again"));
    return answer == AlertFirstButton || answer == -1;
}
