// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Launch at login through the launch helper's autostart entry, and the restart.
#include "testmain.h"

#include <lumakit/services/loginitemmanager.h>
#include <platform/bundle.h>
#include <platform/loginitems.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// The path follows from the helper's identifier, so the tests and the manager refer to the same
// entry.
QString entryPath() { return LoginItems::entryPath(LoginItemManager::launchHelperIdentifier()); }

// An entry that is missing reads as empty, which fails each comparison with expected text.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The state under test is one desktop entry in the autostart folder. A test puts an entry there or
// leaves it out, acts through a LoginItemManager, and then checks three things: what the manager
// says, what its signal told, and the bytes of the file.
class TestLoginItemManager final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each function and data row, so each starts without an autostart folder. The
    // folder goes with everything in it, so the config home in use must be one made for the tests.
    void init() { QDir(LoginItems::autostartFolder()).removeRecursively(); }

    // Two names are in play: the identifier is the app's identifier plus "LaunchHelper", while the
    // program file uses the app's name without spaces plus the same ending.
    void helperNamesFollowTheIdentity()
    {
        QCOMPARE(LoginItemManager::appIDCleaned(), Bundle::mainBundle().bundleIdentifier());
        QCOMPARE(LoginItemManager::launchHelperIdentifier(), LoginItemManager::appIDCleaned() + "LaunchHelper");
        QVERIFY(!LoginItemManager::appNameCleaned().isEmpty());
        QVERIFY(!LoginItemManager::appNameCleaned().contains(' '));
        // The build lays the helper out where the install puts it.
        const QFileInfo helper(LoginItemManager::launchHelperPath());
        QCOMPARE(helper.fileName(), LoginItemManager::appNameCleaned() + "LaunchHelper");
        QCOMPARE(helper.path(), Bundle::mainBundle().auxiliaryExecutablesPath());
        QVERIFY2(helper.isExecutable(), qPrintable(helper.filePath()));
        // Given the root of another install tree, the path is built below that root and not below
        // the running bundle.
        QCOMPARE(LoginItemManager::launchHelperPath("/elsewhere/tree"),
                 "/elsewhere/tree/libexec/" + Bundle::name() + "/" + helper.fileName());
    }

    void switchingWritesOneEntryAndRemovesIt()
    {
        LoginItemManager manager;
        // The spy exists before the first switch, so both changes are counted.
        QSignalSpy told(&manager, &LoginItemManager::launchesAtLoginChanged);
        QVERIFY(!manager.launchesAtLogin());

        manager.setLaunchesAtLogin(true);
        QVERIFY(manager.launchesAtLogin());
        QCOMPARE(QDir(LoginItems::autostartFolder()).entryList(QDir::Files),
                 QStringList{LoginItemManager::launchHelperIdentifier() + ".desktop"});
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toBool(), true);
        const QByteArray entry = readAll(entryPath());
        // The line feeds on both sides make this match the whole line: a TryExec key or a longer
        // path would not pass.
        QVERIFY2(
            entry.contains("\nExec=" + LoginItems::execArgument(LoginItemManager::launchHelperPath()).toUtf8() + '\n'),
            entry);
        // The validator is used only where it is installed. It must also print nothing, so a mere
        // warning fails the test.
        if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
            const ProcessResult valid = runProcess("desktop-file-validate", {entryPath()});
            QVERIFY2(valid.exitCode == 0 && valid.out.isEmpty(), valid.out + valid.err);
        }

        manager.setLaunchesAtLogin(false);
        QVERIFY(!manager.launchesAtLogin());
        // Switching off deletes the file; it does not leave an entry marked as hidden.
        QVERIFY(!QFile::exists(entryPath()));
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(1).at(0).toBool(), false);
    }

    // Asking for what already holds touches nothing, whatever the entry says beyond that.
    void theCurrentValueChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("entry"); // empty: none
        QTest::addColumn<bool>("value");
        // The entry starts another program and has a comment of its own, so a rewrite by the
        // manager would show in the bytes.
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/bin/true\nComment=kept\n";
        QTest::newRow("on, asked on") << head << true;
        // An entry can be present and still count as off, through this key or through Hidden=true.
        // Asking for off must then leave the file alone and not delete it.
        QTest::newRow("switched off by the desktop, asked off") << head + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("hidden, asked off") << head + "Hidden=true\n" << false;
        QTest::newRow("none, asked off") << QByteArray() << false;
    }
    // The entry is put in place before the manager is made, and the first check confirms that the
    // manager reads it as the row says.
    void theCurrentValueChangesNothing()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, value);
        if (!entry.isEmpty()) {
            QVERIFY(QDir().mkpath(LoginItems::autostartFolder()));
            QVERIFY(writeFile(entryPath(), entry));
        }
        LoginItemManager manager;
        QCOMPARE(manager.launchesAtLogin(), value);
        QSignalSpy told(&manager, &LoginItemManager::launchesAtLoginChanged);
        manager.setLaunchesAtLogin(value);
        QCOMPARE(told.size(), 0);
        // With no entry, not even the autostart folder may appear, since init() has removed it.
        if (entry.isEmpty())
            QVERIFY(!QFileInfo::exists(LoginItems::autostartFolder()));
        else
            QCOMPARE(readAll(entryPath()), entry);
    }

    // Here a file is already present, so finding one is not enough: setting true must also undo
    // Hidden=true.
    void anEntrySwitchedOffIsSwitchedOnAgain()
    {
        QVERIFY(QDir().mkpath(LoginItems::autostartFolder()));
        QVERIFY(writeFile(entryPath(), "[Desktop Entry]\nType=Application\nName=A\nExec=/bin/true\nHidden=true\n"));
        LoginItemManager manager;
        manager.setLaunchesAtLogin(true);
        QVERIFY(manager.launchesAtLogin());
    }

    // Moved or installed anew: a login start that is on follows the helper; one that is off stays off.
    void anEntryForAHelperElsewhereFollowsThisOne_data()
    {
        // The extra lines are added to an entry whose Exec names a helper that is not this one.
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("follows");
        QTest::newRow("on") << QByteArray() << true;
        QTest::newRow("switched off") << QByteArray("X-GNOME-Autostart-enabled=false\n") << false;
    }
    void anEntryForAHelperElsewhereFollowsThisOne()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, follows);
        QVERIFY(QDir().mkpath(LoginItems::autostartFolder()));
        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=A\nExec=/old/place/libexec/helper\n" + extra;
        QVERIFY(writeFile(entryPath(), entry));
        LoginItemManager manager;
        // Only an entry that is on gets the new path. One that is off keeps its old Exec line,
        // byte for byte.
        manager.updateLaunchHelperPath();
        QCOMPARE(manager.launchesAtLogin(), follows);
        if (follows)
            QVERIFY(readAll(entryPath())
                        .contains("\nExec=" + LoginItems::execArgument(LoginItemManager::launchHelperPath()).toUtf8()));
        else
            QCOMPARE(readAll(entryPath()), entry);
        // Already right: untouched (a rewrite would drop the user's own line).
        const QByteArray now = readAll(entryPath()) + "Comment=mine\n";
        QVERIFY(writeFile(entryPath(), now));
        // In the first row the path is right by now, in the second the entry is off. Either way
        // this second call has nothing to do, and the added line must survive.
        manager.updateLaunchHelperPath();
        QCOMPARE(readAll(entryPath()), now);
    }

    void aFailedWriteIsToldAsItIs()
    {
        if (::geteuid() == 0)
            QSKIP("root writes anywhere");
        // The config folder cannot take the autostart folder.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        // Without write permission the autostart folder, which init() removed, cannot be created
        // again. Root is not held back by permission bits, hence the skip above.
        QFile::setPermissions(config, QFile::ReadOwner | QFile::ExeOwner);
        LoginItemManager manager;
        QSignalSpy told(&manager, &LoginItemManager::launchesAtLoginChanged);
        manager.setLaunchesAtLogin(true);
        // Given back before the checks, because a failed check leaves the function and later tests
        // need to write here.
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The signal comes although nothing changed, and it carries false, the state that really
        // holds. A listener that already shows "on" can go back by it.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toBool(), false);
        QVERIFY(!manager.launchesAtLogin());
    }
};

ASHVAULT_TEST_MAIN(TestLoginItemManager)
#include "tst_loginitemmanager.moc"
