// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The relocation watch's decisions: which events are a move, which volume renames
// concern the application, and what is shown and started then. The real rename of an
// installed tree is tests/e2e/tst_relocation. The restart of launch at login goes the
// same way.
#include "testmain.h"

#include <lumakit/core/alertsink.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/services/appmovedhandler.h>
#include <lumakit/services/loginitemmanager.h>
#include <platform/bundle.h>
#include <platform/directoryobserver.h>
#include <platform/notificationcenter.h>
#include <platform/workspace.h>

#include <QTimer>
#include <QUrl>

#include <unistd.h>

using namespace DirectoryObserverFlags;

namespace {
// Takes the place of the alert window: it notes what would have been shown and answers at once, so
// no test waits for a user.
class RecordingSink final : public AlertSink
{
public:
    int alert(const QString &, const QString &message, const QStringList &buttons) override
    {
        // Message and buttons go into one string, such as "text [Restart App]", which is the form
        // of kMoved and kCouldNot. One comparison thus covers both.
        asked << message + " [" + buttons.join(',') + "]";
        return 1000;
    }
    void fatal(const QString &, const QString &) override {}
    QStringList asked;
};

// %1 occurs twice, and a single arg() call fills in both places with the name.
const QString kMoved = QStringLiteral("%1 has been moved, but applications should never be moved while they are "
                                      "running. [Restart %1]");
const QString kCouldNot = QStringLiteral("%1 could not restart itself. Please do so yourself. [Quit]");

// Sees the application's quit request pass.
class QuitWatch final : public QObject
{
public:
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An event filter on the application object also sees events on their way to other
        // objects, hence the test for the receiver.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            seen = true;
        // Returning false lets the event through, so the application really leaves exec() after a
        // quit.
        return false;
    }
};

// Runs `step` inside the event loop; answers whether it asked the application to quit.
bool quits(const std::function<void()> &step)
{
    // The filter has to be in place before the step runs, or a quit sent straight away would be
    // missed.
    QuitWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    // A quit asked for before exec() has no effect in Qt, so the step waits in a zero timer until
    // the loop is running.
    QTimer::singleShot(0, [&] {
        step();
        // Without a quit exec() would not return, so the loop is ended by hand. The exit code is
        // not looked at; the answer comes from watch.seen. A quit counts only if its event passes
        // while the step is running.
        if (!watch.seen)
            QCoreApplication::exit(7);
    });
    QCoreApplication::exec();
    QCoreApplication::instance()->removeEventFilter(&watch);
    return watch.seen;
}
} // namespace

