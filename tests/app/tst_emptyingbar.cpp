// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window shows where each backup's item is (in the Trash, or when it left it) and,
// for one emptying of the Trash, only its backups, which it puts back or restores as one.
#include "testmain.h"
#include "widgetsupport.h"

#include "ashvault/enginefixture.h"

#include <ashvault/app/backupspage.h>
#include <ashvault/app/backupstablemodel.h>
#include <ashvault/app/emptyingbar.h>
#include <ashvault/app/emptyingundorunner.h>
#include <ashvault/app/mainwindowcontroller.h>
#include <ashvault/app/windowlayouts.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/services/interfacefiles.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

namespace {
// The stamp and its two underscores take 21 characters, so mid(21) in init() turns this name into
// "notes.txt". The three stamps lie one second apart, which keeps the records distinct.
const QByteArray kNotes = "2021-03-07_09.05.02__notes.txt";
const QByteArray kPlan = "2021-03-07_09.05.03__plan.odt";
const QByteArray kOther = "2021-03-07_09.05.04__other.txt";
} // namespace

// Loads the real main window over three made-up backups and follows one emptying through it. The
// case writes engine records first, asks the controller to refresh, and then reads the table model
// and the bar's widgets by name. Putting back runs through the shared EmptyingUndoRunner, and its
// result is checked both on disk and in the window. init() rebuilds the records and the window
// before a case, and cleanup() deletes the window.
class TestEmptyingBar final : public QObject
{
    Q_OBJECT

    QMainWindow *m_window = nullptr;
    // This pointer and the page below belong to the window's object tree. init() looks them up
    // again for each case, and they dangle once cleanup() has deleted the window.
    MainWindowController *m_controller = nullptr;
    BackupsPage *m_page = nullptr;
    QObject m_owner;

    static QString record(const QByteArray &name) { return nameFromBytes(name); }

    // Which records the table shows, in name order (the table's own order is the user's sort).
    QStringList shownRecords() const
    {
        QStringList names;
        for (int row = 0; row < m_controller->model()->rowCount(); ++row)
            names << m_controller->model()->recordAt(row);
        names.sort();
        return names;
    }
    QString trashCell(const QByteArray &name) const
    {
        BackupsTableModel *model = m_controller->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->recordAt(row) == record(name))
                return model->index(row, BackupsTableModel::TrashColumn).data().toString();
        // A text no real cell is compared with, so a missing row fails a check visibly and a
        // polling check simply tries again.
        return QStringLiteral("(not shown)");
    }

private Q_SLOTS:
    void initTestCase()
    {
        EngineFixture::setUpProcess();
        registerWindowInterfaces();
    }

    void init()
    {
        EngineFixture::reset();
        setDefaultInt(kBackupStatusKey, 0);
        QList<BackupRecords::NewRecord> records;
        for (const QByteArray &name : {kNotes, kPlan, kOther}) {
            // Each file contains its own name, so its size is the name's length, for example 30
            // bytes for kNotes. The identity below is given the same number.
            EngineFixture::writeFile(EngineFixture::backups() + '/' + name, name);
            BackupRecords::NewRecord made;
            made.name = record(name);
            made.made = QDateTime::currentDateTimeUtc();
            made.identity = {quint64(name.size()), 1, 1, 1};
            made.origin = BackupRecords::Origin{QFile::encodeName(QDir::homePath()) + '/' + name.mid(21),
                                                QDateTime::currentDateTimeUtc()};
            records << made;
        }
        // Recorded before the window is loaded, so its first reading already finds all three.
        BackupRecords::append(records);
        m_window = qobject_cast<QMainWindow *>(loadInterfaceFile(QStringLiteral("MainWindow"), &m_owner));
        QVERIFY(m_window);
        m_controller = m_window->findChild<MainWindowController *>();
        m_page = m_window->findChild<BackupsPage *>();
        QVERIFY(m_controller && m_page && m_page->emptyingBar);
        m_window->show();
        // The first measuring has to be over before a case changes the records, or its results
        // could mix with those of the case's own refresh.
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isMeasuring(), 10000);
    }
    void cleanup() { delete m_window; }

    void theTableShowsOneEmptyingAndPutsItBack()
    {
        const QDateTime emptied = QDateTime::currentDateTimeUtc();
        // This marks the record only; no file is put into the Trash, which is why other.txt is
        // absent from the folder listing further down.
        BackupRecords::setInTrash({record(kOther)});
        BackupRecords::recordEmptying({emptied, {}, {record(kNotes), record(kPlan)}});
        // The records were changed behind the window's back, so it is told to read them again. The
        // cells fill in later, hence the polling.
        m_controller->refreshBackupDisplay();
        QTRY_COMPARE_WITH_TIMEOUT(trashCell(kOther), QStringLiteral("In the Trash"), 10000);
        QVERIFY2(trashCell(kNotes).startsWith(QStringLiteral("Left ")), qPrintable(trashCell(kNotes)));

        EmptyingBar *bar = m_page->emptyingBar;
        QVERIFY(bar->isHidden());
        // An emptying is found by its date: five seconds earlier matches no record, and the call
        // returns false.
        QVERIFY(!bar->showEmptying(emptied.addSecs(-5))); // no such emptying
        QVERIFY(bar->showEmptying(emptied));
        QVERIFY(!bar->isHidden());
        // Which rows, in whichever order the table sorts them (newest first once the dates are read).
        const auto shownSorted = [&] {
            QStringList shown = shownRecords();
            shown.sort();
            return shown;
        };
        QCOMPARE(shownSorted(), (QStringList{record(kNotes), record(kPlan)}));
        const QString title = bar->findChild<QLabel *>(QStringLiteral("emptyingTitle"))->text();
        QVERIFY2(title.startsWith(QStringLiteral("Emptied today at ")) &&
                     title.endsWith(QStringLiteral(" \u2014 2 items")),
                 qPrintable(title));
        // The records change (a pass, a trim): the table keeps to the emptying.
        m_controller->refreshBackupDisplay();
        // kOther must stay out although it is still recorded, so a refresh may not drop the bar's
        // filter.
        QCOMPARE(shownSorted(), (QStringList{record(kNotes), record(kPlan)}));

        QSignalSpy finished(&EmptyingUndoRunner::instance(), &EmptyingUndoRunner::finished);
        bar->findChild<QPushButton *>(QStringLiteral("emptyingPutBackButton"))->click();
        QVERIFY(finished.wait(20000));
        // An unreadable folder becomes an empty list and fails the comparison. The names are
        // sorted because a folder listing has no promised order.
        QList<QByteArray> inTrash = folderEntryNames(EngineFixture::trash()).value_or(QList<QByteArray>());
        std::sort(inTrash.begin(), inTrash.end());
        QCOMPARE(inTrash, (QList<QByteArray>{"notes.txt", "plan.odt"}));
        QTRY_COMPARE_WITH_TIMEOUT(trashCell(kNotes), QStringLiteral("In the Trash"), 10000);
        // Told in the window, whether or not the desktop shows notifications.
        QCOMPARE(m_page->feedbackLabel->text(), QStringLiteral("2 items put back into the Trash."));
        QVERIFY(m_page->feedbackLabel->isVisibleTo(m_page));

        bar->findChild<QPushButton *>(QStringLiteral("emptyingShowAllButton"))->click();
        QVERIFY(bar->isHidden());
        // With the filter gone, kOther is back beside the two that were put back, since putting an
        // item back does not remove its record.
        QCOMPARE(shownRecords().size(), 3);
    }
};

ASHVAULT_TEST_MAIN(TestEmptyingBar)
#include "tst_emptyingbar.moc"
