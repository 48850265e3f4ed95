// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <platform/dispatch.h>
#include <platform/notificationcenter.h>
#include <platform/sleepwake.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

// Registers observers that count or record their calls, posts to a centre and compares what
// arrived. Delivery is synchronous on the posting thread, so most tests can look at the result
// right after post returns. Those that use the shared centres remove their observers again before
// their locals go away.
class TestNotificationCenter final : public QObject
{
    Q_OBJECT

private slots:
    void observersRunInOrderOnPostingThread_data();
    void observersRunInOrderOnPostingThread();
    void removedObserverIsNotCalled();
    void observerMayChangeCentreDuringPost();
    void centresAreDistinct();
    void concurrentPostsAndChanges();
    void sleepWakeWithoutSystemBus();
};

void TestNotificationCenter::observersRunInOrderOnPostingThread_data()
{
    QTest::addColumn<bool>("fromBackground");
    QTest::newRow("posted on the main thread") << false;
    QTest::newRow("posted from a background thread") << true;
}

void TestNotificationCenter::observersRunInOrderOnPostingThread()
{
    QFETCH(bool, fromBackground);
    NotificationCenter center;
    // What an observer was given, together with the thread it ran on.
    struct Call
    {
        QString observer;
        QString name;
        const void *object;
        QVariantMap userInfo;
        QThread *thread;
    };
    QList<Call> calls; // observers run synchronously, so the poster's thread owns this
    // Makes an observer that records its calls under the given label, so the order of the labels
    // shows the order of the calls.
    auto observer = [&calls](const QString &label) {
        return [&calls, label](const NotificationCenter::Notification &note) {
            calls << Call{label, note.name, note.object, note.userInfo, QThread::currentThread()};
        };
    };
    center.addObserver("Changed", observer("first"));
    // An empty name subscribes to all names. Placed between two named observers, it shows that
    // both kinds share one order of registration.
    center.addObserver(QString(), observer("any"));
    center.addObserver("Other", observer("other"));
    center.addObserver("Changed", observer("last"));

    // Only the address matters: it has to come through unchanged as the notification's object.
    const int sender = 0;
    const QVariantMap info{{"count", 3}};
    QThread *postingThread = nullptr;
    auto post = [&] {
        postingThread = QThread::currentThread();
        center.post("Changed", &sender, info);
    };
    if (fromBackground) {
        // The semaphore hands calls and postingThread from the background thread to this one: both
        // are read after the acquire. It is shared because the task may still be inside release
        // when the test moves on.
        auto done = std::make_shared<QSemaphore>();
        dispatch::asyncBack([post, done] {
            post();
            done->release();
        });
        QVERIFY(done->tryAcquire(1, 5000));
    } else {
        post();
    }

    // Three of the four observers match; the one for Other must stay out.
    QCOMPARE(calls.size(), 3);
    const QStringList expectedOrder{"first", "any", "last"};
    for (int i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].observer, expectedOrder[i]);
        QCOMPARE(calls[i].name, QString("Changed"));
        QCOMPARE(calls[i].object, static_cast<const void *>(&sender));
        QCOMPARE(calls[i].userInfo, info);
        QCOMPARE(calls[i].thread, postingThread);
    }
    // Makes sure the background row did post from another thread. Without this, the thread checks
    // above could pass with the post made here.
    QCOMPARE(postingThread == QThread::currentThread(), !fromBackground);
}

void TestNotificationCenter::removedObserverIsNotCalled()
{
    NotificationCenter center;
    int kept = 0;
    int removed = 0;
    center.addObserver("N", [&kept](const auto &) { ++kept; });
    const auto token = center.addObserver("N", [&removed](const auto &) { ++removed; });
    center.post("N");
    center.removeObserver(token);
    center.removeObserver(token); // a second removal is harmless
    center.post("N");
    // The observer that stayed heard both posts, the removed one just the first.
    QCOMPARE(kept, 2);
    QCOMPARE(removed, 1);
}

