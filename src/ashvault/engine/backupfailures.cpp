#include "backupfailures.h"

#include "keys.h"

#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <platform/notificationcenter.h>

#include <QMutex>

namespace BackupFailures {
namespace {
QMutex g_lock;
QList<BackupFailure> g_failures;
} // namespace

QList<BackupFailure> current()
{
    QMutexLocker lock(&g_lock);
    return g_failures;
}

void replace(const QList<BackupFailure> &failures)
{
    {
        QMutexLocker lock(&g_lock);
        const bool same = failures.size() == g_failures.size() &&
                          std::equal(failures.cbegin(), failures.cend(), g_failures.cbegin(),
                                     [](const BackupFailure &a, const BackupFailure &b) {
                                         return a.itemName == b.itemName && a.reason == b.reason;
                                     });
        if (same)
            return;
        g_failures = failures;
    }
    dispatch_async_main([] { notificationCenter->post(kBackupStatusChangedKey); });
}

} // namespace BackupFailures
