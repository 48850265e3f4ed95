// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "logring.h"
#include "testsupport.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backupjournal.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/alertsink.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/fileoperations.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Stands in for the application's alerts while it lives: records what is asked
// ("title|message") and answers with the first button.
struct AlertRecorder final : AlertSink
{
    AlertRecorder() : previous(setAlertSink(this)) {}
    ~AlertRecorder() override { setAlertSink(previous); }
    AlertRecorder(const AlertRecorder &) = delete;
    AlertRecorder &operator=(const AlertRecorder &) = delete;

    int alert(const QString &title, const QString &message, const QStringList &buttons) override
    {
        seen << title + QLatin1Char('|') + message;
        buttonsSeen << buttons;
        return 1000;
    }
    void fatal(const QString &title, const QString &details) override { seen << title + QLatin1Char('|') + details; }

    AlertSink *previous = nullptr;
    QStringList seen;
    QList<QStringList> buttonsSeen;
};

// The engine's world in the test's temporary home: the core object, the registered
// settings, an empty Trash and an empty backup folder.
struct EngineFixture
{
    static void setUpProcess()
    {
        registerEngineDefaults();
        if (!lw)
            new Lumakit;
        StandardFolders::ensureTrashFolders();
    }

    static QByteArray trash() { return QFile::encodeName(StandardFolders::trashFilesFolder()); }
    static QByteArray trashInfo() { return QFile::encodeName(StandardFolders::trashInfoFolder()); }
    static QByteArray backups() { return QFile::encodeName(lw->suppURL().toLocalFile()); }

    static void reset()
    {
        for (const QByteArray &folder : {trash(), trashInfo(), backups()}) {
            removeItem(folder); // byte-exact: names need not be UTF-8
            QDir().mkpath(QFile::decodeName(folder));
        }
        BackupRecords::update([](QStringList &names, QVariantMap &dates) {
            names.clear();
            dates.clear();
        });
        setDefaultInt(kBackupStatusKey, 1);
        settle();
    }

    // Delivers what earlier changes announced, so a test counts only its own.
    static void settle() { QCoreApplication::processEvents(); }

    static void writeFile(const QByteArray &path, const QByteArray &content, qint64 mtime = 1615107902)
    {
        QVERIFY(::writeFile(path, content));
        setMtime(path, mtime);
    }

    static void setMtime(const QByteArray &path, qint64 mtime)
    {
        struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        QVERIFY(utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
    }

    static QByteArray readFile(const QByteArray &path)
    {
        QByteArray content;
        const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
            content.append(buffer, n);
        if (fd >= 0)
            close(fd);
        return content;
    }

    // A sparse file of the given logical size: large backups that cost no space.
    static void makeSparse(const QByteArray &path, qint64 size) { QVERIFY(writeSparseFile(path, size)); }

    static QString datePart(qint64 mtime) { return Ashvault::backupDatePart(QDateTime::fromSecsSinceEpoch(mtime)); }

    static QList<QByteArray> backupNames()
    {
        QList<QByteArray> names = folderEntryNames(backups()).value_or(QList<QByteArray>());
        names.removeAll(QByteArray(BackupJournal::kFileName));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Counts the passes of an engine that end.
class PassCounter
{
public:
    explicit PassCounter(Ashvault &engine)
        : m_connection(QObject::connect(&engine, &Ashvault::passEnded, &engine, [this] { ++m_count; }))
    {
    }
    ~PassCounter() { QObject::disconnect(m_connection); }
    int count() const { return m_count; }

private:
    QMetaObject::Connection m_connection;
    int m_count = 0;
};

// An engine that starts no pass of its own (none at its start, no Trash watch) and copies
// items at once, however recently they changed.
inline std::unique_ptr<Ashvault> quietEngine()
{
    setDefaultInt(kBackupStatusKey, 0);
    auto engine = std::make_unique<Ashvault>(nullptr, false);
    engine->settleSeconds = 0;
    setDefaultInt(kBackupStatusKey, 1);
    return engine;
}

// Runs one pass of the engine to its end (bounded).
inline void runOnePass(Ashvault &engine)
{
    PassCounter counter(engine);
    engine.backupTrash();
    QTRY_COMPARE_WITH_TIMEOUT(counter.count(), 1, 20000);
    QVERIFY(!engine.backupsRunning());
}

// Counts the announcements that the records changed.
class ChangeCounter
{
public:
    ChangeCounter()
    {
        m_token = notificationCenter->addObserver(kBackupsChangedKey, [this](const auto &) { ++m_count; });
    }
    ~ChangeCounter() { notificationCenter->removeObserver(m_token); }
    int count() const { return m_count; }

private:
    quint64 m_token = 0;
    int m_count = 0;
};
