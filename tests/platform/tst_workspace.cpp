// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Showing files picks them out in the desktop's file manager, named by their exact bytes;
// without one the folder opens instead. A mail goes to the mail program, whose refusal
// is heard.
#include "sessionbus.h"
#include "testmain.h"

#include <platform/workspace.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

class TestWorkspace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(m_bus->isValid());
        // Qt connects to the session bus on the first sessionBus() call and keeps that connection,
        // so the address must be in the environment before it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        Workspace::sharedWorkspace()->setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    // The opener captures this object, so it must not stay in the shared Workspace after the
    // tests.
    void cleanupTestCase() { Workspace::sharedWorkspace()->setOpener({}); }
    void init() { m_opened.clear(); }

    void theFileManagerGetsTheItemsByTheirBytes()
    {
        FakeBusObject manager(m_bus->connection(), QStringLiteral("org.freedesktop.FileManager1"),
                              QStringLiteral("/org/freedesktop/FileManager1"),
                              QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"/>"));
        QVERIFY(manager.isRegistered());
        // The second name ends in the byte 0xff, which is not valid UTF-8 and would be lost if the
        // name went through a QString.
        Workspace::sharedWorkspace()->showItems({"/backups/a b%.txt", "/backups/caf\xc3\xa9\xff"});
        QTRY_COMPARE_WITH_TIMEOUT(manager.callsTo(QStringLiteral("ShowItems")).size(), 1, 10000);
        const QVariantList arguments = manager.callsTo(QStringLiteral("ShowItems")).first();
        // Escaping works byte by byte: the space becomes %20, the percent sign %25, the two bytes
        // of the accented letter %C3%A9 and the stray byte %FF.
        QCOMPARE(arguments.value(0).toStringList(),
                 (QStringList{"file:///backups/a%20b%25.txt", "file:///backups/caf%C3%A9%FF"}));
        QCOMPARE(arguments.value(1).toString(), QString());
        QVERIFY(m_opened.isEmpty());
        // The name belongs to the connection and outlives the fake object, so it is given up by
        // hand; the folder test needs a bus without a file manager.
        QVERIFY(m_bus->connection().unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    void withoutAFileManagerTheFolderOpens()
    {
        // The files lie in different folders, yet one URL is expected: the folder of the first.
        Workspace::sharedWorkspace()->showItems({"/backups/sub/one", "/elsewhere/two"});
        QTRY_COMPARE_WITH_TIMEOUT(m_opened, (QList<QUrl>{QUrl::fromLocalFile("/backups/sub")}), 10000);
    }

    void mailGoesToTheMailProgramWhichMayRefuse_data()
    {
        QTest::addColumn<QByteArray>("tool"); // the stand-in xdg-email's script; empty: none installed
        QTest::addColumn<bool>("taken");
        QTest::newRow("takes it") << QByteArray("exit 0") << true;
        QTest::newRow("no mail program") << QByteArray("exit 3") << false;
        QTest::newRow("no xdg-email") << QByteArray() << false;
        // A mail program that keeps the tool waiting has taken the mail; it is never killed.
        QTest::newRow("still running") << QByteArray("read line < \"${0%/*}/release\"") << true;
    }

    void mailGoesToTheMailProgramWhichMayRefuse()
    {
        QFETCH(QByteArray, tool);
        QFETCH(bool, taken);
        QTemporaryDir tools;
        const QString release = tools.filePath("release");
        // Only the waiting script opens this FIFO. Its open for reading blocks until a writer
        // comes, which keeps the script running without a sleep.
        QCOMPARE(mkfifo(QFile::encodeName(release).constData(), 0600), 0);
        if (!tool.isEmpty()) {
            QFile script(tools.filePath("xdg-email"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Shell built-ins only: PATH holds nothing but this folder.
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/arguments\"\n" + tool + "\n");
            // Closing flushes the text, and Linux refuses to run a file that is still open for
            // writing.
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QStringList childrenBefore = childrenOfThisProcess(); // the session bus's daemon
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(tools.path()));
        Workspace::sharedWorkspace()->setOpener({});
        const QUrl mail(QStringLiteral("mailto:help@example.org?subject=Report&body=See%20the%20file"));
        const bool answer = Workspace::sharedWorkspace()->composeMail(mail, QStringLiteral("/reports/a b.txt"));
        // Restored before the first check, because a failing QCOMPARE leaves the function at once
        // and the later rows would inherit the reduced PATH.
        qputenv("PATH", path);
        Workspace::sharedWorkspace()->setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        QCOMPARE(answer, taken);
        // Nothing is left for this process to reap, however the tool ended or goes on.
        QCOMPARE(childrenOfThisProcess(), childrenBefore);
        if (!tool.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(
                QString::fromUtf8(contents(tools.filePath("arguments"))).split('\n', Qt::SkipEmptyParts),
                (QStringList{"--utf8", "--attach", "/reports/a b.txt", mail.toString(QUrl::FullyEncoded)}), 10000);
        // The waiting tool ends once released (never blocking here, should it have gone).
        if (tool.startsWith("read")) {
            // A non-blocking open for writing fails when nobody reads the FIFO, so a valid
            // descriptor also shows that the script is still waiting. Closing it unwritten gives
            // the script end of file.
            const int fifo = ::open(QFile::encodeName(release).constData(), O_WRONLY | O_NONBLOCK);
            QVERIFY(fifo >= 0);
            ::close(fifo);
        }
    }

private:
    // A missing file reads as empty, so a check can poll for a file that the script has yet to
    // write.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Linux lists children under the thread that started them, so the lists of all threads are
    // joined. A child that has ended but was not reaped is still listed.
    static QStringList childrenOfThisProcess()
    {
        QStringList children;
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            children << QString::fromLatin1(contents(QStringLiteral("/proc/self/task/%1/children").arg(task)))
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return children;
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    QList<QUrl> m_opened;
};

ASHVAULT_TEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
