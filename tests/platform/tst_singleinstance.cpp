// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One instance per user and home: the lock, the private folder it lives in, and the
// hand-over of a re-open or a command from a second start to the holder.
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

    void aHolderThatDoesNotListenIsWaitedFor()
    {
        // A command running on its own holds the lock without listening: a start waits
        // for it to go, and takes the lock then.
        auto command = std::make_unique<SingleInstance>(key());
        QCOMPARE(command->lock(), SingleInstance::Lock::Acquired);
        SingleInstance start(key());
        QCOMPARE(start.lockOrFindHolder(std::chrono::milliseconds(0)), SingleInstance::Lock::HeldElsewhere);
        std::atomic<int> result{-1};
        std::thread starter([&] { result = int(start.lockOrFindHolder(std::chrono::seconds(30))); });
        command.reset();
        QTRY_COMPARE_WITH_TIMEOUT(result.load(), int(SingleInstance::Lock::Acquired), 30000);
        starter.join();

        // A holder that listens is found at once, whatever the timeout.
        QVERIFY(start.listen());
        SingleInstance second(key());
        QCOMPARE(second.lockOrFindHolder(std::chrono::hours(1)), SingleInstance::Lock::HeldElsewhere);
    }

    void commandIsCarriedOutByTheHolder()
    {
        SingleInstance holder(key());
        QCOMPARE(holder.lock(), SingleInstance::Lock::Acquired);
        QVERIFY(holder.listen());
        // The holder answers from another thread, as a command running in the background does.
        QList<QByteArray> received;
        std::thread worker;
        connect(&holder, &SingleInstance::requestReceived, this, [&](std::shared_ptr<InstanceRequest> request) {
            received = request->arguments();
            worker = std::thread([request] {
                request->write(1, "out:" + request->arguments().value(1));
                request->write(2, "err");
                request->write(1, QByteArray(200000, 'x'));
                request->finish(3);
            });
        });
        // Arguments are bytes: empty ones, any byte but NUL, more than one read's worth.
        const QList<QByteArray> arguments{"list", "", "name\xff\n with\tbytes", QByteArray(100000, 'a')};
        SingleInstance asker(key());
        QCOMPARE(asker.lock(), SingleInstance::Lock::HeldElsewhere);
        std::atomic<int> status{-1};
        QByteArray out, err;
        std::thread start([&] {
            status =
                asker
                    .request(
                        arguments, [&](int stream, const QByteArray &bytes) { (stream == 2 ? err : out) += bytes; },
                        std::chrono::seconds(5))
                    .value_or(-2);
        });
        QTRY_VERIFY_WITH_TIMEOUT(status.load() != -1, 10000);
        start.join();
        worker.join();
        QCOMPARE(status.load(), 3);
        QCOMPARE(received, arguments);
        QCOMPARE(out, "out:" + QByteArray(200000, 'x'));
        QCOMPARE(err, QByteArray("err"));

        // A re-open still works beside it.
        QSignalSpy reopened(&holder, &SingleInstance::reopenRequested);
        std::atomic<int> taken{-1};
        std::thread reopener([&] { taken = asker.handOver(std::chrono::seconds(5)) ? 1 : 0; });
        QTRY_COMPARE_WITH_TIMEOUT(taken.load(), 1, 10000);
        reopener.join();
        QCOMPARE(reopened.size(), 1);
    }

    void unansweredOrMalformedRequests_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("unhandled") << QByteArray(); // a good request nobody takes
        QTest::newRow("negative length") << QByteArray("request -1\n");
        QTest::newRow("no number") << QByteArray("request many\nlist\0");
        QTest::newRow("too long") << QByteArray("request 99999999999\n");
        QTest::newRow("cut short") << QByteArray("request 10\nlist\0");
        QTest::newRow("no final NUL") << QByteArray("request 4\nlist");
        QTest::newRow("unknown line") << QByteArray("shutdown\n");
    }
    void unansweredOrMalformedRequests()
    {
        QFETCH(QByteArray, sent);
        SingleInstance holder(key());
        QCOMPARE(holder.lock(), SingleInstance::Lock::Acquired);
        QVERIFY(holder.listen());
        SingleInstance asker(key());
        std::atomic<int> status{-1};
        if (sent.isEmpty()) {
            // Nobody connected to requestReceived: the asker hears an error status, not silence.
            QByteArray err;
            std::thread start([&] {
                status = asker
                             .request(
                                 {"list"}, [&](int, const QByteArray &bytes) { err += bytes; }, std::chrono::seconds(5))
                             .value_or(-2);
            });
            QTRY_VERIFY_WITH_TIMEOUT(status.load() != -1, 10000);
            start.join();
            QCOMPARE(status.load(), 70);
            QVERIFY(!err.isEmpty());
            return;
        }
        QSignalSpy requested(&holder, &SingleInstance::requestReceived);
        QSignalSpy reopened(&holder, &SingleInstance::reopenRequested);
        // A raw client: the holder must drop what it cannot read, and close the connection.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(holder.socketPath());
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::write(fd, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
        std::atomic<bool> closed{false};
        std::thread reader([&] {
            char byte;
            while (::read(fd, &byte, 1) > 0) {
            }
            closed = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(closed.load(), 10000);
        reader.join();
        ::close(fd);
        QCOMPARE(requested.size(), 0);
        QCOMPARE(reopened.size(), 0);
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