class TestAppMovedHandler final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!lw)
            new Lumakit;
        setAlertSink(&m_sink);
        // Nothing is really launched: the path and arguments are joined with spaces and recorded,
        // and m_launchWorks becomes the result. The record is made before the result is given, so
        // a failed start appears in it too.
        Workspace::sharedWorkspace()->setLauncher([this](const QString &path, const QStringList &arguments) {
            m_started << path + " " + arguments.join(' ');
            return m_launchWorks;
        });
        KTAppMovedHandler::startMoveObservation();
        // If the second call registered again, one volume rename would be handled twice and the
        // lists with a single entry would no longer match.
        KTAppMovedHandler::startMoveObservation(); // once per process
        m_name = lw->appName();
        QVERIFY(!m_name.isEmpty());
    }
    // The launcher captures this object and the sink is one of its members, so both are taken off
    // while the object still exists.
    void cleanupTestCase()
    {
        Workspace::sharedWorkspace()->setLauncher({});
        setAlertSink(nullptr);
    }
    void init()
    {
        m_sink.asked.clear();
        m_started.clear();
        // The failing-launch test turns this off, so it is put back for whatever runs next.
        m_launchWorks = true;
    }

    void theTreeIsHeldOpen()
    {
        // 0 is a valid descriptor, so the check is for at least 0.
        const int fd = KTAppMovedHandler::bundleFileDescriptor();
        QVERIFY(fd >= 0);
        // On Linux /proc/self/fd/N is a link to the path the open directory has at that moment. An
        // open descriptor therefore still leads to the tree after it is renamed.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget(),
                 Bundle::mainBundle().bundlePath());
        QVERIFY(KTAppVolumeRenamedObserver::shared());
        QCOMPARE(KTAppVolumeRenamedObserver::shared()->path(), Bundle::mainBundle().bundlePath());
    }

    // Only "root changed" alone is a move; one restart per batch, from where the tree is now.
    void onlyAnExactRootChangeIsAMove_data()
    {
        // The flags are bits joined with OR, one number for each event in the batch. RootChanged
        // with another bit, such as ItemRemoved, is a different number and no move.
        QTest::addColumn<QList<quint32>>("flags");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("root changed") << QList<quint32>{RootChanged} << true;
        QTest::newRow("root removed") << QList<quint32>{RootChanged | ItemRemoved} << false;
        QTest::newRow("root changed, must rescan") << QList<quint32>{RootChanged | MustScanSubDirs} << false;
        QTest::newRow("renamed item") << QList<quint32>{ItemRenamed | ItemIsDir} << false;
        // Three events, two of them moves, must lead to one question and one start.
        QTest::newRow("two moves in one batch") << QList<quint32>{ItemRenamed, RootChanged, RootChanged} << true;
    }
    void onlyAnExactRootChangeIsAMove()
    {
        QFETCH(QList<quint32>, flags);
        QFETCH(bool, restarts);
        QVariantList events;
        for (const quint32 flag : flags)
            events << QVariantMap{{"path", Bundle::mainBundle().bundlePath()}, {"flags", flag}};
        // moveCallback() runs inside the event loop, since quitting is part of what is checked.
        QCOMPARE(quits([events] { KTAppMovedHandler::moveCallback(events); }), restarts);
        if (!restarts) {
            QVERIFY(m_sink.asked.isEmpty());
            QVERIFY(m_started.isEmpty());
            return;
        }
        QCOMPARE(m_sink.asked, QStringList{kMoved.arg(m_name)});
        // The helper is started with the process id of this process as its one argument.
        QCOMPARE(m_started, QStringList{LoginItemManager::launchHelperPath() + " " + QString::number(::getpid())});
    }

    void volumeRenames_data()
    {
        QTest::addColumn<QString>("oldVolume"); // relative to the tree's first folder, "" for none
        QTest::addColumn<bool>("concerns");
        QTest::newRow("the tree's volume") << "=" << true;
        QTest::newRow("a longer name, same start") << "=x" << false;
        QTest::newRow("unrelated") << "/media/unrelated" << false;
        QTest::newRow("no old volume") << "" << false;
    }
    void volumeRenames()
    {
        QFETCH(QString, oldVolume);
        QFETCH(bool, concerns);
        const QString tree = Bundle::mainBundle().bundlePath();
        const QString top = "/" + tree.section('/', 1, 1);
        if (oldVolume.startsWith('='))
            oldVolume = top + oldVolume.mid(1);
        QVariantMap info{{NSWorkspaceVolumeURLKey, QUrl::fromLocalFile("/media/renamed")}};
        if (!oldVolume.isEmpty())
            info.insert(NSWorkspaceVolumeOldURLKey, QUrl::fromLocalFile(oldVolume));
        QCOMPARE(quits([info] {
                     NotificationCenter::workspaceCenter()->post(NSWorkspaceDidRenameVolumeNotification, nullptr, info);
                 }),
                 concerns);
        if (!concerns) {
            QVERIFY(m_sink.asked.isEmpty());
            QVERIFY(m_started.isEmpty());
            return;
        }
        QCOMPARE(m_sink.asked, QStringList{kMoved.arg(m_name)});
        QCOMPARE(m_started, QStringList{LoginItemManager::launchHelperPath("/media/renamed" + tree.mid(top.size())) +
                                        " " + QString::number(::getpid())});
    }

    // The launch-at-login restart goes the same way, without asking.
    void restartAppStartsTheHelperWithThisProcessAndQuits()
    {
        // Compared with a move, the alert is absent while the helper, its argument and the quit
        // are the same.
        QVERIFY(quits([] { LoginItemManager::restartApp(); }));
        QVERIFY(m_sink.asked.isEmpty());
        QCOMPARE(m_started, QStringList{LoginItemManager::launchHelperPath() + " " + QString::number(::getpid())});
    }

    // The two alerts come in order, first the move and then the failure, and the application quits
    // after them. One recorded start shows that the launch is not tried again.
    void aRestartThatCannotStartSaysSoAndStillQuits()
    {
        m_launchWorks = false;
        const QString top = "/" + Bundle::mainBundle().bundlePath().section('/', 1, 1);
        const QVariantMap info{{NSWorkspaceVolumeOldURLKey, QUrl::fromLocalFile(top)},
                               {NSWorkspaceVolumeURLKey, QUrl::fromLocalFile("/media/gone")}};
        QVERIFY(quits([info] {
            NotificationCenter::workspaceCenter()->post(NSWorkspaceDidRenameVolumeNotification, nullptr, info);
        }));
        QCOMPARE(m_sink.asked, (QStringList{kMoved.arg(m_name), kCouldNot.arg(m_name)}));
        QCOMPARE(m_started.size(), 1);
    }

private:
    RecordingSink m_sink;
    QStringList m_started;
    bool m_launchWorks = true;
    QString m_name;
};

ASHVAULT_TEST_MAIN(TestAppMovedHandler)
#include "tst_appmovedhandler.moc"
