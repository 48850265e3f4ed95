#include "ashvault.h"

#include "backuprecords.h"
#include "keys.h"

#include <lumakit/core/alert.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/directoryobserver.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>


namespace {
QByteArray trashFilesPath()
{
    return QFile::encodeName(StandardFolders::trashFilesFolder());
}
QByteArray backupFolderPath()
{
    return QFile::encodeName(lw->suppURL().toLocalFile());
}

bool shouldSkipName(const QString &name)
{
    if (name == QLatin1String(".DS_Store"))
        return true;
    // A backup moved back into the Trash: the separators of "yyyy-MM-dd_HH.mm.ss__".
    if (name.size() >= 23 && name.at(4) == QLatin1Char('-') && name.at(7) == QLatin1Char('-') &&
        name.at(10) == QLatin1Char('_') && name.at(19) == QLatin1Char('_') && name.at(20) == QLatin1Char('_'))
        return true;
    if (defaultInt(kSkipTypesEnabledKey) != 0) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
        // Every single whitespace character separates, so doubled or edge blanks make empty words.
        static const QRegularExpression whitespace(QStringLiteral("\\s"));
        const QStringList words = defaultString(kSkipTypesListKey).split(whitespace);
        if (words.contains(extension))
            return true;
    }
    return false;
}
} // namespace

Ashvault::Ashvault(QObject *parent, bool observeTrash) : QObject(parent)
{
    const int leftovers = removeLeftoverPartials(backupFolderPath());
    if (leftovers > 0)
        lw_log_level(LogNotice, QStringLiteral("removed %i unfinished copies left by an interrupted backup"),
                     leftovers);

    refreshStatus();

    if (observeTrash)
        m_observation = startObserving(
            StandardFolders::trashFilesFolder(), [this](const QVariantList &) { trashDidChange(); }, false);

    backupTrash();

    m_trimTimer = new QTimer(this);
    m_trimTimer->setInterval(std::chrono::seconds(kSecondsPerDay));
    // Trimming walks the backup folder: it runs in the background, never freezing the window.
    connect(m_trimTimer, &QTimer::timeout, this, [this] {
        dispatch_async_back([self = QPointer(this)] {
            if (self)
                self->trimBackups();
        });
        sendPing(QStringLiteral("ping"), QStringLiteral("ping-daily"));
    });
    m_trimTimer->start();

    m_observerTokens << notificationCenter->addObserver(kBackupStatusChangedKey,
                                                        [this](const NotificationCenter::Notification &) {
                                                            refreshStatusMenu();
                                                            refreshMenubarIcon();
                                                        });
    m_observerTokens << notificationCenter->addObserver(
        kBackupsChangedKey, [this](const NotificationCenter::Notification &) { refreshBackupMenu(); });

    sendPing(QStringLiteral("ping"), QStringLiteral("ping-start"));
}

// The application keeps its engine to the end; tests make several in turn.
Ashvault::~Ashvault()
{
    for (quint64 token : std::as_const(m_observerTokens))
        notificationCenter->removeObserver(token);
    if (m_observation)
        stopObserving(QString(), m_observation);
}

void Ashvault::trashDidChange()
{
    if (!m_backupsRunning.load())
        backupTrash();
    else if (!m_deferRunning.load())
        deferBackup();
}

void Ashvault::deferBackup()
{
    m_deferRunning = true;
    const int rounds = deferPollRounds;
    const auto pause = std::chrono::microseconds(qint64(deferPollInterval * 1e6));
    dispatch_async_back([this, rounds, pause] {
        for (int round = 0; round < rounds; ++round) {
            if (!m_backupsRunning.load()) {
                dispatch_async_main([self = QPointer(this)] {
                    if (self)
                        self->backupTrash();
                });
                m_deferRunning = false;
                return;
            }
            QThread::usleep(static_cast<unsigned long>(pause.count()));
        }
        m_deferRunning = false;
    });
}

void Ashvault::backupTrash()
{
    if (defaultInt(kBackupStatusKey) == 0)
        return;
    // The waiter's scheduled pass can meet a pass that a newer change has started
    // meanwhile; that pass lists the whole Trash, so this one is not needed.
    if (m_backupsRunning.load())
        return;
    m_backupsRunning = true;
    if (defaultInt(kChangeIconDuringBackupKey) != 0)
        setMenubarImage(QStringLiteral("icon_menubar_inprogress"));
    dispatch_async_back([this] { runPassBody(); });
}

QString Ashvault::backupDatePart(const QDateTime &modified)
{
    if (!modified.isValid())
        return kUnknownDatePart;
    return QLocale::c().toString(modified.toLocalTime(), QStringLiteral("yyyy-MM-dd_HH.mm.ss"));
}

