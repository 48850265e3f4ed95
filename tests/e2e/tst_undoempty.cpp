// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Undoing an emptied Trash with the real binary: items trashed as a desktop trashes them,
// the Trash emptied, and the command line lists the emptying, puts everything back into
// the Trash byte-exactly with its info file (once: a second undo adds nothing), or
// restores it all to where it was; the desktop notification's Undo does the same.
#include "apprunner.h"
#include "sessionbus.h"
#include "testmain.h"
#include "trashing.h"

#include <ashvault/engine/keys.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

using namespace trashing;

namespace {
ProcessResult ashvault(const QStringList &arguments)
{
    return runProcess(buildDirectory() + "/bin/ashvault", arguments);
}

// Works on the raw bytes of the path, so a name that is not UTF-8 is opened exactly as it stands
// on disk. A path that cannot be opened gives an empty array, the same as an empty file, and so
// does a folder, on which read() fails.
QByteArray contentOf(const QByteArray &path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    // The loop ends at the end of the file (0) or on an error (-1), keeping what was read so far.
    // The 70000-byte test file takes at least 18 rounds with this buffer.
    for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    if (fd >= 0)
        ::close(fd);
    return content;
}

QByteArray trashFolder() { return QFile::encodeName(AppRunner::dataHome()) + "/Trash"; }

// Every entry of the Trash's "files" and "info" with its bytes (a folder: its entries').
QMap<QByteArray, QByteArray> trashSnapshot()
{
    QMap<QByteArray, QByteArray> snapshot;
    for (const QByteArray &part : {QByteArray("files"), QByteArray("info")})
        for (const QByteArray &name : entries(QFile::decodeName(trashFolder() + '/' + part))) {
            const QByteArray path = trashFolder() + '/' + part + '/' + name;
            const QList<QByteArray> inner = entries(QFile::decodeName(path));
            // A folder is recorded as its entries' names joined by '|', then each entry gets a key
            // of its own: "files/photos" holds "a.jpg" and "files/photos/a.jpg" holds "jpeg". Only
            // this one level is followed, so test items must not nest deeper for their bytes to be
            // compared.
            snapshot.insert(part + '/' + name, inner.isEmpty() ? contentOf(path) : inner.join('|'));
            for (const QByteArray &entry : inner)
                snapshot.insert(part + '/' + name + '/' + entry, contentOf(path + '/' + entry));
        }
    return snapshot;
}

// Removes each item and its info file one by one. A failing QVERIFY marks the test as failed but
// returns only from this helper, so the calling test goes on.
void emptyTrash()
{
    for (const QByteArray &part : {QByteArray("files"), QByteArray("info")})
        for (const QByteArray &name : entries(QFile::decodeName(trashFolder() + '/' + part)))
            QVERIFY(removeItem(trashFolder() + '/' + part + '/' + name));
}

// Runs the command line afresh on each call, so it can be polled. Output that is not a JSON array
// counts as no emptyings.
QJsonArray emptyings() { return QJsonDocument::fromJson(ashvault({"emptied", "--json"}).out).array(); }

// Items of every kind a desktop trashes, named as users name them: a file with "%" and a
// space, one whose name is not UTF-8, a folder with a file inside.
QList<QByteArray> trashItems()
{
    const QByteArray home = staging();
    makeFile(home + "/plan 100%.odt", QByteArray(70000, 'p'));
    makeFile(home + "/caf\xe9.txt", "latin-1 name");
    QDir().mkpath(QFile::decodeName(home + "/photos"));
    makeFile(home + "/photos/a.jpg", "jpeg");
    // The order matters: the restore test reads the results back by index.
    const QList<QByteArray> paths{home + "/plan 100%.odt", home + "/caf\xe9.txt", home + "/photos"};
    for (const QByteArray &path : paths)
        trashItem(path, "2026-05-06T07:08:09");
    return paths;
}
} // namespace

