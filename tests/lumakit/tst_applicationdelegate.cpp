#include "logring.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/services/applicationdelegate.h>
#include <lumakit/services/interfacefiles.h>
#include <platform/userdefaults.h>

#include <QDateTime>

// A delegate whose rating window the user sees (or, with canShow false, never sees).
class RatingDelegate final : public KTApplicationDelegate
{
public:
    explicit RatingDelegate(bool canShow = true) : m_canShow(canShow) {}
    int shown = 0;

protected:
    bool showRatingWindow(const QString &) override
    {
        shown += m_canShow ? 1 : 0;
        return m_canShow;
    }

private:
    bool m_canShow;
};

class TestApplicationDelegate : public QObject
{
    Q_OBJECT

    static QString versionKey(const char *suffix)
    {
        return QString("lumakit_%1_%2").arg(lw->appVersionString(), QString::fromLatin1(suffix));
    }

    static void count(RatingDelegate &delegate, int times, bool allowNow = true, bool forceNow = false)
    {
        for (int i = 0; i < times; ++i)
            delegate.increaseUsagesBy(1, 10, 20, "You've now used [APPNAME] [USAGES_ASKREVIEW] times.", allowNow, forceNow);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!lw)
            new Lumakit;
    }

    void init()
    {
        for (const QString &key : userDefaults->persistentDomain().keys())
            userDefaults->removeObject(key);
    }

    void countsWithoutAskingWhenNotAllowed()
    {
        RatingDelegate delegate;
        count(delegate, 25, false);
        QCOMPARE(defaultInt("lumakit_usages"), 25);
        QCOMPARE(defaultInt(versionKey("usages")), 25);
        QCOMPARE(defaultInt(versionKey("asked")), 0);
        QVERIFY(!defaultObject("lumakit_askdate").isValid());
        QVERIFY(delegate.lastRatingRequestText().isEmpty());
    }

    void asksOnceAtTheThresholdWithTheTextFilledIn()
    {
        RatingDelegate delegate;
        count(delegate, 19);
        QVERIFY(delegate.lastRatingRequestText().isEmpty());
        count(delegate, 1); // exactly the threshold
        QCOMPARE(delegate.lastRatingRequestText(), QString("You've now used %1 20 times.").arg(lw->appName()));
        QCOMPARE(defaultInt(versionKey("asked")), 1);
        QVERIFY(defaultObject("lumakit_askdate").toDateTime().isValid());

        RatingDelegate later;
        count(later, 5);
        QVERIFY(later.lastRatingRequestText().isEmpty()); // asked already in this version
    }

    void ninetyEightDaysBetweenRequests_data()
    {
        QTest::addColumn<qint64>("daysAgo");
        QTest::addColumn<bool>("asked");
        QTest::newRow("97 days ago") << qint64(97) << false;
        QTest::newRow("99 days ago") << qint64(99) << true;
    }

    void ninetyEightDaysBetweenRequests()
    {
        QFETCH(qint64, daysAgo);
        QFETCH(bool, asked);
        setDefaultObject("lumakit_askdate", QDateTime::currentDateTimeUtc().addDays(-daysAgo));
        RatingDelegate delegate;
        count(delegate, 20);
        QCOMPARE(!delegate.lastRatingRequestText().isEmpty(), asked);
    }

    void requestNotShownLeavesTheMarksAlone()
    {
        // Nothing was seen: the question stays due, and no 98-day wait starts.
        RatingDelegate hidden(false);
        count(hidden, 20);
        QVERIFY(hidden.lastRatingRequestText().isEmpty());
        QCOMPARE(defaultInt(versionKey("asked")), 0);
        QVERIFY(!defaultObject("lumakit_askdate").isValid());

        RatingDelegate seen;
        count(seen, 1);
        QCOMPARE(seen.shown, 1);
        QCOMPARE(defaultInt(versionKey("asked")), 1);
        QVERIFY(defaultObject("lumakit_askdate").toDateTime().isValid());
    }

    void forcedRequestLeavesTheMarksAlone()
    {
        setDefaultInt("lumakit_dontaskagain", 1);
        RatingDelegate delegate;
        count(delegate, 1, true, true);
        QVERIFY(!delegate.lastRatingRequestText().isEmpty());
        QCOMPARE(defaultInt(versionKey("asked")), 0);
        QVERIFY(!defaultObject("lumakit_askdate").isValid());
    }

    void rateableAfterTheMinimum()
    {
        RatingDelegate delegate;
        count(delegate, 10, false);
        QVERIFY(!delegate.isRateable());
        count(delegate, 1, false);
        QVERIFY(delegate.isRateable());
    }

    void openingAMissingLayoutLogsAndLeavesTheWindowEmpty()
    {
        KTApplicationDelegate delegate;
        QPointer<QWidget> window;
        delegate.openWindow(window, "NoSuchWindow");
        QVERIFY(!window);
        QVERIFY(loggedMessages(3).contains("Error: openWindow:nibName:(NoSuchWindow) failed 0"));

        QObject *seenOwner = nullptr;
        registerInterfaceFile("SmallWindow", [&](QObject *owner) -> QObject * {
            seenOwner = owner;
            window = new QWidget;
            return window.data();
        });
        delegate.openWindow(window, "SmallWindow");
        QVERIFY(window && window->isVisible());
        QCOMPARE(seenOwner, &delegate);
        delete window;
    }
};

ASHVAULT_TEST_MAIN(TestApplicationDelegate)
#include "tst_applicationdelegate.moc"
