// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/core/associatedvalue.h>
#include <lumakit/widgets/buttontitle.h>

#include <QPointer>
#include <QSharedPointer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {
// A key is recognised by which object it is, not by its content, so the same two objects serve for
// storing and reading throughout.
const AssociationKey kFirstKey;
const AssociationKey kSecondKey;

// Counts its live instances, to see when attached values are let go.
struct Tracked
{
    explicit Tracked(std::atomic<int> &live) : m_live(live) { ++m_live; }
    ~Tracked() { --m_live; }
    // Without copies, the count equals the number of objects made and not yet destroyed. The tests
    // hold them through shared_ptr, since a QVariant can only carry a type that can be copied.
    Tracked(const Tracked &) = delete;
    Tracked &operator=(const Tracked &) = delete;
    std::atomic<int> &m_live;
};
} // namespace

class TestAssociatedValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesAreKeptPerObjectAndKey()
    {
        QObject a;
        QObject b;
        setAssociatedValue(&a, 1, kFirstKey);
        setAssociatedValue(&a, QStringLiteral("two"), kSecondKey);
        setAssociatedValue(&b, 3, kFirstKey);
        // Without a key the value goes under LumawerkAssociatedValue, as the read with that key
        // shows further down. It does not disturb the values under the other keys.
        setAssociatedValue(&a, QStringLiteral("fixed"));

        QCOMPARE(associatedValueForKey(&a, kFirstKey), QVariant(1));
        QCOMPARE(associatedValueForKey(&a, kSecondKey), QVariant(QStringLiteral("two")));
        QCOMPARE(associatedValueForKey(&b, kFirstKey), QVariant(3));
        QVERIFY(associatedValueForKey(&b, kSecondKey).isNull());
        QCOMPARE(associatedValue(&a), QVariant(QStringLiteral("fixed")));
        QCOMPARE(associatedValueForKey(&a, LumawerkAssociatedValue), QVariant(QStringLiteral("fixed")));
        QVERIFY(associatedValue(&b).isNull());
        QVERIFY(associatedValue(nullptr).isNull());
        setAssociatedValue(nullptr, 5); // ignored
    }

    void keysAreComparedByIdentity()
    {
        // Two keys that look alike are still two keys.
        static const AssociationKey lookAlikeOne;
        static const AssociationKey lookAlikeTwo;
        QObject object;
        setAssociatedValue(&object, 1, lookAlikeOne);
        QVERIFY(associatedValueForKey(&object, lookAlikeTwo).isNull());
    }

    void replacingAndRemovingReleaseTheOldValue()
    {
        std::atomic<int> live{0};
        QObject object;
        setAssociatedValue(&object, QVariant::fromValue(std::make_shared<Tracked>(live)), kFirstKey);
        QCOMPARE(live.load(), 1);
        // The new value is made before the old one is dropped, so the count goes from 1 to 2 for a
        // moment and back to 1.
        setAssociatedValue(&object, QVariant::fromValue(std::make_shared<Tracked>(live)), kFirstKey);
        QCOMPARE(live.load(), 1);
        // Setting a null QVariant removes the entry, which takes the count from 1 to 0.
        setAssociatedValue(&object, QVariant(), kFirstKey);
        QCOMPARE(live.load(), 0);
        QVERIFY(associatedValueForKey(&object, kFirstKey).isNull());
    }

    void destroyingTheObjectReleasesItsValues()
    {
        std::atomic<int> live{0};
        auto *object = new QObject;
        setAssociatedValue(object, QVariant::fromValue(std::make_shared<Tracked>(live)), kFirstKey);
        // One value has a key and the other uses the default, so destroying the object must clear
        // all its entries, not just one.
        setAssociatedValue(object, QVariant::fromValue(std::make_shared<Tracked>(live)));
        QCOMPARE(live.load(), 2);
        delete object;
        QCOMPARE(live.load(), 0);
    }

    void releasingAValueThatCarriesValuesDoesNotDeadlock()
    {
        // The released value owns an object with values of its own, whose destruction
        // reaches the table again.
        std::atomic<int> live{0};
        QSharedPointer<QObject> inner(new QObject);
        QPointer<QObject> watch(inner.data());
        setAssociatedValue(inner.data(), QVariant::fromValue(std::make_shared<Tracked>(live)), kFirstKey);
        auto *outer = new QObject;
        setAssociatedValue(outer, QVariant::fromValue(inner), kFirstKey);
        // From here on the value attached to outer is the sole owner of the inner object, so
        // dropping that value deletes it.
        inner.reset();

        // Replacing the value deletes inner, whose own Tracked then has to leave the table as
        // well. If the table's lock were held while the old value is destroyed, this nested call
        // would wait for it without end.
        setAssociatedValue(outer, 0, kFirstKey); // replaced: the old value goes
        QVERIFY(watch.isNull());
        QCOMPARE(live.load(), 0);
        delete outer;
    }

    void settingFromManyThreadsKeepsWholeValues()
    {
        QObject object;
        std::vector<std::thread> threads;
        std::atomic<bool> sawBroken{false};
        // t is captured by value because the loop goes on changing it while the threads run.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 2000; ++i) {
                    setAssociatedValue(&object, QStringLiteral("thread %1").arg(t), kSecondKey);
                    // The value read may be one that another thread has just written, so only the
                    // common start of the text is checked. A null or broken value would fail that.
                    const QString read = associatedValueForKey(&object, kSecondKey).toString();
                    if (!read.startsWith(QLatin1String("thread ")))
                        sawBroken = true;
                }
            });
        // The threads use local variables by reference, so they have to be joined before the
        // result is read and the object goes.
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(!sawBroken.load());
    }

    void buttonTitlesCarryKeyEquivalents()
    {
        // A QString and a plain literal both convert to a title without a key equivalent;
        // attached() is what adds one.
        const ButtonTitle plain = QStringLiteral("Cancel");
        QCOMPARE(plain.text, QStringLiteral("Cancel"));
        QVERIFY(plain.keyEquivalent.isEmpty());
        const ButtonTitle fromLiteral = "OK";
        QCOMPARE(fromLiteral.text, QStringLiteral("OK"));
        QVERIFY(ButtonTitle().isNull());
        QVERIFY(ButtonTitle(QString()).isNull());
        QVERIFY(!ButtonTitle(QStringLiteral("")).isNull());

        const ButtonTitle stop = attached(QStringLiteral("Stop"), QKeySequence(Qt::Key_Escape));
        QCOMPARE(stop.text, QStringLiteral("Stop"));
        QCOMPARE(stop.keyEquivalent, QKeySequence(Qt::Key_Escape));
    }
};

ASHVAULT_TEST_MAIN(TestAssociatedValue)
#include "tst_associatedvalue.moc"