class TestUndoEmpty : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before each test function. The tests count exact numbers of backups and
    // emptyings, so nothing may carry over from the one before.
    void init() { resetHome(); }

    void anEmptiedTrashIsPutBackOnceFromTheCommandLine()
    {
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start({"--headless"});
        trashItems();
        // The Trash may be emptied only once all three backups are complete, since the undo needs
        // them. The folder counts as one item, with its file inside it.
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == 3, 30000);
        const QMap<QByteArray, QByteArray> trashed = trashSnapshot();
        QCOMPARE(ashvault({"emptied"}).out, QByteArray("No emptying of the Trash is recorded.\n"));

        emptyTrash();
        // The running app notices the emptying in its own time, hence the polling. The items are
        // removed one after another, yet must be recorded as a single emptying.
        QTRY_COMPARE_WITH_TIMEOUT(emptyings().size(), 1, 30000);
        const QJsonObject emptying = emptyings().first().toObject();
        QCOMPARE(emptying.value("count").toInt(), 3);
        // The contents of the three items: 70000 bytes of 'p', 12 of "latin-1 name" and 4 of
        // "jpeg", 70016 together. The info files do not count.
        QCOMPARE(emptying.value("size").toInteger(), 70000 + 12 + 4);
        // A null disk goes with the home Trash, which the plain listing below names in words.
        QVERIFY(emptying.value("disk").isNull());
        const ProcessResult listed = ashvault({"emptied"});
        QVERIFY2(listed.out.contains("3 items") && listed.out.contains("home Trash"), listed.out.constData());

        const ProcessResult undo = ashvault({"put-back", "--emptied"});
        QVERIFY2(undo.exitCode == 0, undo.err.constData());
        QVERIFY2(undo.out.contains("Put back 3 of 3 items"), undo.out.constData());
        // Compares names and bytes under both "files" and "info", so a missing, changed or extra
        // entry fails here.
        QCOMPARE(trashSnapshot(), trashed);

        // Again, before and after the instance has looked at the Trash: nothing is added.
        for (int round = 0; round < 2; ++round) {
            const ProcessResult again = ashvault({"put-back", "--emptied", "1"});
            QCOMPARE(again.exitCode, 0);
            QCOMPARE(again.out.count("Already in the Trash: "), 3);
            QCOMPARE(trashSnapshot(), trashed);
            // Holds the second round back until the record counts all three items as in the Trash;
            // the first round does not wait for that.
            QTRY_VERIFY_WITH_TIMEOUT(emptyings().first().toObject().value("inTrash").toInt() == 3, 30000);
        }
        // The items back in the Trash are the backups' own: none gets a second backup.
        QCOMPARE(backupEntries().size(), 3);

        if (!QStandardPaths::findExecutable("gio").isEmpty()) {
            const ProcessResult gio = runProcess("gio", {"list", "-a", "trash::orig-path", "trash://"},
                                                 QProcessEnvironment::systemEnvironment());
            if (gio.exitCode == 0) {
                for (const QByteArray &path : {staging() + "/plan 100%.odt", staging() + "/photos"})
                    QVERIFY2(gio.out.contains(path), gio.out.constData());
            } else {
                qInfo("gio cannot read trash:// here (%s): the Trash's files were compared instead",
                      gio.err.trimmed().constData());
            }
        }
        QCOMPARE(app.terminate(), 0);
        // Read after the app has quit. Putting the items back neither drops the emptying from the
        // record nor adds another.
        QVERIFY(AppRunner::readPrefs().value(kEmptyingsKey).toList().size() == 1);
    }

    void anEmptiedTrashIsRestoredWhereItWasAndTheNumberIsChecked()
    {
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start({"--headless"});
        const QList<QByteArray> paths = trashItems();
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == 3, 30000);
        emptyTrash();
        QTRY_COMPARE_WITH_TIMEOUT(emptyings().size(), 1, 30000);

        // Only emptying 1 exists, so 2 is well formed but unknown and exits with 1; the pattern
        // further down is not a number at all and exits with 2.
        const ProcessResult none = ashvault({"restore", "--emptied", "2"});
        QCOMPARE(none.exitCode, 1);
        QVERIFY2(none.err.contains("there is no emptying 2 (1 recorded"), none.err.constData());
        QCOMPARE(ashvault({"restore", "--emptied", "*.txt"}).exitCode, 2);

        const ProcessResult restored = ashvault({"restore", "--emptied"});
        QVERIFY2(restored.exitCode == 0, restored.err.constData());
        QCOMPARE(contentOf(paths.at(0)), QByteArray(70000, 'p'));
        QCOMPARE(contentOf(paths.at(1)), QByteArray("latin-1 name"));
        QCOMPARE(contentOf(paths.at(2) + "/a.jpg"), QByteArray("jpeg"));
        // The items went straight to their old places, leaving nothing behind in the Trash.
        QVERIFY(entries(AppRunner::trashFiles()).isEmpty());
        QCOMPARE(app.terminate(), 0);
    }

    void theNotificationsUndoPutsTheTrashBack()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        // Declared before the app, so the bus and the notification server are destroyed after it.
        PrivateSessionBus bus;
        QVERIFY(bus.isValid());
        FakeNotificationServer server(bus.connection());
        QVERIFY(server.isRegistered());
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        // QProcess hands over its environment at the start, so the private bus address must be set
        // before that.
        app.process().setProcessEnvironment(environment);
        app.start();
        trashItems();
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == 3, 30000);
        const QMap<QByteArray, QByteArray> trashed = trashSnapshot();

        emptyTrash();
        const auto emptiedTold = [&server] {
            // Argument 3 of Notify is the summary and argument 5 the actions, a flat list of key
            // and label pairs: "default" is Show, "0" is Undo and "1" is Show.
            for (const QVariantList &call : server.callsTo(QStringLiteral("Notify")))
                if (call.value(3).toString().startsWith(QStringLiteral("Trash emptied \u2014 Ashvault kept 3 items")))
                    return call.value(5).toStringList() == QStringList({"default", "Show", "0", "Undo", "1", "Show"});
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(emptiedTold(), 30000);
        // The user presses Undo, the first button (the server's id for the notification is 1).
        QDBusMessage pressed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("ActionInvoked"));
        // ActionInvoked carries the id as an unsigned 32-bit number, hence 1u, and the action's
        // key rather than its label.
        pressed.setArguments({1u, QStringLiteral("0")});
        QVERIFY(bus.connection().send(pressed));
        // Sending the signal does not wait for the app to act on it, so the Trash is polled until
        // it matches the snapshot.
        QTRY_COMPARE_WITH_TIMEOUT(trashSnapshot(), trashed, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(server.shown().last().first == QStringLiteral("3 items put back into the Trash"),
                                 30000);
        QCOMPARE(app.terminate(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestUndoEmpty)
#include "tst_undoempty.moc"
