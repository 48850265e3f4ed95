// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"
#include "widgetsupport.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>
#include <lumakit/foundation/strings.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/fakealertwindow.h>
#include <platform/bundle.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

#include <atomic>
#include <thread>

namespace {
// Every value in every level's ring.
QStringList allRingValues()
{
    // Levels 0 to 7 are read with all their slots, so the list has 8 times kLogRingSlots entries,
    // whether or not a slot was written. A search through it covers text logged at any of these
    // levels.
    QStringList out;
    for (int level = 0; level <= 7; ++level)
        for (int slot = 0; slot < kLogRingSlots; ++slot)
            out << defaultString(logRingKey(level, slot));
    return out;
}

// The button texts in alphabetical order, since the order of child widgets need not be the order
// on screen. The "&" that marks a mnemonic is taken out: "Quit" and "Continue" give
// "Continue,Quit".
QString buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        texts << button->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts.join(QLatin1Char(','));
}

// The non-modal alerts now on screen. A closed window may live on until the event loop deletes it,
// so hidden ones are left out. The pointers are not guarded: use a QPointer to keep one while
// events run.
QList<FakeAlertWindow *> alertWindows()
{
    QList<FakeAlertWindow *> out;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<FakeAlertWindow *>(widget); window && window->isVisible())
            out << window;
    return out;
}

// Builds the same key as alert_dontwarnagain_version(), so a test can read what the alert stored.
// With version 1.4, "whatsNew" gives "_whatsNew_1.4_asked".
QString versionKey(const QString &identifier)
{
    const QString version =
        Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
    return QStringLiteral("_%1_%2_asked").arg(identifier, version);
}
} // namespace

