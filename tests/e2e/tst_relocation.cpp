// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The installed program and its launch helper: the helper starts the application as the
// desktop does at login, or once a given process has ended; and renaming the folder that
// holds a running Ashvault brings it back from the new place. Installed with
// `cmake --install` into a folder of this test's temporary home.
#include "apprunner.h"
#include "logring.h"
#include "testmain.h"

#include <platform/loginitems.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <sys/stat.h>

namespace {
constexpr int kTimeoutMs = 30000;

QString exeOf(qint64 pid) { return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(); }

// Processes of this user running `program`.
QList<qint64> processesRunning(const QString &program)
{
    QList<qint64> found;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && exeOf(pid) == program)
            found << pid;
    }
    return found;
}

// Whether the process holds a descriptor on `path`.
bool holdsOpen(qint64 pid, const QString &path)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (QFileInfo(fds + "/" + fd).symLinkTarget() == path)
            return true;
    return false;
}
// Whether the process has an inotify watch on the folder at `path` (by its inode, as
// /proc lists watches).
bool watches(qint64 pid, const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    const QByteArray inode = "ino:" + QByteArray::number(qulonglong(status.st_ino), 16) + ' ';
    const QString infos = QStringLiteral("/proc/%1/fdinfo").arg(pid);
    for (const QString &fd : QDir(infos).entryList(QDir::Files)) {
        QFile info(infos + "/" + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("inotify wd:") && line.contains(inode))
                return true;
    }
    return false;
}
} // namespace

class TestRelocation final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("cmake").isEmpty())
            QSKIP("cmake is not installed");
        // A name with a blank: the helper and the restart take any path.
        m_prefix = QDir::homePath() + "/Programs/Ashvault Tree";
        const ProcessResult installed =
            runProcess("cmake", {"--install", buildDirectory(), "--prefix", m_prefix}, {}, 120000);
        QVERIFY2(installed.exitCode == 0, installed.out + installed.err);
        QVERIFY(QFileInfo(app()).isExecutable());
        QVERIFY(QFileInfo(helper()).isExecutable());
    }

    void cleanup()
    {
        // Whatever this test started that is still running, from either place.
        for (const QString &tree : {m_prefix, m_prefix + " Moved"})
            for (const qint64 pid : processesRunning(tree + "/bin/ashvault"))
                ::kill(pid_t(pid), SIGKILL);
        for (const QString &tree : {m_prefix, m_prefix + " Moved"})
            QTRY_VERIFY_WITH_TIMEOUT(processesRunning(tree + "/bin/ashvault").isEmpty(), kTimeoutMs);
        if (QFileInfo::exists(m_prefix + " Moved"))
            QVERIFY(QDir().rename(m_prefix + " Moved", m_prefix));
    }

    void theHelperStartedAsAtLoginStartsTheApplication()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(helper(), {});
        QVERIFY(process.waitForStarted(kTimeoutMs));
        // The helper becomes the application of its own tree.
        QTRY_COMPARE_WITH_TIMEOUT(exeOf(process.processId()), app(), kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(process.processId(), m_prefix), kTimeoutMs);
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(kTimeoutMs));
        QCOMPARE(process.exitCode(), 0);
    }

    // As a desktop starts it at login: the entry's Exec line, parsed by GLib's own launcher.
    void theAutostartEntryStartsTheApplication()
    {
        if (QStandardPaths::findExecutable("gio").isEmpty())
            QSKIP("gio is not installed (Debian package libglib2.0-bin)");
        const QString id = "io.ashvault.AshvaultLaunchHelper";
        QVERIFY(LoginItems::setEnabled(id, "Ashvault", helper(), true));
        // The application inherits gio's output: this process's own, which outlives it.
        QProcess gio;
        gio.setProcessChannelMode(QProcess::ForwardedChannels);
        gio.start("gio", {"launch", LoginItems::entryPath(id)});
        QVERIFY(gio.waitForFinished(kTimeoutMs));
        QCOMPARE(gio.exitCode(), 0);
        QList<qint64> running;
        QTRY_VERIFY_WITH_TIMEOUT((running = processesRunning(app())).size() == 1, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(running.first(), m_prefix), kTimeoutMs);
        ::kill(pid_t(running.first()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(processesRunning(app()).isEmpty(), kTimeoutMs);
        QVERIFY(LoginItems::setEnabled(id, "Ashvault", helper(), false));
    }

    void theHelperWaitsForTheProcessItIsGiven()
    {
        QProcess waited;
        waited.start("/bin/sleep", {"600"});
        QVERIFY(waited.waitForStarted(kTimeoutMs));
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(helper(), {QString::number(waited.processId())});
        QVERIFY(process.waitForStarted(kTimeoutMs));
        // While that process lives, the helper is still the helper.
        QCOMPARE(exeOf(process.processId()), helper());
        QVERIFY(processesRunning(app()).isEmpty());
        waited.kill();
        QVERIFY(waited.waitForFinished(kTimeoutMs));
        QTRY_COMPARE_WITH_TIMEOUT(exeOf(process.processId()), app(), kTimeoutMs);
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(kTimeoutMs));
    }

    void theHelperRefusesWhatIsNoProcessId_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("word") << QStringList{"abc"};
        QTest::newRow("empty") << QStringList{""};
        QTest::newRow("negative") << QStringList{"-5"};
        QTest::newRow("init") << QStringList{"1"};
        QTest::newRow("too large") << QStringList{"99999999999"};
        QTest::newRow("two") << QStringList{"12", "34"};
    }
    void theHelperRefusesWhatIsNoProcessId()
    {
        QFETCH(QStringList, arguments);
        const ProcessResult result = runProcess(helper(), arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(processesRunning(app()).isEmpty());
    }

    void renamingTheFolderBringsItBackFromTheNewPlace()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASHVAULT_TEST_ALERT_ANSWERS", "Restart Ashvault");
        process.setProcessEnvironment(environment);
        process.start(app(), {});
        QVERIFY(process.waitForStarted(kTimeoutMs));
        // Watching once it holds its tree open and watches the tree's folder.
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(process.processId(), m_prefix), kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(watches(process.processId(), m_prefix), kTimeoutMs);

        const QString moved = m_prefix + " Moved";
        QVERIFY(QDir().rename(m_prefix, moved));
        QVERIFY(process.waitForFinished(kTimeoutMs));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QList<qint64> restarted;
        QTRY_VERIFY_WITH_TIMEOUT((restarted = processesRunning(moved + "/bin/ashvault")).size() == 1, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(restarted.first(), moved), kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(loggedMessages(3, AppRunner::readPrefs()).join('\n').contains("has been moved"),
                                 kTimeoutMs);
        QVERIFY(loggedMessages(5, AppRunner::readPrefs())
                    .contains("Info: move detection triggered, offering to restart app"));
        ::kill(pid_t(restarted.first()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(processesRunning(moved + "/bin/ashvault").isEmpty(), kTimeoutMs);
    }

private:
    QString app() const { return m_prefix + "/bin/ashvault"; }
    QString helper() const { return m_prefix + "/libexec/ashvault/AshvaultLaunchHelper"; }

    QString m_prefix;
};

ASHVAULT_TEST_MAIN(TestRelocation)
#include "tst_relocation.moc"