void Ashvault::runPassBody()
{
    if (m_passStartHook)
        m_passStartHook();

    const QByteArray trash = trashFilesPath();
    const QByteArray backupFolder = backupFolderPath();
    const QList<QByteArray> names = folderEntryNames(trash).value_or(QList<QByteArray>());

    bool copied = false;
    bool retryLater = false;
    QSet<QString> known;
    quint64 knownGeneration = ~quint64(0);

    for (const QByteArray &name : names) {
        const QByteArray source = trash + '/' + name;
        const std::optional<ItemStat> itemStat = statItem(source);
        const QDateTime modified =
            itemStat ? QDateTime::fromMSecsSinceEpoch(itemStat->modificationTimeNs / 1000000) : QDateTime();
        const QString itemName = nameFromBytes(name);
        const QString datePart = backupDatePart(modified);
        const QString backupName = makeString(QStringLiteral("%@__%@"), datePart, itemName);

        // The records change only through BackupRecords, so a copy is current until its generation moves.
        if (knownGeneration != BackupRecords::generation()) {
            knownGeneration = BackupRecords::generation();
            const QStringList recorded = BackupRecords::backups();
            known = QSet<QString>(recorded.cbegin(), recorded.cend());
        }
        if (known.contains(backupName)) {
            lw_log_level(LogNotice, QStringLiteral("skipping backup of file - we already have it: %@"),
                         itemName);
            continue;
        }
        // The size test's walk also serves as the look before the copy.
        std::optional<TreeSummary> measured;
        if (shouldSkipBackup(source, measured)) {
            lw_log_level(LogNotice, QStringLiteral("skipping backup of file - filtered: %@"), itemName);
            continue;
        }

        const QByteArray destinationName = datePart.toLatin1() + "__" + name;
        const TreeSummary before = measured ? *measured : summarizeTree(source);
        // An item is still arriving (a desktop copying it into the Trash piece by piece)
        // while anything in it changed a moment ago, or while it changes during the copy.
        const qint64 settledBefore =
            QDateTime::currentMSecsSinceEpoch() * 1000000 - qint64(settleSeconds * 1e9);
        if (before.latestChangeNs > settledBefore) {
            lw_log_level(LogInfo, QStringLiteral("waiting for %@ to settle before backing it up"), itemName);
            retryLater = true;
            continue;
        }
        const CopyResult result = copyItem(source, backupFolder, destinationName);
        if (!result.ok && result.error == EEXIST) {
            // An item of the same name and modification second was backed up before and
            // its record was lost: the item under that name is its backup.
            lw_log_level(LogNotice, QStringLiteral("recording existing backup of file: %@"), itemName);
        } else if (!result.ok) {
            lw_log_level(LogError, QStringLiteral("Error: could not back up %@: %@"), itemName,
                         result.reason);
            continue;
        } else if (summarizeTree(source) != before) {
            // Still arriving (a desktop copying it into the Trash piece by piece): a later pass takes it.
            removeItem(backupFolder + '/' + destinationName);
            lw_log_level(
                LogWarning,
                QStringLiteral("Warning: %@ changed while it was copied; it will be backed up later"),
                itemName);
            retryLater = true;
            continue;
        }
        BackupRecords::append(backupName, QDateTime::currentDateTimeUtc());
        lw_log_level(LogNotice, QStringLiteral("making backup of file: %@"), itemName);
        copied = true;
    }

    if (copied)
        trimBackups();

    // Main-thread work holds the engine weakly: tests make and drop engines in turn.
    dispatch_async_main([self = QPointer(this), retryLater] {
        if (self)
            self->passFinished(retryLater);
    });
    dispatch_after_main(
        [self = QPointer(this)] {
            if (self)
                self->refreshMenubarIcon();
        },
        0.2f);
}

void Ashvault::passFinished(bool retryLater)
{
    m_backupsRunning = false;
    notificationCenter->post(kBackupsChangedKey);
    if (retryLater)
        dispatch_after_main(
            [self = QPointer(this)] {
                if (self)
                    self->trashDidChange();
            },
            2.0f);
}