// Tests the alert functions through real windows. A modal alert blocks its caller, so a test first
// queues the button to press in a ModalAnswerer; its beforeAnswer callback runs while the alert is
// open, and there the test looks at the controls or uses them. Afterwards the test compares the
// answer, the values read back and the log lines written since a LogRingMark. Non-modal alerts
// return at once and are found with alertWindows(). A QVERIFY or QCOMPARE inside a callback leaves
// only that callback, though the failure is recorded.
class TestAlert : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and each data row. The windows are deleted at
    // once instead of closed, so the next row's alertWindows() finds just its own.
    void cleanup()
    {
        for (FakeAlertWindow *window : alertWindows())
            delete window;
    }

    // Answers count from 1000 in the order of the buttons. The shown buttons are listed
    // alphabetically, as buttonTexts() returns them.
    void alertAnswersByButton_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shownButtons");
        QTest::newRow("first") << "Quit now?"
                               << "Unsaved work" << QStringList{"Quit", "Continue"} << "Quit" << 1000
                               << "Continue,Quit";
        QTest::newRow("second") << "Quit now?"
                                << "Unsaved work" << QStringList{"Quit", "Continue"} << "Continue" << 1001
                                << "Continue,Quit";
        QTest::newRow("third") << "Replace?"
                               << "It exists" << QStringList{"Replace", "Cancel", "Keep Both"} << "Keep Both" << 1002
                               << "Cancel,Keep Both,Replace";
        // With no button texts the alert makes an "OK" of its own, which answers 1000 like any
        // first button.
        QTest::newRow("no buttons") << "Note"
                                    << "Just so" << QStringList{} << "OK" << 1000 << "OK";
        // An empty text makes no button and takes no number: "Other" is the third argument but the
        // second button, so it answers 1001, not 1002.
        QTest::newRow("absent middle") << "Two"
                                       << "Gap" << QStringList{"Yes", QString(), "Other"} << "Other" << 1001
                                       << "Other,Yes";
    }

    void alertAnswersByButton()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, buttons);
        QFETCH(QString, press);
        QFETCH(int, answer);
        QFETCH(QString, shownButtons);
        // alert() takes three button texts; rows with fewer are filled up with empty ones, which
        // stand for absent buttons.
        while (buttons.size() < 3)
            buttons << QString();

        ModalAnswerer answerer({press});
        QString shown;
        // The buttons exist only while the alert is open, so their texts are copied out here and
        // compared after it returns.
        answerer.beforeAnswer = [&](QWidget *dialog) { shown = buttonTexts(dialog); };
        // Made before the alert, so that lines() gives what this alert logged and nothing from
        // earlier rows.
        const LogRingMark log;
        QCOMPARE(alert(title, message, buttons[0], buttons[1], buttons[2]), answer);

        QCOMPARE(shown, shownButtons);
        QCOMPARE(answerer.seen().size(), 1);
        // Only the end is compared: title and message, each after a "|". What stands before them
        // is left open.
        QVERIFY(answerer.seen().first().endsWith(QStringLiteral("|%1|%2").arg(title, message)));
        // The whole list is compared, so an extra line would fail the test as well as a missing
        // one.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert: %1 - %2").arg(title, message),
                                           QStringLiteral("Alert: finished %1").arg(answer)}));
    }

    void defaultButtonTakesReturn()
    {
        // The queued answer is deliberately not the default. If Return did nothing, the alert
        // would still close, by "Continue", and the test would fail instead of hanging.
        ModalAnswerer answerer({QStringLiteral("Continue")});
        QString pressedByReturn;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            QTest::keyClick(dialog, Qt::Key_Return);
            // Read inside the callback, before the answerer presses its own button and so changes
            // which one was clicked.
            if (QAbstractButton *clicked = qobject_cast<QMessageBox *>(dialog)->clickedButton())
                pressedByReturn = clicked->text();
        };
        alert(QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Quit"), QStringLiteral("Continue"));
        QCOMPARE(pressedByReturn, QStringLiteral("Quit"));
    }

    void escapePressesCancelWhereverItStands()
    {
        // Of "Send", "Never" and "Cancel", Escape must not pick the lasting "Never".
        ModalAnswerer answerer({QStringLiteral("Cancel")});
        // The message box is asked for its escape button; no key is pressed. "Cancel" stands third
        // here, so neither the first nor the second place can explain the result.
        QString escape;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            if (QAbstractButton *button = qobject_cast<QMessageBox *>(dialog)->escapeButton())
                escape = button->text();
        };
        alert(QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Send"), QStringLiteral("Never"),
              QStringLiteral("Cancel"));
        QCOMPARE(escape, QStringLiteral("Cancel"));
    }

    // Return, Escape and closing the window must all come out as "Cancel", so that nothing is
    // deleted by a key pressed in haste.
    void destructiveQuestionDefaultsToCancel_data()
    {
        QTest::addColumn<int>("key"); // pressed in the alert; 0: the close button of the window
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("closed") << 0;
    }

    void destructiveQuestionDefaultsToCancel()
    {
        QFETCH(int, key);
        ModalAnswerer answerer({QStringLiteral("Cancel")}); // closes the alert if the key left it open
        QString pressed;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            if (key)
                QTest::keyClick(dialog, Qt::Key(key));
            else
                dialog->close();
            // A message box that is closed reports its escape button as clicked, so the row that
            // closes the window is checked in the same way as the two keys.
            if (QAbstractButton *clicked = qobject_cast<QMessageBox *>(dialog)->clickedButton())
                pressed = clicked->text();
        };
        // With an empty title the question becomes the alert's only text, which is why the last
        // check looks for it right after a "|".
        const int answer = alert_destructive(QString(), QStringLiteral("Remove 3 backups?"),
                                             QStringLiteral("Delete Backups"), QStringLiteral("Cancel"));
        QCOMPARE(pressed, QStringLiteral("Cancel"));
        QCOMPARE(answer, int(AlertSecondButton));
        QVERIFY(answerer.seen().first().endsWith(QStringLiteral("|Remove 3 backups?")));
    }

    // The box is ticked in both rows. Cancelling stores 0 and the next call asks again; confirming
    // stores 1 and the next call returns -1 without an alert.
    void destructiveQuestionRemembersOnlyAConfirmation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("nextAnswer");
        // This row must come first: both rows use the same key, cleanup() does not reset it, and
        // the second row leaves 1 behind.
        QTest::newRow("ticked, cancelled") << "Cancel" << int(AlertSecondButton) << qint64(0) << int(AlertSecondButton);
        QTest::newRow("ticked, confirmed") << "Delete" << int(AlertFirstButton) << qint64(1) << -1;
    }

    void destructiveQuestionRemembersOnlyAConfirmation()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(qint64, stored);
        QFETCH(int, nextAnswer);
        const QString key = QStringLiteral("DeleteWithoutAsking");
        // The same question is put twice, to see what the first answer does to the second call.
        const auto ask = [&] {
            return alert_destructive(QStringLiteral("Delete?"), QStringLiteral("2 backups"), QStringLiteral("Delete"),
                                     QStringLiteral("Cancel"), key, QStringLiteral("Do not ask again"));
        };
        // The second answer is for the repeated question. In the confirmed row that question is
        // not shown and the answer stays unused.
        ModalAnswerer answerer({button, QStringLiteral("Cancel")});
        answerer.beforeAnswer = [](QWidget *dialog) { dialog->findChild<QCheckBox *>()->setChecked(true); };
        QCOMPARE(ask(), answer);
        QCOMPARE(defaultInt(key), stored);
        QCOMPARE(ask(), nextAnswer);
        // Counts the alerts really shown: one if the second call returned -1, otherwise two.
        QCOMPARE(answerer.seen().size(), nextAnswer == -1 ? 1 : 2);
    }

    void multiLineTextsAreLoggedOnOneLine()
    {
        ModalAnswerer answerer({QString()});
        const LogRingMark log;
        // The text has three kinds of line break: "\n", "\r\n" and the Unicode line separator. The
        // alert must show them unchanged, while the log drops them without putting a space in
        // their place, so "Third" and "fourth" become "Thirdfourth".
        alert_apptitled(QStringLiteral("First line\nSecond line\r\nThird\u2028fourth"), QStringLiteral("OK"));
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().endsWith(QStringLiteral("First line\nSecond line\r\nThird\u2028fourth")));
        QCOMPARE(
            log.lines().value(0),
            QStringLiteral("Alert: %1 - First lineSecond lineThirdfourth").arg(QCoreApplication::applicationName()));
    }

    // The column "which" picks a key and "expected" names the button it presses. The third
    // button's key is not used, so nothing may be pressed there.
    void attachedKeyEquivalentsPressTheirButtons_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << 0 << "Go";
        QTest::newRow("alternate") << 1 << "Stop";
        QTest::newRow("other's is not used") << 2 << QString();
    }

    void attachedKeyEquivalentsPressTheirButtons()
    {
        QFETCH(int, which);
        QFETCH(QString, expected);
        // The same three keys are attached to the buttons below, in the same order, so "which" is
        // also the number of the button.
        const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::CTRL | Qt::Key_S),
                                     QKeySequence(Qt::CTRL | Qt::Key_T)};
        // Closes the alert after the key was tried. It is the third button, which no row expects
        // the key to press.
        ModalAnswerer answerer({QStringLiteral("Later")});
        // Differs from every expected value, the empty one included. If the window does not become
        // active, the callback ends early and this text makes the comparison fail.
        QString pressed = QStringLiteral("nothing yet");
        answerer.beforeAnswer = [&](QWidget *dialog) {
            // Shortcuts reach only the active window, which the alert becomes a moment
            // after it is shown.
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::keySequence(dialog, keys[which]);
            // A shortcut presses its button down at once and clicks it a moment later.
            pressed.clear();
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->isDown())
                    pressed = button->text();
        };
        alert(QStringLiteral("Keys"), QStringLiteral("Press one"), attached(QStringLiteral("Go"), keys[0]),
              attached(QStringLiteral("Stop"), keys[1]), attached(QStringLiteral("Later"), keys[2]));
        QCOMPARE(pressed, expected);
    }

    // An answer of -1 stands for an alert that was not shown. A stored value other than 0 switches
    // the alert off and must stay as it was: -3 is still -3 afterwards, not 1.
    void dontWarnAgainByKey_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("storedAfter");
        QTest::newRow("ticked") << qint64(0) << true << "Delete" << 1000 << qint64(1);
        QTest::newRow("not ticked") << qint64(0) << false << "Cancel" << 1001 << qint64(0);
        QTest::newRow("switched off") << qint64(1) << false << QString() << -1 << qint64(1);
        QTest::newRow("any non-zero switches off") << qint64(-3) << false << QString() << -1 << qint64(-3);
    }

    void dontWarnAgainByKey()
    {
        QFETCH(qint64, stored);
        QFETCH(bool, tick);
        QFETCH(QString, press);
        QFETCH(int, answer);
        QFETCH(qint64, storedAfter);
        // The row's name is part of the key, so a value stored by one row cannot switch off the
        // alert of another.
        const QString key = QStringLiteral("deleteWarning_%1").arg(QTest::currentDataTag());
        // For 0 nothing is written, so those rows start with the key unset, as it is before the
        // question was first asked.
        if (stored != 0)
            setDefaultInt(key, stored);

        ModalAnswerer answerer;
        // Nothing is queued where no alert may appear.
        if (answer != -1)
            answerer.enqueue(press);
        QString boxTitle;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            QCheckBox *box = dialog->findChild<QCheckBox *>();
            QVERIFY(box);
            boxTitle = box->text();
            // The box must start unticked, so that the alert is given up only by the user's own
            // choice.
            QVERIFY(!box->isChecked());
            if (tick)
                box->click();
        };
        const LogRingMark log;
        QCOMPARE(alert_dontwarnagain_prefs(key, QStringLiteral("Delete all?"), QStringLiteral("This cannot be undone"),
                                           QStringLiteral("Delete"), QStringLiteral("Cancel"),
                                           QStringLiteral("Do not ask again")),
                 answer);
        QCOMPARE(defaultInt(key), storedAfter);
        // An alert that is switched off must leave no trace: no window and no log line.
        if (answer == -1) {
            QVERIFY(answerer.seen().isEmpty());
            QVERIFY(log.lines().isEmpty());
        } else {
            QCOMPARE(boxTitle, QStringLiteral("Do not ask again"));
            QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert: Delete all? - This cannot be undone"),
                                               QStringLiteral("Alert: finished %1").arg(answer)}));
        }
    }

    void dontWarnAgainVersionFromBackgroundThread()
    {
        const QString identifier = QStringLiteral("whatsNew");
        // Ticked for an earlier version only: this version asks again.
        setDefaultInt(QStringLiteral("_whatsNew_0.0.1_asked"), 1);
        ModalAnswerer answerer({QStringLiteral("Thanks")});
        answerer.beforeAnswer = [](QWidget *dialog) { dialog->findChild<QCheckBox *>()->click(); };
        const LogRingMark log;

        // The main thread handles no events until join() returns, so the alert cannot appear in
        // that time. If the call waited for its answer, the test would hang here.
        std::thread caller([&] {
            alert_dontwarnagain_version(identifier, QStringLiteral("New in\nthis version"), QStringLiteral("Faster"),
                                        QStringLiteral("Thanks"), QStringLiteral("Don't show again"));
        });
        caller.join(); // returned without waiting for the alert
        QVERIFY(answerer.seen().isEmpty());

        // Waiting here runs the event loop, which lets the alert passed over from the other thread
        // be shown and answered.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 5000);
        // Waited for separately, because the choice is stored after the alert was answered.
        QTRY_COMPARE_WITH_TIMEOUT(defaultInt(versionKey(identifier)), qint64(1), 5000);
        QVERIFY(answerer.seen().first().endsWith(QStringLiteral("|New in\nthis version|Faster")));
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert Dontwarnagain: New inthis version - Faster"),
                                           QStringLiteral("Alert Dontwarnagain: finished")}));

        // Switched off for this version: on the main thread nothing is shown.
        alert_dontwarnagain_version(identifier, QStringLiteral("New"), QStringLiteral("Again"), QStringLiteral("OK"),
                                    QStringLiteral("Don't show again"));
        // Neither a second alert nor a third log line: both counts are still those of the first
        // call.
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(log.lines().size(), 2);
    }

    void dontWarnAgainEverAsksUntilTicked()
    {
        // This key holds no version, so once ticked the question stays away in later versions too.
        const QString key = QStringLiteral("_helperInfo_asked");
        // Two answers for three calls: the third call must find the key set and show nothing.
        ModalAnswerer answerer({QStringLiteral("OK"), QStringLiteral("OK")});
        int shown = 0;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            // The first alert is closed with its box unticked, to see that answering alone does
            // not switch it off.
            if (++shown == 2)
                dialog->findChild<QCheckBox *>()->click();
        };
        const LogRingMark log;
        for (int i = 0; i < 3; ++i)
            alert_dontwarnagain_ever(QStringLiteral("helperInfo"), QStringLiteral("Helper"),
                                     QStringLiteral("Runs at login"), QStringLiteral("OK"),
                                     QStringLiteral("Don't show again"));
        QCOMPARE(shown, 2); // not ticked the first time, so asked once more
        QCOMPARE(defaultInt(key), qint64(1));
        // Two lines for each alert shown, so four; the third call logs nothing.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert Dontwarnagainever: Helper - Runs at login"),
                                           QStringLiteral("Alert Dontwarnagainever: finished"),
                                           QStringLiteral("Alert Dontwarnagainever: Helper - Runs at login"),
                                           QStringLiteral("Alert Dontwarnagainever: finished")}));
    }

    void inputReadsTheTypedText_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::newRow("plain") << false;
        QTest::newRow("secure") << true;
    }

    void inputReadsTheTypedText()
    {
        QFETCH(bool, secure);
        // The text differs between the rows, so what one row typed cannot be taken for the other's
        // when the log is searched.
        const QString typed = QStringLiteral("Tr0ub4dor&3-%1").arg(secure ? "secret" : "plain");
        ModalAnswerer answerer({QStringLiteral("Sign In")});
        bool focused = false;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            auto *field = dialog->findChild<QLineEdit *>();
            QVERIFY(field);
            // The field must have the focus when the alert opens, so that a user can type at once.
            // The keys then go to whatever has the focus, not to the field directly.
            focused = dialog->focusWidget() == field;
            echo = field->echoMode();
            QTest::keyClicks(dialog->focusWidget(), typed);
        };
        const LogRingMark log;
        // The text passed in is not used as a starting value: the field opens empty, and the
        // result is exactly what was typed.
        QString text = QStringLiteral("ignored");
        const QStringList buttons{QStringLiteral("Cancel"), QStringLiteral("Sign In")};
        const int answer = secure ? alert_inputsecure(QStringLiteral("Password:"), buttons, text)
                                  : alert_input(QStringLiteral("Password:"), buttons, text);
        // "Sign In" is the second button, hence 1001.
        QCOMPARE(answer, 1001);
        QVERIFY(focused);
        QCOMPARE(echo, secure ? QLineEdit::Password : QLineEdit::Normal);
        QCOMPARE(text, typed);
        // The log lines are the same for the plain and the secure field, and neither holds the
        // text.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert Input: Password:@"),
                                           QStringLiteral("Alert Input: finished 1001")}));
        // Looks through every level, not just the lines since the mark, as typed text may be a
        // password. The rule holds for the plain field too.
        for (const QString &value : allRingValues())
            QVERIFY2(!value.contains(typed), "typed text never reaches the log");
    }

    void returnInTheFieldPressesTheDefault()
    {
        // "Cancel" closes the alert if Return did nothing; "Save" can then come only from the
        // Return key.
        ModalAnswerer answerer({QStringLiteral("Cancel")});
        QString pressed;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            QTest::keyClicks(dialog->focusWidget(), QStringLiteral("abc"));
            // Sent to the field and not to the alert: a line edit sees the key first and must let
            // it through to the default button.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            if (QAbstractButton *clicked = qobject_cast<QMessageBox *>(dialog)->clickedButton())
                pressed = clicked->text();
        };
        QString text;
        alert_input(QStringLiteral("Name:"), {QStringLiteral("Save"), QStringLiteral("Cancel")}, text);
        QCOMPARE(pressed, QStringLiteral("Save"));
    }

    // The state goes in and comes out through the same variable. A start value such as 7 ticks the
    // box, but what is read back is 0 or 1.
    void checkboxReadsBackItsState_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<bool>("click");
        QTest::addColumn<int>("final");
        QTest::newRow("ticked by the user") << 0 << true << 1;
        QTest::newRow("unticked by the user") << 1 << true << 0;
        QTest::newRow("left on") << 1 << false << 1;
        QTest::newRow("any non-zero starts on") << 7 << false << 1;
    }

    void checkboxReadsBackItsState()
    {
        QFETCH(int, initial);
        QFETCH(bool, click);
        QFETCH(int, final);
        ModalAnswerer answerer({QStringLiteral("Apply")});
        bool startedChecked = false;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            QCheckBox *box = dialog->findChild<QCheckBox *>();
            startedChecked = box->isChecked();
            if (click)
                box->click();
        };
        const LogRingMark log;
        // Passed by reference; the alert overwrites it with the box's state when it is answered.
        int state = initial;
        QCOMPARE(alert_checkbox(QStringLiteral("Options"), QStringLiteral("Choose\nwisely"),
                                {QStringLiteral("Cancel"), QStringLiteral("Apply")}, QStringLiteral("Remember"), state),
                 1001);
        QCOMPARE(startedChecked, initial != 0);
        QCOMPARE(state, final);
        QVERIFY(answerer.seen().first().endsWith(QStringLiteral("|Options|Choose\nwisely")));
        // The last line has the answer and then the state. The line break in the message is gone
        // without a space: "Choosewisely".
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert Checkbox: Options - Choosewisely"),
                                           QStringLiteral("Alert Checkbox: finished 1001 %1").arg(final)}));
    }

    void colorwellTakesTheChosenColour()
    {
        // The alpha is below 255, so comparing the colours at the end also shows that the
        // transparency was kept.
        const QColor chosen(10, 120, 200, 180);
        ModalAnswerer answerer({QStringLiteral("Use")});
        QColor shownInWell;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            // The well is found by its object name and its colour is read from the "color"
            // property; renaming either in the alert breaks this test.
            QWidget *well = dialog->findChild<QWidget *>(QStringLiteral("colorWell"));
            QVERIFY(well);
            shownInWell = well->property("color").value<QColor>();
            // The well opens the colour chooser; a second answerer picks the colour there.
            ModalAnswerer chooser({QStringLiteral("OK")});
            chooser.beforeAnswer = [&](QWidget *colorDialog) {
                auto *colors = qobject_cast<QColorDialog *>(colorDialog);
                QVERIFY(colors);
                // The chooser must open with the colour the well has now, not with a default of
                // its own.
                QCOMPARE(colors->currentColor(), QColor(Qt::yellow));
                colors->setCurrentColor(chosen);
            };
            // Returns when the chooser has been closed again. By then the second answerer must
            // have seen exactly one dialog.
            qobject_cast<QAbstractButton *>(well)->click();
            QCOMPARE(chooser.seen().size(), 1);
        };
        const LogRingMark log;
        QColor color(Qt::yellow);
        QCOMPARE(alert_colorwell(QStringLiteral("Highlight colour"), {QStringLiteral("Use")}, color), 1000);
        // The well showed the colour passed in, and the variable holds the colour chosen
        // afterwards.
        QCOMPARE(shownInWell, QColor(Qt::yellow));
        QCOMPARE(color, chosen);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert Colorwell: Highlight colour"),
                                           QStringLiteral("Alert Colorwell: finished 1000")}));
    }

    // The empty row makes sure that the editor also works without a text to start from.
    void inputtextEditsTheText_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::newRow("with text") << "line one\nline two";
        QTest::newRow("empty") << "";
    }

    void inputtextEditsTheText()
    {
        QFETCH(QString, initial);
        ModalAnswerer answerer({QStringLiteral("Save")});
        QString shown;
        bool editable = false;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            auto *editor = dialog->findChild<QPlainTextEdit *>();
            shown = editor->toPlainText();
            editable = !editor->isReadOnly();
            // Without this the new text would go in front of the old. At the end, "line two"
            // becomes "line twoadded".
            editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor, QStringLiteral("added"));
        };
        const LogRingMark log;
        QString text = initial;
        QCOMPARE(alert_inputtext(QStringLiteral("Notes:"), {QStringLiteral("Save")}, text), 1000);
        QCOMPARE(shown, initial);
        QVERIFY(editable);
        QCOMPARE(text, initial + QStringLiteral("added"));
        // Here the last log line holds the edited text itself, with its line breaks removed: "line
        // oneline twoadded". The expected value is built with the same helper.
        QCOMPARE(log.lines(),
                 (QStringList{QStringLiteral("Alert Inputtext: Notes:"),
                              QStringLiteral("Alert Inputtext: finished 1000 %1").arg(strippedOfNewlines(text))}));
    }

    // The counterpart to the editable text: the same kind of view, but read-only, and the text is
    // not repeated in the log.
    void outputtextShowsReadOnlyText()
    {
        const QString report = QStringLiteral("first\nsecond\nthird");
        ModalAnswerer answerer({QStringLiteral("Copy")});
        QString shown;
        bool readOnly = false;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            auto *viewer = dialog->findChild<QPlainTextEdit *>();
            shown = viewer->toPlainText();
            readOnly = viewer->isReadOnly();
        };
        const LogRingMark log;
        // "Copy" is the second button, so it answers 1001.
        QCOMPARE(alert_outputtext(QStringLiteral("Report"), {QStringLiteral("Close"), QStringLiteral("Copy")}, report),
                 1001);
        QCOMPARE(shown, report);
        QVERIFY(readOnly);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert Outputtext: Report"),
                                           QStringLiteral("Alert Outputtext: finished 1001")}));
    }

    // A "select" of -1 leaves the popup as it opened, which must be on its first entry.
    void selectionPopupReadsTheIndex_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<int>("expected");
        QTest::newRow("untouched") << -1 << 0;
        QTest::newRow("third") << 2 << 2;
    }

    void selectionPopupReadsTheIndex()
    {
        QFETCH(int, select);
        QFETCH(int, expected);
        const QStringList choices{QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")};
        ModalAnswerer answerer({QStringLiteral("Choose")});
        QStringList items;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            auto *popup = dialog->findChild<QComboBox *>();
            // The entries are copied while the popup exists, to check both their texts and their
            // order.
            for (int i = 0; i < popup->count(); ++i)
                items << popup->itemText(i);
            if (select >= 0)
                popup->setCurrentIndex(select);
        };
        const LogRingMark log;
        // Outside the range of the choices, so a result of 0 shows that the alert wrote the index
        // and did not just leave the variable alone.
        int index = -5;
        QCOMPARE(alert_selection_popup(QStringLiteral("How often?"), choices, {QStringLiteral("Choose")}, index), 1000);
        QCOMPARE(items, choices);
        QCOMPARE(index, expected);
        // The log line ends with the index, counted from 0, after the answer.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert Selectionpopup: How often?"),
                                           QStringLiteral("Alert Selectionpopup: finished 1000 %1").arg(expected)}));
    }

    void selectionMatrixShortensLongChoices_data()
    {
        const QString head = QString(70, QLatin1Char('h'));
        const QString tail = QString(70, QLatin1Char('t'));
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << "Short"
                               << "Short";
        // 150 characters are still shown whole.
        QTest::newRow("150 stays") << QString(150, QLatin1Char('x')) << QString(150, QLatin1Char('x'));
        // 70 + 60 + 70 make 200 characters. The 60 in the middle give way to " […] ", which leaves
        // 145.
        QTest::newRow("200 shortened") << head + QString(60, QLatin1Char('m')) + tail << head + " […] " + tail;
        // 70 units would split a surrogate pair at either end: the pair is left out whole.
        const QString face = QStringLiteral("\U0001F600");
        // Each face takes two UTF-16 units, so with the "a" and the "b" the text has 202 units.
        // The "a" puts every pair on an odd position, and a cut after 70 units would fall inside
        // one.
        QString emoji = QStringLiteral("a");
        for (int i = 0; i < 100; ++i)
            emoji += face;
        emoji += QLatin1Char('b');
        QString headFaces, tailFaces;
        // One letter and 34 faces make 69 units, the most that fits into 70 without splitting a
        // pair. The tail mirrors the head.
        for (int i = 0; i < 34; ++i) {
            headFaces += face;
            tailFaces += face;
        }
        QTest::newRow("surrogate pairs") << emoji << "a" + headFaces + " […] " + tailFaces + "b";
    }

    void selectionMatrixShortensLongChoices()
    {
        QFETCH(QString, choice);
        QFETCH(QString, shown);
        ModalAnswerer answerer({QStringLiteral("OK")});
        QStringList titles;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
                titles << radio->text();
        };
        int index = -1;
        alert_selection_matrix(QStringLiteral("Which?"), {QStringLiteral("Other"), choice}, {QStringLiteral("OK")},
                               index);
        QCOMPARE(titles.size(), 2);
        // The choice under test is the second in the list; "Other" is there just to give it
        // company.
        QCOMPARE(titles.at(1), shown);
        // Half a surrogate pair would make the text invalid, so this catches a bad cut in any row.
        QVERIFY(titles.at(1).isValidUtf16());
    }

    void selectionMatrixReadsTheRow_data()
    {
        QTest::addColumn<int>("click");
        QTest::addColumn<int>("expected");
        QTest::newRow("first by default") << -1 << 0;
        QTest::newRow("second clicked") << 1 << 1;
    }

    void selectionMatrixReadsTheRow()
    {
        QFETCH(int, click);
        QFETCH(int, expected);
        ModalAnswerer answerer({QStringLiteral("Restore")});
        bool firstChecked = false;
        answerer.beforeAnswer = [&](QWidget *dialog) {
            const QList<QRadioButton *> radios = dialog->findChildren<QRadioButton *>();
            QCOMPARE(radios.size(), 3);
            // Read before any click, as clicking another radio button takes the mark from the
            // first.
            firstChecked = radios.at(0)->isChecked();
            if (click >= 0)
                radios.at(click)->click();
        };
        const LogRingMark log;
        // Not a valid row, so the 0 expected without a click must have been written by the alert.
        int index = -1;
        QCOMPARE(
            alert_selection_matrix(QStringLiteral("Restore to"),
                                   {QStringLiteral("Desktop"), QStringLiteral("Documents"), QStringLiteral("Home")},
                                   {QStringLiteral("Restore"), QStringLiteral("Cancel")}, index),
            1000);
        QVERIFY(firstChecked);
        QCOMPARE(index, expected);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("Alert Selectionmatrix: Restore to"),
                                           QStringLiteral("Alert Selectionmatrix: finished 1000 %1").arg(expected)}));
    }

    void modalAlertFromBackgroundThreadRunsOnMain()
    {
        ModalAnswerer answerer({QStringLiteral("No")});
        // Written by the caller thread and read by the main thread while both run, hence atomic.
        std::atomic<int> answer{0};
        std::atomic<bool> done{false};
        std::thread caller([&] {
            answer = alert(QStringLiteral("From a worker"), QStringLiteral("Shown on main"), QStringLiteral("Yes"),
                           QStringLiteral("No"));
            done = true;
        });
        // The caller waits for its answer, so the main thread must go on handling events to show
        // the alert. Calling join() straight away would leave both threads waiting for each other.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
        caller.join();
        QCOMPARE(answer.load(), 1001);
    }

    // The test seam answers in order, shows nothing, and does all else as an answer
    // given in the window does.
    void queuedAnswersAreGivenWithoutAWindow()
    {
        // Sees the events of the whole application and counts message boxes being shown. It
        // returns false so that the events still reach their targets.
        struct ShowCounter final : QObject
        {
            int shown = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
                    ++shown;
                return false;
            }
        } counter;
        qApp->installEventFilter(&counter);
        const QString key = QStringLiteral("QueuedAnswersSuppression");
        const LogRingMark log;
        int state = 1;
        QString text = QStringLiteral("as shown");
        {
            // An answer has a button, a tick and a text. The first presses "Delete" with the box
            // ticked; the empty one takes the default button; the third does the same and fills in
            // a text. They hold for this block.
            AlertAnswersForTesting answers(
                {{QStringLiteral("Delete"), true}, {}, {QString(), std::nullopt, QStringLiteral("typed")}});
            // Added behind the three above, so it goes to the fourth alert.
            answers.enqueue("Second");
            QCOMPARE(alert_destructive(QStringLiteral("Delete All?"), QStringLiteral("All of them."),
                                       QStringLiteral("Delete"), QStringLiteral("Cancel"), key,
                                       QStringLiteral("Do not ask again")),
                     int(AlertFirstButton));
            // The answer gives no state for the box, so the 1 passed in must come back.
            QCOMPARE(alert_checkbox(QStringLiteral("Keep?"), QString(), {QStringLiteral("OK")}, QStringLiteral("Box"),
                                    state),
                     int(AlertFirstButton));
            QCOMPARE(alert_inputtext(QStringLiteral("Notes?"), {QStringLiteral("OK"), QStringLiteral("Cancel")}, text),
                     int(AlertFirstButton));
            QCOMPARE(alert(QStringLiteral("Which?"), QStringLiteral("One of two"), QStringLiteral("First"),
                           QStringLiteral("Second")),
                     int(AlertSecondButton));
            // Each alert took one answer, in order, and none is left over.
            QCOMPARE(answers.pending(), 0);

            const QList<AlertAnswersForTesting::Question> asked = answers.asked();
            QCOMPARE(asked.size(), 4);
            QCOMPARE(asked.at(0).title, QStringLiteral("Delete All?"));
            QCOMPARE(asked.at(0).message, QStringLiteral("All of them."));
            // Only the buttons that exist are recorded, in the order given; the absent third one
            // is not.
            QCOMPARE(asked.at(0).buttons, QStringList({QStringLiteral("Delete"), QStringLiteral("Cancel")}));
            // The text as the alert would have shown it, before the queued answer replaced it.
            QCOMPARE(asked.at(2).text, QStringLiteral("as shown"));
            QCOMPARE(asked.at(3).buttons, QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
        }
        // Taken off before the last alert of this test, which does open a window.
        qApp->removeEventFilter(&counter);
        QCOMPARE(counter.shown, 0);
        QCOMPARE(defaultInt(key), 1); // ticked and confirmed
        QCOMPARE(state, 1);           // no state given: the box kept its own
        QCOMPARE(text, QStringLiteral("typed"));
        const QStringList lines = log.lines();
        // Four alerts with two lines each: queued answers are logged just like those given in a
        // window.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.first(), QStringLiteral("Alert: Delete All? - All of them."));
        QCOMPARE(lines.last(), QStringLiteral("Alert: finished 1001"));
        setDefaultObject(key, QVariant());

        // None queued: the alerts show again.
        ModalAnswerer answerer({QStringLiteral("OK")});
        QCOMPARE(alert(QStringLiteral("Shown"), QString(), QStringLiteral("OK")), int(AlertFirstButton));
        QCOMPARE(answerer.seen().size(), 1);
    }

    // Short messages keep the smallest height; long ones must make the window taller.
    void nonModalWindowGrowsWithItsMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("grows");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one line") << "Backups are on." << false;
        QStringList longMessage;
        for (int i = 0; i < 30; ++i)
            longMessage << QStringLiteral("Line %1 of a long message that wraps at least once in its column.").arg(i);
        QTest::newRow("long") << longMessage.join(QLatin1Char('\n')) << true;
        // A word of 600 letters has no space to wrap at, so it must be broken inside to fit the
        // column.
        QTest::newRow("one unbroken word") << QString(600, QLatin1Char('w')) << true;
    }

    void nonModalWindowGrowsWithItsMessage()
    {
        QFETCH(QString, message);
        QFETCH(bool, grows);
        const LogRingMark log;
        alert_nonmodal(QStringLiteral("Status"), message, QStringLiteral("OK"));
        // The window is there as soon as the call returns, so no waiting is needed on the main
        // thread.
        const QList<FakeAlertWindow *> windows = alertWindows();
        QCOMPARE(windows.size(), 1);
        FakeAlertWindow *window = windows.first();
        // The width is fixed; only the height follows the message.
        QCOMPARE(window->width(), 420);
        if (grows)
            QVERIFY(window->height() > 130);
        else
            QCOMPARE(window->height(), 130);

        // The whole message fits its view, and the view ends above the button.
        auto *view = window->findChild<QTextEdit *>();
        QCOMPARE(view->toPlainText(), message);
        // The laid-out text is no taller than its view, so nothing has to be scrolled to be read.
        QVERIFY(view->document()->size().height() <= view->height());
        auto *button = window->findChild<QPushButton *>();
        // The button keeps its distance to the lower right corner: 420 - 315 - 90 leaves 15 to the
        // right, and 42 - 30 leaves 12 below. In a window 130 high its top is at 88.
        QCOMPARE(button->geometry(), QRect(315, window->height() - 42, 90, 30));
        QVERIFY(view->geometry().bottom() < button->geometry().top());
        QCOMPARE(log.lines().constLast(),
                 QStringLiteral("Alert: nonmodal  Status - %1").arg(strippedOfNewlines(message)));
    }

    void nonModalButtonClosesThenCompletes()
    {
        int completions = 0;
        bool closedFirst = false;
        // Empty until the window is found below. The handler runs later and follows the window
        // through this pointer, which turns null when the window is deleted.
        QPointer<FakeAlertWindow> window;
        alert_nonmodal_customicon_block(QStringLiteral("Done"), QStringLiteral("All copied"), QStringLiteral("OK"),
                                        QIcon(), [&] {
                                            ++completions;
                                            // True only if the window still exists but is already
                                            // hidden, so the handler runs between closing and
                                            // deletion.
                                            closedFirst = window && !window->isVisible();
                                        });
        QCOMPARE(alertWindows().size(), 1);
        window = alertWindows().first();
        // The key press is tried only once the window is active, as it would be for a user.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 5000);
        QVERIFY(closedFirst);
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000); // the window goes once closed
    }

    void nonModalIcon()
    {
        {
            const LogRingMark log;
            alert_nonmodal(QStringLiteral("No icon"), QStringLiteral("here"), QStringLiteral("OK"));
            // The test program has no image named AppIcon. The missing icon is logged first, and
            // the alert is shown all the same.
            QCOMPARE(log.lines(), (QStringList{QStringLiteral("Error: there is no named image with name: AppIcon"),
                                               QStringLiteral("Alert: nonmodal  No icon - here")}));
        }
        // Called by hand to remove the first alert, or alertWindows().first() below might be that
        // one.
        cleanup();
        QPixmap red(64, 64);
        red.fill(Qt::red);
        const LogRingMark log;
        alert_nonmodal_customicon(QStringLiteral("Icon"), QStringLiteral("given"), QStringLiteral("OK"), QIcon(red));
        bool shown = false;
        // The labels with text have no pixmap and are skipped. The pixel in the middle of the 64
        // by 64 icon tells whether it is the one given.
        for (QLabel *label : alertWindows().first()->findChildren<QLabel *>())
            if (!label->pixmap().isNull())
                shown = shown || label->pixmap().toImage().pixelColor(32, 32) == QColor(Qt::red);
        QVERIFY(shown);
        // With an icon given, AppIcon is not looked for, so there is no error line.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Alert: nonmodal  Icon - given")});
    }

    void nonModalCheckboxReportsItsState_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<bool>("click");
        QTest::addColumn<int>("reported");
        QTest::newRow("ticked") << 0 << true << 1;
        QTest::newRow("left on") << 1 << false << 1;
        QTest::newRow("unticked") << 1 << true << 0;
    }

    void nonModalCheckboxReportsItsState()
    {
        QFETCH(int, initial);
        QFETCH(bool, click);
        QFETCH(int, reported);
        QList<int> states;
        // The order is the reverse of the plain alert's: here the handler runs while the window is
        // still open, and the window closes after it.
        bool openDuringCompletion = false;
        QPointer<FakeAlertWindow> window;
        const LogRingMark log;
        alert_nonmodal_checkbox(QStringLiteral("Login"), QString(), QStringLiteral("OK"),
                                QStringLiteral("Open at login"), initial, [&](qint32 state) {
                                    states << state;
                                    openDuringCompletion = window && window->isVisible();
                                });
        window = alertWindows().first();
        // A checkbox adds 40 to the smallest height of 130.
        QCOMPARE(window->height(), 170);
        QCheckBox *box = window->findChild<QCheckBox *>();
        QCOMPARE(box->text(), QStringLiteral("Open at login"));
        // The box spans from 91 to 115, which leaves 13 above the button at 170 - 42 = 128.
        QCOMPARE(box->geometry(), QRect(105, 170 - 79, 310, 24));
        if (click)
            box->click();
        window->findChild<QPushButton *>()->click();
        // Comparing the whole list also shows that the handler was called exactly once.
        QCOMPARE(states, QList<int>{reported});
        QVERIFY(openDuringCompletion);
        // Either outcome is right: the window may be deleted already or merely hidden.
        QVERIFY(!window || !window->isVisible());
        QVERIFY(log.lines().contains(QStringLiteral("Alert: nonmodal checkbox Login - ")));
    }

    void nonModalFromBackgroundThreadAppearsOnMain()
    {
        std::thread caller(
            [] { alert_nonmodal(QStringLiteral("Later"), QStringLiteral("From a worker"), QStringLiteral("OK")); });
        // Joined before any event is handled: unlike a modal alert, this call does not wait for
        // the main thread.
        caller.join();
        QTRY_COMPARE_WITH_TIMEOUT(alertWindows().size(), 1, 5000);
        // Widgets may live only on the main thread, so the window must have been made there and
        // not by the caller.
        QCOMPARE(alertWindows().first()->thread(), qApp->thread());
    }
};

// The class with Q_OBJECT is declared in this source file, so the code moc makes for it has to be
// included at the end.
ASHVAULT_TEST_MAIN(TestAlert)
#include "tst_alert.moc"
