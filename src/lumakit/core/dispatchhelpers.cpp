#include "dispatchhelpers.h"

#include <platform/dispatch.h>

#include <QMutex>
#include <QSemaphore>

#include <chrono>
#include <memory>

namespace {
// Seconds as whole nanoseconds, computed in single precision as the callers pass them.
double delaySeconds(float delay)
{
    const float nanoseconds = delay * 1000000000.0f;
    return nanoseconds <= 0 ? 0.0 : double(static_cast<qint64>(nanoseconds)) / 1e9;
}

QMutex g_asyncToSyncMutex;
std::shared_ptr<QSemaphore> lwAsyncToSyncSema;
QVariant lwAsyncToSyncResult;
} // namespace

void dispatch_async_main(dispatch_block_t task) { dispatch::asyncMain(std::move(task)); }

void dispatch_sync_main(dispatch_block_t task)
{
    if (dispatch::isMainThread()) {
        task();
        return;
    }
    auto done = std::make_shared<QSemaphore>(0);
    dispatch::asyncMain([task = std::move(task), done] {
        task();
        done->release();
    });
    done->acquire();
}

void dispatch_after_main(dispatch_block_t task, float delay) { dispatch::afterMain(std::move(task), delaySeconds(delay)); }

void dispatch_async_back(dispatch_block_t task) { dispatch::asyncBack(std::move(task)); }

void dispatch_sync_back(dispatch_block_t task)
{
    auto done = std::make_shared<QSemaphore>(0);
    dispatch::asyncBack([task = std::move(task), done] {
        task();
        done->release();
    });
    done->acquire();
}

void dispatch_after_back(dispatch_block_t task, float delay) { dispatch::afterBack(std::move(task), delaySeconds(delay)); }

bool dispatch_sync_back_timeout(dispatch_block_t task, float timeout)
{
    auto done = std::make_shared<QSemaphore>(0);
    dispatch::asyncBack([task = std::move(task), done] {
        task();
        done->release();
    });
    const int ms = int(delaySeconds(timeout) * 1000.0);
    return !done->tryAcquire(1, ms);
}

QVariant dispatch_async_to_sync(dispatch_block_t task)
{
    auto sema = std::make_shared<QSemaphore>(0);
    {
        QMutexLocker lock(&g_asyncToSyncMutex);
        lwAsyncToSyncSema = sema;
    }
    task();
    sema->acquire();
    QMutexLocker lock(&g_asyncToSyncMutex);
    lwAsyncToSyncSema.reset();
    QVariant result = lwAsyncToSyncResult;
    lwAsyncToSyncResult = QVariant();
    return result;
}

void dispatch_async_to_sync_resulthandler(const QVariant &result)
{
    QMutexLocker lock(&g_asyncToSyncMutex);
    lwAsyncToSyncResult = result;
    if (lwAsyncToSyncSema)
        lwAsyncToSyncSema->release();
}
