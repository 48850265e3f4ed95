#pragma once

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    static QByteArray backups() { return QFile::encodeName(lw->suppURL().toLocalFile()); }

    static void reset()
    {
        for (const QByteArray &folder : {trash(), backups()}) {
            QDir(QFile::decodeName(folder)).removeRecursively();
            QDir().mkpath(QFile::decodeName(folder));
        }
        BackupRecords::update([](QStringList &names, QVariantMap &dates) {
            names.clear();
            dates.clear();
        });
        setDefaultInt(kBackupStatusKey, 1);
    }

    static void writeFile(const QByteArray &path, const QByteArray &content, qint64 mtime = 1615107902)
    {
        QFile file(QFile::decodeName(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        setMtime(path, mtime);
    }

    static void setMtime(const QByteArray &path, qint64 mtime)
    {
        struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        QVERIFY(utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
    }

    static QString datePart(qint64 mtime)
    {
        return Ashvault::backupDatePart(QDateTime::fromSecsSinceEpoch(mtime));
    }

    static QList<QByteArray> backupNames()
    {
        QList<QByteArray> names;
        const QByteArray folder = backups();
        if (DIR *dir = opendir(folder.constData())) {
            while (const dirent *entry = readdir(dir))
                if (qstrcmp(entry->d_name, ".") && qstrcmp(entry->d_name, ".."))
                    names << QByteArray(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Counts the passes that end, through the engine's own notification.
class PassCounter
{
public:
    PassCounter()
    {
        m_token = notificationCenter->addObserver(kBackupsChangedKey, [this](const auto &) { ++m_count; });
    }
    ~PassCounter() { notificationCenter->removeObserver(m_token); }
    int count() const { return m_count; }

private:
    quint64 m_token = 0;
    int m_count = 0;
};
