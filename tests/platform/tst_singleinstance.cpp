// One instance per user and home: the lock, the private folder it lives in, and the
// hand-over of a re-open from a second start to the holder.
#include "testmain.h"

#include <platform/singleinstance.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

    static QString key() { return QDir::homePath() + "/.config"; }

private Q_SLOTS:
    void oneHolderPerKey()
    {
        SingleInstance first(key());
        QCOMPARE(first.lock(), SingleInstance::Lock::Acquired);
        QCOMPARE(first.folder(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        QVERIFY(first.lockPath().startsWith(first.folder() + "/"));
        QVERIFY(first.socketPath().startsWith(first.folder() + "/"));

        // The lock is held per open file, so a second one in this process is refused as
        // another process's would be.
        SingleInstance second(key());
        QCOMPARE(second.lockPath(), first.lockPath());
        QCOMPARE(second.lock(), SingleInstance::Lock::HeldElsewhere);

        // Another home never meets this one.
        SingleInstance elsewhere(key() + "-other");
        QVERIFY(elsewhere.lockPath() != first.lockPath());
        QCOMPARE(elsewhere.lock(), SingleInstance::Lock::Acquired);
    }

    void lockGoesWithItsHolder()
    {
        {
            SingleInstance holder(key());
            QCOMPARE(holder.lock(), SingleInstance::Lock::Acquired);
        }
        SingleInstance next(key());
        QCOMPARE(next.lock(), SingleInstance::Lock::Acquired);
    }

    void reopenIsHandedToTheHolder()
    {
        SingleInstance holder(key());
        QCOMPARE(holder.lock(), SingleInstance::Lock::Acquired);
        // A socket left by a crashed run is in the way; the holder removes it.
        {
            const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(holder.socketPath());
            memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            ::close(stale);
        }
        QVERIFY(holder.listen());
        struct stat status = {};
        QCOMPARE(lstat(QFile::encodeName(holder.socketPath()).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);

        QSignalSpy reopened(&holder, &SingleInstance::reopenRequested);
        SingleInstance second(key());
        QCOMPARE(second.lock(), SingleInstance::Lock::HeldElsewhere);
        // The second start waits for the answer; the holder answers from its event loop.
        std::atomic<int> taken{-1};
        std::thread starter([&] { taken = second.handOver(std::chrono::seconds(5)) ? 1 : 0; });
        QTRY_COMPARE_WITH_TIMEOUT(taken.load(), 1, 10000);
        starter.join();
        QCOMPARE(reopened.size(), 1);

        // Gone at exit: a later start finds nobody and says so.
        holder.close();
        QVERIFY(!QFileInfo::exists(holder.socketPath()));
        QVERIFY(!second.handOver(std::chrono::milliseconds(200)));
    }

    void folderOthersMayEnterIsNotUsed()
    {
        // A runtime folder others can enter (or a link to one) could hold a squatter's socket.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir open(QDir::homePath() + "/open-XXXXXX");
        QVERIFY(QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                       QFileDevice::ExeOther));
        const QString link = QDir::homePath() + "/runtime-link";
        QVERIFY(QFile::link(QString::fromLocal8Bit(runtime), link));
        for (const QString &candidate : {open.path(), link}) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(candidate));
            QVERIFY(!SingleInstance::isPrivateFolder(QFile::encodeName(candidate)));
            SingleInstance instance(key());
            QVERIFY2(!instance.folder().startsWith(candidate), qPrintable(instance.folder()));
            QVERIFY(SingleInstance::isPrivateFolder(QFile::encodeName(instance.folder())));
        }
        qputenv("XDG_RUNTIME_DIR", runtime);
        QFile::remove(link);
        QVERIFY(SingleInstance::isPrivateFolder(runtime));
    }
};

ASHVAULT_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