bool Ashvault::finishWork(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while ((m_backupsRunning.load() || m_trimsRunning.load() > 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_backupsRunning.load() && m_trimsRunning.load() == 0;
}

bool Ashvault::shouldSkipBackup(const QUrl &url) const
{
    return shouldSkipBackup(QFile::encodeName(url.toLocalFile()));
}

bool Ashvault::shouldSkipBackup(const QByteArray &path) const
{
    std::optional<TreeSummary> measured;
    return shouldSkipBackup(path, measured);
}

bool Ashvault::shouldSkipBackup(const QByteArray &path, std::optional<TreeSummary> &measured) const
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (shouldSkipName(nameFromBytes(name)))
        return true;
    if (defaultInt(kSkipLargeEnabledKey) != 0) {
        const qint64 limit = defaultInt(kSkipLargeThresholdKey) * kBytesPerMebibyte;
        if (!measured)
            measured = summarizeTree(path);
        if (qint64(measured->bytes) > limit)
            return true;
    }
    return false;
}

void Ashvault::trimBackups()
{
    // A pass and the daily run may both get here; two trimmers would each delete the oldest.
    static QMutex trimming;
    ++m_trimsRunning;
    const auto running = qScopeGuard([this] { --m_trimsRunning; });
    QMutexLocker lock(&trimming);

    const QByteArray folder = backupFolderPath();
    if (defaultInt(kTrimBackupsEnabledKey) != 0) {
        const qint64 thresholdMiB = defaultInt(kTrimBackupsThresholdKey);
        const quint64 limit = quint64(std::max<qint64>(0, thresholdMiB)) * kBytesPerMebibyte;
        // One walk, then a running total: the folder is not walked again for every backup removed.
        quint64 total = summarizeTree(folder).bytes;
        // Records are rewritten in batches: rewriting both whole for every backup made
        // trimming a thousand of them cost seconds. A crash in between leaves records of
        // deleted backups, which the next trim drops as missing.
        QStringList queue = BackupRecords::backups();
        qsizetype next = 0;
        QStringList dropped;
        auto flush = [&] {
            if (!dropped.isEmpty())
                BackupRecords::remove(dropped);
            dropped.clear();
        };
        for (;;) {
            if (next >= queue.size()) {
                flush();
                queue = BackupRecords::backups();
                next = 0;
            }
            if (total <= limit || next >= queue.size())
                break;
            lw_log_level(LogNotice, QStringLiteral("size above threshold, we have to trim: %llu > %li"),
                         total / kBytesPerMebibyte, thresholdMiB);
            const QString oldest = queue.at(next++);
            lw_log_level(LogNotice, QStringLiteral("deleting backup of file for trimming: %@"), oldest);
            if (const std::optional<QByteArray> item = BackupRecords::itemPath(folder, oldest);
                item && statItem(*item)) {
                const quint64 size = summarizeTree(*item).bytes;
                removeItem(*item);
                total -= std::min(total, size);
            } else if (item) {
                lw_log_level(LogError, QStringLiteral("Error: backup doesn't exist: %@"), oldest);
            }
            dropped << oldest;
            if (dropped.size() >= 64)
                flush();
        }
        flush();
        if (total > limit && BackupRecords::backups().isEmpty()) {
            dispatch_after_main(
                [] {
                    alert_apptitled(
                        QStringLiteral("Error: all backups have been trimmed but the backup folder is still "
                                       "larger than the threshold. you seem to have stored files there. "
                                       "please remove them."),
                        QStringLiteral("D'Oh"));
                },
                0.1f);
        }
    }

    if (defaultInt(kDeleteOldEnabledKey) != 0) {
        const double limit = double(defaultInt(kDeleteOldThresholdKey)) * double(kSecondsPerDay);
        QStringList dropped;
        for (const QString &backupName : BackupRecords::backups()) {
            const qsizetype separator = backupName.indexOf(QLatin1String("__"));
            const QString itemName = separator < 0 ? backupName : backupName.mid(separator + 2);
            const QVariant date = BackupRecords::backupDates().value(backupName);
            if (date.typeId() != QMetaType::QDateTime || !date.toDateTime().isValid()) {
                lw_log_level(LogError, QStringLiteral("Error: damaged backup entry has no date: backup"));
                dropped << backupName;
                continue;
            }
            const double age = double(date.toDateTime().msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
            if (age <= limit)
                continue;
            lw_log_level(LogNotice, QStringLiteral("deleting backup of file: %@ for expiry"), itemName);
            if (const std::optional<QByteArray> item = BackupRecords::itemPath(folder, backupName);
                item && statItem(*item))
                removeItem(*item);
            else if (item)
                lw_log_level(LogError, QStringLiteral("Error: backup doesn't exist: %@"), itemName);
            dropped << backupName;
        }
        // Only the expired names go: a pass may have added one meanwhile.
        if (!dropped.isEmpty())
            BackupRecords::remove(dropped);
    }
}

// Usage pings go to the report server when one is configured.
void Ashvault::sendPing(const QString &, const QString &)
{
}