void TestNotificationCenter::observerMayChangeCentreDuringPost()
{
    NotificationCenter center;
    QStringList calls;
    // Declared before the observer that captures it by reference. The real token is in place by
    // the time of the first post, which is when the observer reads it.
    NotificationCenter::Token selfRemoving = 0;
    selfRemoving = center.addObserver("N", [&](const auto &) {
        calls << "self-removing";
        center.removeObserver(selfRemoving);
        // A nested post from inside an observer. A centre that held a plain mutex while it calls
        // observers would block itself here, and so would the removal above and the addition
        // below.
        center.post("Inner");
        center.addObserver("N", [&calls](const auto &) { calls << "added during post"; });
    });
    center.addObserver("Inner", [&calls](const auto &) { calls << "inner"; });
    center.addObserver("N", [&calls](const auto &) { calls << "later"; });

    center.post("N");
    // The post in progress keeps the observers it started with; changes apply to later posts.
    QCOMPARE(calls, QStringList({"self-removing", "inner", "later"}));
    calls.clear();
    center.post("N");
    // The first observer removed itself during the first post, and the one added then takes its
    // place at the end of the order.
    QCOMPARE(calls, QStringList({"later", "added during post"}));
}

void TestNotificationCenter::centresAreDistinct()
{
    // The later comparisons fetch the centres again, so each accessor must keep returning the same
    // object.
    NotificationCenter *centres[] = {NotificationCenter::defaultCenter(), NotificationCenter::workspaceCenter(),
                                     NotificationCenter::distributedCenter()};
    QCOMPARE(NotificationCenter::defaultCenter(), centres[0]);
    QCOMPARE(NotificationCenter::workspaceCenter(), centres[1]);
    QCOMPARE(NotificationCenter::distributedCenter(), centres[2]);
    QVERIFY(centres[0] != centres[1] && centres[1] != centres[2] && centres[0] != centres[2]);

    // One counter per centre, so a post that reaches the wrong centre shows which one it reached.
    int received[3] = {0, 0, 0};
    NotificationCenter::Token tokens[3];
    for (int i = 0; i < 3; ++i)
        tokens[i] = centres[i]->addObserver("DistinctTest", [&received, i](const auto &) { ++received[i]; });
    centres[1]->post("DistinctTest");
    // These centres outlive the test, and the observers refer to a local array, so they must be
    // gone before it returns.
    for (int i = 0; i < 3; ++i)
        centres[i]->removeObserver(tokens[i]);
    QCOMPARE(received[0], 0);
    QCOMPARE(received[1], 1);
    QCOMPARE(received[2], 0);
}

void TestNotificationCenter::concurrentPostsAndChanges()
{
    // Posting threads and an adding/removing thread share one centre; every post reaches
    // the observer that stays registered throughout.
    constexpr int threads = 4;
    constexpr int posts = 2000;
    // Shared with the tasks, so the centre lives until the last poster is through even if the wait
    // below times out.
    auto center = std::make_shared<NotificationCenter>();
    auto delivered = std::make_shared<std::atomic<int>>(0);
    center->addObserver("Tick", [delivered](const auto &) { delivered->fetch_add(1); });
    auto done = std::make_shared<QSemaphore>();
    for (int t = 0; t < threads; ++t) {
        dispatch::asyncBack([center, done] {
            for (int i = 0; i < posts; ++i)
                center->post("Tick");
            done->release();
        });
    }
    // Keeps changing the observer list while the posters go through it. The added observers do
    // nothing, so they leave the count alone.
    for (int i = 0; i < posts; ++i) {
        const auto token = center->addObserver("Tick", [](const auto &) {});
        center->removeObserver(token);
    }
    // Takes all four permits at once, which is possible after every poster has finished its loop.
    QVERIFY(done->tryAcquire(threads, 20000));
    // Four threads with 2000 posts each make 8000 deliveries; one lost or doubled call changes the
    // sum.
    QCOMPARE(delivered->load(), threads * posts);
}

void TestNotificationCenter::sleepWakeWithoutSystemBus()
{
    // Points the system bus at a socket that does not exist. It has to be set before the first
    // start call, because a second call does nothing.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(QDir::homePath()) + "/no-such-bus");
    int notes = 0;
    auto *workspace = NotificationCenter::workspaceCenter();
    const auto sleepToken =
        workspace->addObserver(NSWorkspaceWillSleepNotification, [&notes](const auto &) { ++notes; });
    const auto wakeToken = workspace->addObserver(NSWorkspaceDidWakeNotification, [&notes](const auto &) { ++notes; });
    QVERIFY(!startSleepWakeNotifications());
    QVERIFY(!startSleepWakeNotifications()); // once per process: the second call does nothing
    // Gives a notification that was queued instead of posted directly the chance to arrive before
    // the count is checked.
    QCoreApplication::processEvents();
    workspace->removeObserver(sleepToken);
    workspace->removeObserver(wakeToken);
    QCOMPARE(notes, 0);
}

ASHVAULT_TEST_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"
