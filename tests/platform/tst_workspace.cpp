// Showing files picks them out in the desktop's file manager, named by their exact bytes;
// without one the folder opens instead.
#include "sessionbus.h"
#include "testmain.h"

#include <platform/workspace.h>

#include <QStandardPaths>

#include <memory>

// Runs Workspace::showItems against a private session bus, with an opener that records URLs
// instead of launching anything. In the first test a fake file manager owns its service name and
// must receive the URIs; in the second nobody owns it, so the folder must arrive in m_opened. The
// bus serves the whole run, while m_opened is emptied before each test.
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
        // Must precede the first sessionBus() call, because Qt opens that connection once and
        // keeps it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        Workspace::sharedWorkspace()->setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    // Drops the lambda, which holds a pointer to this test object.
    void cleanupTestCase() { Workspace::sharedWorkspace()->setOpener({}); }
    void init() { m_opened.clear(); }

    void theFileManagerGetsTheItemsByTheirBytes()
    {
        FakeBusObject manager(m_bus->connection(), QStringLiteral("org.freedesktop.FileManager1"),
                              QStringLiteral("/org/freedesktop/FileManager1"),
                              QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"/>"));
        QVERIFY(manager.isRegistered());
        // The space and percent sign must be escaped, and \xff is not valid UTF-8, so a detour
        // through QString would lose it.
        Workspace::sharedWorkspace()->showItems({"/backups/a b%.txt", "/backups/caf\xc3\xa9\xff"});
        QTRY_COMPARE_WITH_TIMEOUT(manager.callsTo(QStringLiteral("ShowItems")).size(), 1, 10000);
        const QVariantList arguments = manager.callsTo(QStringLiteral("ShowItems")).first();
        QCOMPARE(arguments.value(0).toStringList(),
                 (QStringList{"file:///backups/a%20b%25.txt", "file:///backups/caf%C3%A9%FF"}));
        QCOMPARE(arguments.value(1).toString(), QString());
        QVERIFY(m_opened.isEmpty());
        // Frees the name, as the next test needs it unowned.
        QVERIFY(m_bus->connection().unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    void withoutAFileManagerTheFolderOpens()
    {
        Workspace::sharedWorkspace()->showItems({"/backups/sub/one", "/elsewhere/two"});
        // Of two items in different folders, only the first one's parent is expected.
        QTRY_COMPARE_WITH_TIMEOUT(m_opened, (QList<QUrl>{QUrl::fromLocalFile("/backups/sub")}), 10000);
    }

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    QList<QUrl> m_opened;
};

ASHVAULT_TEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
