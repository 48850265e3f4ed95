// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Progress sheets: texts reach only an open sheet, calls from other threads keep their
// order, variants and windows are independent, and a window that goes away while its
// sheet is up takes the sheet with it without a crash or a hang.
#include "testmain.h"

#include <lumakit/core/associatedvalue.h>
#include <lumakit/widgets/progresssheets.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <thread>

namespace {
// Looks up the object stored for the window under the key. A missing value, an object already
// deleted and an object of another class all give null, so the tests can poll the result until a
// part appears or goes.
template <typename T> T *part(QWidget *window, const AssociationKey &key)
{
    return qobject_cast<T *>(associatedValueForKey(window, key).value<QPointer<QObject>>().data());
}

QDialog *sheetOf(QWidget *window, const AssociationKey &key) { return part<QDialog>(window, key); }
} // namespace

class TestProgressSheets final : public QObject
{
    Q_OBJECT
private slots:
    void detailTextReachesOnlyAnOpenSheet()
    {
        QWidget window;
        window.show();
        // Sent while no sheet is up. The empty detail text checked below shows that it is not kept
        // for the sheet that opens next.
        setProgressMessage(&window, "too early");
        beginProgress(&window, "Copying");
        // Polled, because the sheet need not exist yet when beginProgress returns; QTRY_VERIFY
        // runs the event loop between its attempts.
        QTRY_VERIFY(sheetOf(&window, LWProgressSheet));
        QDialog *sheet = sheetOf(&window, LWProgressSheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QLabel *detail = part<QLabel>(&window, LWProgressDetailInfo);
        QVERIFY(detail);
        QCOMPARE(detail->text(), QString());
        const QList<QLabel *> labels = sheet->findChildren<QLabel *>();
        // The title is found by text and bold font among all labels, since it has no key of its
        // own here.
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                            [](QLabel *l) { return l->text() == "Copying" && l->font().bold(); }));
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](QLabel *l) {
            return l->text() == QString::fromUtf8("Please wait until the operation finishes\u2026");
        }));
        QProgressBar *bar = part<QProgressBar>(&window, LWProgressIndicator);
        QCOMPARE(bar->maximum(), 0); // animated

        setProgressMessage(&window, "file 1");
        QTRY_COMPARE(detail->text(), QString("file 1"));

        // Taken before the end, as the plain pointer dangles once the sheet is deleted. The guard
        // turning null proves deletion; a sheet that was merely hidden would keep it set.
        const QPointer<QDialog> guard(sheet);
        endProgress(&window);
        QTRY_VERIFY(!guard);
        // Stricter than a null part: the window must hold no value at all under the key, not just
        // a pointer to something deleted.
        QVERIFY(!associatedValueForKey(&window, LWProgressSheet).isValid());
        QVERIFY(!associatedValueForKey(&window, LWProgressIndicator).isValid());
        QVERIFY(!associatedValueForKey(&window, LWProgressDetailInfo).isValid());
        // Closed again: texts change nothing and nothing breaks.
        setProgressMessage(&window, "too late");
        // Lets a late text that was queued run while the window still exists, so that a fault in
        // it would show in this test.
        QCoreApplication::processEvents();
    }

    void countedSheetFollowsCallsFromAnotherThreadInOrder()
    {
        QWidget window;
        window.show();
        // The worker makes 52 calls: one begin, then values 0 to 50.
        std::thread worker([&window] {
            beginCountedProgress(&window, "Restoring");
            for (int i = 0; i <= 50; ++i)
                setCountedProgress(&window, i, QStringLiteral("%1 of 100").arg(i));
        });
        // The main thread is blocked here, so a call that waited for it would never return and the
        // test would hang. The sheet can therefore be built only after the join, from calls that
        // were queued.
        worker.join();
        QTRY_VERIFY(part<QProgressBar>(&window, LWCountedProgressIndicator));
        QProgressBar *bar = part<QProgressBar>(&window, LWCountedProgressIndicator);
        // 50 was sent last; if the calls were run out of order, another value could be the one
        // left standing.
        QTRY_COMPARE(bar->value(), 50);
        QCOMPARE(bar->maximum(), 100); // half full
        QCOMPARE(part<QLabel>(&window, LWCountedProgressDetailInfo)->text(), QString("50 of 100"));
        // Values outside the bar's range are held at its ends.
        setCountedProgress(&window, 250, "over");
        QTRY_COMPARE(bar->value(), 100);
        // NaN compares false with every number, so a clamp made of plain comparisons may let it
        // through. The bar stood at 100 before, so reaching 0 shows that the call took effect.
        setCountedProgress(&window, std::nan(""), "not a number");
        QTRY_COMPARE(bar->value(), 0);
        // The end may come from another thread as well. Joining in the same statement keeps the
        // reference to the window valid for the thread's whole life.
        std::thread([&window] { endCountedProgress(&window); }).join();
        QTRY_VERIFY(!associatedValueForKey(&window, LWCountedProgressSheet).isValid());
    }

    void variantsAndWindowsAreIndependent()
    {
        QWidget first;
        QWidget second;
        first.show();
        second.show();
        beginProgress(&first, "Simple");
        beginExtendedProgress(&second, "Extended");
        beginCountedProgress(&first, "Counted");
        setExtendedProgressMessage(&second, "step one");
        // 11 + 300 + 8 = 319 characters, far too long for one line of a sheet.
        const QString longPath = "/home/user/" + QString(300, 'x') + "/end.txt";
        setExtendedProgressDetail(&second, longPath);
        QTRY_VERIFY(sheetOf(&second, LWExtendedProgressSheet));
        QTRY_COMPARE(part<QLabel>(&second, LWExtendedProgressDetailInfo1)->text(), QString("step one"));
        QLabel *small = part<QLabel>(&second, LWExtendedProgressDetailInfo2);
        // The text must keep the start and the end of the path and still be shorter than 319
        // characters, so the cut falls in the middle, where the file name is not lost.
        QTRY_VERIFY(small->text().startsWith("/home/"));
        QVERIFY(small->text().endsWith("end.txt"));
        QVERIFY(small->text().size() < longPath.size());
        // The second detail line is set in a smaller font than the first.
        QVERIFY(small->font().pointSizeF() < part<QLabel>(&second, LWExtendedProgressDetailInfo1)->font().pointSizeF());
        QVERIFY(sheetOf(&first, LWProgressSheet));
        QVERIFY(sheetOf(&first, LWCountedProgressSheet));
        // The keys are separate per variant and the values per window: neither window may show a
        // sheet that was begun only on the other.
        QVERIFY(!sheetOf(&first, LWExtendedProgressSheet));
        QVERIFY(!sheetOf(&second, LWProgressSheet));

        // Ends the one sheet of the second window; both sheets of the first must stay visible
        // through it.
        endExtendedProgress(&second, false);
        QTRY_VERIFY(!sheetOf(&second, LWExtendedProgressSheet));
        QVERIFY(sheetOf(&first, LWProgressSheet)->isVisible());
        QVERIFY(sheetOf(&first, LWCountedProgressSheet)->isVisible());
        endCountedProgress(&first);
        endProgress(&first);
        QTRY_VERIFY(!sheetOf(&first, LWProgressSheet) && !sheetOf(&first, LWCountedProgressSheet));
    }

    void onlyWorkThatCanStopOffersCancelAndCancelsOnce()
    {
        QWidget window;
        window.show();
        beginCountedProgress(&window, "Plain");
        QTRY_VERIFY(sheetOf(&window, LWCountedProgressSheet));
        QDialog *plain = sheetOf(&window, LWCountedProgressSheet);
        // No cancel function was passed, so there is no button that would promise to stop the
        // work.
        QVERIFY(plain->findChildren<QPushButton *>().isEmpty());
        // Escape does not take it away while its work runs; a close does (a quit must
        // never be refused), and its end then finds nothing to end.
        QTest::keyClick(plain, Qt::Key_Escape);
        QVERIFY(plain->isVisible());
        // The close deletes the sheet, so its end is watched through a guard and not through the
        // plain pointer.
        const QPointer<QDialog> plainGuard(plain);
        plain->close();
        QTRY_VERIFY(!plainGuard);
        setCountedProgress(&window, 10, "after the close");
        endCountedProgress(&window);
        QTRY_VERIFY(!associatedValueForKey(&window, LWCountedProgressSheet).isValid());

        // Counted by both stoppable sheets below: 1 after the first, 2 after the second is closed.
        int cancels = 0;
        beginCountedProgress(&window, "Stoppable", [&cancels] { ++cancels; });
        QTRY_VERIFY(sheetOf(&window, LWCountedProgressSheet));
        QDialog *stoppable = sheetOf(&window, LWCountedProgressSheet);
        QPushButton *cancel = stoppable->findChild<QPushButton *>();
        QVERIFY(cancel);
        // The button must lie wholly inside the sheet's height, not be cut off at its lower edge.
        QVERIFY(cancel->geometry().bottom() < stoppable->height());
        cancel->click();
        // A second request to cancel after the click. The count must stay at 1, so the work is not
        // told to stop twice.
        QTest::keyClick(stoppable, Qt::Key_Escape);
        QCOMPARE(cancels, 1);
        QVERIFY(stoppable->isVisible()); // until the work ends it
        endCountedProgress(&window);
        QTRY_VERIFY(!sheetOf(&window, LWCountedProgressSheet));
        // Closed while its work runs (as when the application quits): the work is stopped.
        beginCountedProgress(&window, "Stoppable", [&cancels] { ++cancels; });
        QTRY_VERIFY(sheetOf(&window, LWCountedProgressSheet));
        // close() returns true only if the sheet accepts the close event, and the count is
        // compared with no event loop in between: the cancel function runs during the close
        // itself.
        QVERIFY(sheetOf(&window, LWCountedProgressSheet)->close());
        QCOMPARE(cancels, 2);
        endCountedProgress(&window);
        QTRY_VERIFY(!associatedValueForKey(&window, LWCountedProgressSheet).isValid());
    }

    void aWindowThatGoesAwayTakesItsSheetAlong()
    {
        // On the heap, so that the test can delete it while the worker is still calling.
        auto *window = new QWidget;
        window->show();
        beginCountedProgress(window, "Working");
        QTRY_VERIFY(sheetOf(window, LWCountedProgressSheet));
        const QPointer<QDialog> sheet = sheetOf(window, LWCountedProgressSheet);
        // Work still running in the background keeps calling after the window is gone.
        std::atomic<bool> stop{false};
        std::thread worker([window = QPointer<QWidget>(window), &stop] {
            // The value runs from 1 to 100 and starts again at 1 (100 % 100 + 1 = 1). It is never
            // 0, so a bar above 0 proves that a worker's call has arrived.
            for (int i = 1; !stop; i = i % 100 + 1) {
                setCountedProgress(window, i, "still going");
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a pace, not a wait
            }
            endCountedProgress(window);
        });
        QTRY_VERIFY(sheet->findChild<QProgressBar *>()->value() > 0);
        delete window;
        // Checked before any event is processed: the sheet must go as part of the window's
        // deletion, not some time later.
        QVERIFY(!sheet);
        // Runs the calls that were queued for the window before it was deleted; they must find
        // nothing to touch.
        QCoreApplication::processEvents();
        // Set only after the deletion, so the worker goes on calling for a window that is gone.
        // The join must follow before the function returns, because the worker refers to this
        // flag.
        stop = true;
        worker.join();
        // Delivers whatever the worker queued up to its last call.
        QCoreApplication::processEvents();
    }
};

ASHVAULT_TEST_MAIN(TestProgressSheets)
#include "tst_progresssheets.moc"
