// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window, the tray menu and a question in German, as a German desktop session shows
// them: the catalogues the application loads at start, Qt's own included. The same window
// or menu made in English first tells which of its texts a German user would still read in
// English.
#include "testmain.h"
#include "widgetsupport.h"

#include "ashvault/enginefixture.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/backupspage.h>
#include <ashvault/app/backupstablemodel.h>
#include <ashvault/app/documentationpage.h>
#include <ashvault/app/mainwindowcontroller.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/backupfilter.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/services/interfacefiles.h>
#include <platform/translations.h>
#include <platform/trash.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <cstring>

namespace {
// A time stamp, two underscores, then the item's own name. untranslated() relies on the double
// underscore to cut the stamp off.
const QByteArray kReport = "2021-03-07_09.05.02__Report.pdf";
const QByteArray kNotes = "2021-03-07_09.05.03__notes.txt";
// 1024 × 1024 bytes. Two backups of this size make the "2,0 MiB" that the tests expect.
constexpr qint64 kMiB = 1048576;

// Sets both the default locale, which decides how numbers are written, and the catalogues. German
// goes with Germany, anything else with the United States. Call it before making the window or
// menu whose texts are to be read.
void useLanguage(QLocale::Language language)
{
    const QLocale locale(language, language == QLocale::German ? QLocale::Germany : QLocale::UnitedStates);
    QLocale::setDefault(locale);
    installTranslations(locale);
}

// Every text the window shows or says to a screen reader, by where it is.
QMap<QString, QString> shownTexts(QWidget *window)
{
    // The key is class name, object name and kind of text, separated by spaces, so the same widget
    // has the same key in both languages and the two maps can be compared. Objects that agree in
    // all three share one entry, the later text replacing the earlier, so a distinct object name
    // gives a widget its own entry. Empty texts are not listed.
    QMap<QString, QString> texts;
    const auto put = [&](QObject *object, const char *what, const QString &text) {
        if (!text.isEmpty())
            texts.insert(QStringLiteral("%1 %2 %3")
                             .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName(),
                                  QString::fromLatin1(what)),
                         text);
    };
    // findChildren() searches the whole tree, so pages that are not currently showing are covered
    // as well. The casts are independent of one another: one widget can add several texts.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        put(widget, "toolTip", widget->toolTip());
        put(widget, "accessibleName", widget->accessibleName());
        if (auto *label = qobject_cast<QLabel *>(widget))
            put(label, "text", label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            put(button, "text", button->text());
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            put(box, "title", box->title());
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            put(field, "placeholder", field->placeholderText());
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < combo->count(); ++i)
                put(combo, qPrintable(QStringLiteral("item %1").arg(i)), combo->itemText(i));
    }
    for (QAction *action : window->findChildren<QAction *>()) {
        put(action, "text", action->text());
        // Without a tool tip of its own, a QAction returns one made from its text. One that equals
        // the text without "&" is passed on as empty, which put() drops, so the same words are not
        // listed twice. remove() changes only the copy that text() returned.
        put(action, "toolTip", action->toolTip() == action->text().remove(u'&') ? QString() : action->toolTip());
    }
    // Column titles belong to the model, so the search through widgets does not find them. A tray
    // menu has no controller and skips this step.
    if (auto *controller = window->findChild<MainWindowController *>())
        for (int column = 0; column < BackupsTableModel::ColumnCount; ++column)
            put(controller->model(), qPrintable(QStringLiteral("column %1").arg(column)),
                controller->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    return texts;
}
// The texts that read the same in English and German although they are more than a name,
// a unit or a number: texts a German user would still read in English.
QStringList untranslated(const QMap<QString, QString> &english, const QMap<QString, QString> &german)
{
    // Whole texts that are right in either language. They are compared after "&" is removed, so a
    // mnemonic does not matter here.
    const QStringList sameInBoth{"Name", "OK", "Details…", "Ashvault", "Status"};
    // Three letters in a row count as a word: "12 kB" has none and passes, while "Delete" is
    // looked at.
    const QRegularExpression words(QStringLiteral("[A-Za-z]{3,}"));
    QStringList found;
    for (auto it = german.constBegin(); it != german.constEnd(); ++it) {
        // A disk the machine has mounted is named by its mount point and file system.
        if (it.key().contains(QStringLiteral(" otherDiskCheck ")))
            continue;
        // Works on a copy, without mnemonics and without the names of the test's backups, which
        // are the same in any language. For kReport the double underscore is at index 19, so
        // mid(21) gives "Report.pdf"; a cell or label with just that name is left empty and is not
        // reported.
        QString text = it.value();
        text.remove(u'&');
        for (const QByteArray &name : {kReport, kNotes})
            text.remove(QString::fromUtf8(name.mid(name.indexOf("__") + 2)));
        // The untouched texts are compared, the shortened one only decides whether a match
        // matters. A key missing from the English map yields an empty string and so is never
        // reported, which is why callers first compare the keys of both maps.
        if (it.value() == english.value(it.key()) && !sameInBoth.contains(text) && text.contains(words))
            found << it.key() + QStringLiteral(": ") + it.value();
    }
    return found;
}
} // namespace

// Translations and the default locale belong to the whole process, so each test chooses its
// language before it builds anything, and cleanup() returns to English. Windows are made by
// openWindow() and deleted by the test that asked for them.
class TestTranslations final : public QObject
{
    Q_OBJECT
private:
    // Owner for the main windows, living as long as the test object. The tests delete their
    // windows themselves and do not leave that to it.
    QObject m_owner;

    // Gives a visible window whose backups have been measured, or null if the layout did not load
    // or measuring took over 10 seconds. It returns null instead of using QVERIFY, which can only
    // be used in functions returning void; callers must check the result.
    QMainWindow *openWindow()
    {
        auto *window = qobject_cast<QMainWindow *>(loadInterfaceFile(QStringLiteral("MainWindow"), &m_owner));
        if (!window)
            return nullptr;
        window->show();
        // Sizes are worked out after the window is shown, and texts such as the total depend on
        // them. Reading earlier could catch a passing state.
        auto *controller = window->findChild<MainWindowController *>();
        if (!QTest::qWaitFor([&] { return !controller->isMeasuring(); }, 10000))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase()
    {
        // Both layouts are registered once, as the tests load "MainWindow" as well as
        // "StatusMenu".
        EngineFixture::setUpProcess();
        registerStatusMenuInterface();
        registerWindowInterfaces();
    }
    void init()
    {
        // Every test and data row begins with the same two backups and with backups switched off.
        // The reset comes first, so the setting and the files are made on a clean state.
        EngineFixture::reset();
        setDefaultInt(kBackupStatusKey, 0);
        for (const QByteArray &name : {kReport, kNotes}) {
            // Each backup needs both a file in the backups folder and a record under the same
            // name. aFailedRestoreSaysWhyInGerman() later removes one of the files and leaves its
            // record.
            EngineFixture::makeSparse(EngineFixture::backups() + '/' + name, kMiB);
            BackupRecords::append(nameFromBytes(name), QDateTime::currentDateTimeUtc());
        }
    }
    // Also runs after a failed test, so German does not carry over into the next one.
    void cleanup() { useLanguage(QLocale::English); }

    void theWindowSpeaksGermanThroughout()
    {
        // The English window is read and deleted before the language changes; only its texts are
        // kept for the comparison.
        useLanguage(QLocale::English);
        QMainWindow *english = openWindow();
        QVERIFY(english);
        const QMap<QString, QString> englishTexts = shownTexts(english);
        delete english;

        useLanguage(QLocale::German);
        QMainWindow *window = openWindow();
        QVERIFY(window);
        // QVERIFY and QCOMPARE return from the function when they fail, so the guard is what
        // deletes the window on every way out.
        const auto closeWindow = qScopeGuard([window] { delete window; });
        auto *page = window->findChild<BackupsPage *>();
        QVERIFY(page);
        // The "&" is part of the compared text, so the shortcut letters are fixed too: W, N and L,
        // with no two alike.
        QCOMPARE(page->restoreButton->text(), QStringLiteral("&Wiederherstellen"));
        QCOMPARE(page->restoreToButton->text(), QStringLiteral("Wiederherstellen &nach…"));
        QCOMPARE(page->deleteButton->text(), QStringLiteral("&Löschen"));
        // A counted sentence, its size in the German way of writing numbers.
        QTRY_COMPARE_WITH_TIMEOUT(page->totalsLabel->text(),
                                  QStringLiteral("2 Sicherungen mit einer Gesamtgröße von 2,0 MiB"), 10000);
        // The title is read from the model, so this holds whether or not the column is visible.
        auto *controller = window->findChild<MainWindowController *>();
        QCOMPARE(controller->model()
                     ->headerData(BackupsTableModel::LocationColumn, Qt::Horizontal, Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("Ursprünglicher Ort"));
        // Every header whole at the window's first size, the longer German ones too.
        window->findChild<QStackedWidget *>()->setCurrentWidget(page);
        QHeaderView *header = page->table->horizontalHeader();
        // The table gets its real width only once its page is current and laid out. Waiting until
        // it fills more than half the window keeps the section sizes from being read too early.
        QTRY_VERIFY_WITH_TIMEOUT(page->table->viewport()->width() > window->width() / 2, 5000);
        // A hidden section has size 0 and would always fall short of its hint, so it is passed
        // over. The message gives column, actual width and needed width.
        for (int column = 0; column < BackupsTableModel::ColumnCount; ++column)
            if (!header->isSectionHidden(column))
                QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                         qPrintable(QStringLiteral("column %1: %2 < %3")
                                        .arg(column)
                                        .arg(header->sectionSize(column))
                                        .arg(header->sectionSizeHint(column))));

        // What reads the same in both languages is a name, a unit or a number, never a sentence.
        const QMap<QString, QString> germanTexts = shownTexts(window);
        // Has to come before untranslated(), which finds a text only if its key is in both maps.
        // It also catches a text that is empty in just one language.
        QCOMPARE(germanTexts.keys(), englishTexts.keys());
        const QStringList left = untranslated(englishTexts, germanTexts);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
    }

    // The tray menu with its submenus, made for an application as it starts.
    void theTrayMenuSpeaksGermanThroughout()
    {
        // Makes the whole menu anew in the given language and returns copies of its texts, since
        // the owner and its menu are gone when the lambda ends. On a failed load it returns an
        // empty map, as QVERIFY cannot be used where a value is returned.
        const auto menuTexts = [](QLocale::Language language) {
            useLanguage(language);
            AppDelegate owner;
            owner.visibilityManager = new VisibilityManager(&owner);
            if (!loadInterfaceFile(QStringLiteral("StatusMenu"), &owner) || !owner.statusItemMenu)
                return QMap<QString, QString>();
            emit owner.statusItemMenu->aboutToShow(); // names its commands as when it opens
            return shownTexts(owner.statusItemMenu);
        };
        const QMap<QString, QString> englishTexts = menuTexts(QLocale::English);
        const QMap<QString, QString> germanTexts = menuTexts(QLocale::German);
        // If both loads failed, two empty maps would pass the comparison of keys and leave nothing
        // to report. If only the English one failed, the keys differ.
        QVERIFY(!germanTexts.isEmpty());
        QCOMPARE(germanTexts.keys(), englishTexts.keys());
        // One known translation checked by its exact words; on failure the message lists all the
        // German texts.
        QVERIFY2(germanTexts.values().contains(QStringLiteral("Ashvault beenden")),
                 qPrintable(QStringList(germanTexts.values()).join(u'\n')));
        const QStringList left = untranslated(englishTexts, germanTexts);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
    }

    void aQuestionAsksInGerman()
    {
        useLanguage(QLocale::German);
        QMainWindow *window = openWindow();
        QVERIFY(window);
        const auto closeWindow = qScopeGuard([window] { delete window; });
        auto *page = window->findChild<BackupsPage *>();
        // Both backups are selected, which gives the question its plural and its total: 2 × 1 MiB,
        // written "2,0 MiB" with a German decimal comma.
        page->table->selectAll();
        // Pressing the question's German Cancel keeps both backups.
        ModalAnswerer answerer({QStringLiteral("Abbrechen")});
        page->deleteButton->click();
        // Waits until the queued answer has been used, so the question may appear after click()
        // has returned.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.pending(), 0, 10000);
        QCOMPARE(answerer.seen().size(), 1);
        const QString asked = answerer.seen().first();
        QVERIFY2(asked.contains(QStringLiteral("2 Sicherungen löschen?")) &&
                     asked.contains(QStringLiteral("Die 2 ausgewählten Sicherungen (insgesamt 2,0 MiB) werden "
                                                   "endgültig gelöscht. Sie können danach nicht wiederhergestellt "
                                                   "werden.")),
                 qPrintable(asked));
        // The records are counted as well, since the right wording alone would not show that
        // cancelling deleted nothing.
        QCOMPARE(BackupRecords::backups().size(), 2);
    }

    // The engine's reasons are shown in German, while the record keeps them in English for
    // the log; the system's own words are shown as they came.
    void failuresAndSkippedItemsAreToldInGerman_data()
    {
        // "line" is the start of the label's text, "tip" its complete tool tip with one failure
        // per <br>, and "logged" the English reason of the last entry. The rows are built before
        // the test switches to German, so a reason has to be translated when it is shown and not
        // when it is made.
        QTest::addColumn<QList<BackupFailure>>("failures");
        QTest::addColumn<QList<BackupFailure>>("skipped");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("logged");
        // Two entries call for the plural sentence. The first reason is given as plain words and
        // stays as it is in German; the second comes from because() and is translated. Being last,
        // the second is also the one expected in English.
        QTest::newRow("failures, counted")
            << QList<BackupFailure>{{"huge.iso", "No space left on device"},
                                    BackupFailure::because("same", "Too many different items of this name")}
            << QList<BackupFailure>() << "2 Objekte im Papierkorb konnten nicht gesichert werden."
            << "huge.iso: No space left on device<br>same: Zu viele verschiedene Objekte dieses Namens"
            << "Too many different items of this name";
        // A copy that could not even start: the copy's own words around the system's.
        const CopyResult copy = copyItem("/nonexistent/huge.iso", "/", "huge.iso");
        // One entry calls for the singular, "1 Objekt". The system's part is taken from
        // strerror(ENOENT) at run time, so the row does not depend on its wording; only "while
        // copying" around it changes with the language.
        QTest::newRow("failures, the copy's")
            << QList<BackupFailure>{{"huge.iso", copy.reason}} << QList<BackupFailure>()
            << "1 Objekt im Papierkorb konnte nicht gesichert werden."
            << "huge.iso: " + QString::fromLocal8Bit(strerror(ENOENT)) + " beim Kopieren von /nonexistent/huge.iso"
            << QString::fromLocal8Bit(strerror(ENOENT)) + " while copying /nonexistent/huge.iso";
        // The file is called "clip.MOV" but the reason says ".mov": the name keeps its case while
        // the type is given in small letters.
        QTest::newRow("skipped by type") << QList<BackupFailure>()
                                         << QList<BackupFailure>{BackupFilter::skipped(BackupFilter::Skip::Type,
                                                                                       "clip.MOV")}
                                         << "1 Objekt wurde aufgrund Ihrer Einstellungen nicht gesichert."
                                         << "clip.MOV: Dateien vom Typ .mov sind in den Einstellungen ausgenommen"
                                         << "files of type .mov are left out in the settings";
    }
    void failuresAndSkippedItemsAreToldInGerman()
    {
        QFETCH(QList<BackupFailure>, failures);
        QFETCH(QList<BackupFailure>, skipped);
        QFETCH(QString, line);
        QFETCH(QString, tip);
        QFETCH(QString, logged);
        useLanguage(QLocale::German);
        // Both lists are filled before the window opens, so it has them from the start. Each row
        // leaves one of the two empty.
        BackupFailures::replace(failures);
        BackupFailures::replaceSkipped(skipped);
        // The lists outlast the window, so they are emptied on every way out. Guards run in
        // reverse order: the window, whose guard is declared later, is deleted before the lists
        // are cleared.
        const auto clear = qScopeGuard([] {
            BackupFailures::replace({});
            BackupFailures::replaceSkipped({});
        });
        QMainWindow *window = openWindow();
        QVERIFY(window);
        const auto closeWindow = qScopeGuard([window] { delete window; });
        auto *page = window->findChild<BackupsPage *>();
        // The row's one filled list decides which label to read: failures if there are any,
        // otherwise the skipped items.
        QLabel *label = failures.isEmpty() ? page->skippedLabel : page->failuresLabel;
        // Only the beginning is compared, so the label may go on after the sentence. The tool tip
        // must match in full.
        QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith(line), 5000);
        QCOMPARE(label->toolTip(), tip);
        // The log's words stay English.
        QCOMPARE((BackupFailures::current() + BackupFailures::skipped()).last().reason.english(), logged);
    }

    // A restore that fails says why in the user's language.
    void aFailedRestoreSaysWhyInGerman()
    {
        useLanguage(QLocale::German);
        QMainWindow *window = openWindow();
        QVERIFY(window);
        const auto closeWindow = qScopeGuard([window] { delete window; });
        // The file goes only after the window has opened and measured, while its record stays. The
        // restore is then asked for a backup that is known but has no file, which gives the reason
        // expected below.
        QVERIFY(removeItem(EngineFixture::backups() + '/' + kNotes));
        const QTemporaryDir target;
        // Set up before the restore starts, so that the error's "Verstanden" button is pressed
        // whenever the message appears.
        ModalAnswerer answerer({QStringLiteral("Verstanden")});
        window->findChild<MainWindowController *>()->restore({nameFromBytes(kNotes)}, target.path());
        // The restore may still be running when restore() returns, so the test polls until the
        // message has been answered.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.pending(), 0, 10000);
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY2(answerer.seen().first().contains(QStringLiteral(
                     "Das Wiederherstellen des Objekts ist mit folgendem Fehler gescheitert: die Sicherung fehlt im "
                     "Sicherungsordner")),
                 qPrintable(answerer.seen().first()));
    }

    // Why the Trash refused an item, as a put-back tells it: German shown, English logged.
    void theTrashsRefusalIsToldInGerman()
    {
        useLanguage(QLocale::German);
        // The path depends on the home directory, so the expected sentences below are put together
        // from the same variable.
        const QByteArray trash = QFile::encodeName(QDir::homePath()) + "/.Trash-refusing";
        const Trash::PutResult put =
            Trash::putIntoTrash(trash, "/home/u/a.txt", QDateTime(), Trash::moveItem("/nonexistent"));
        // An empty name stands for an item that did not reach the Trash. The refusal comes from
        // the default-made QDateTime, which is invalid; the paths need not exist for it.
        QVERIFY(put.name.isEmpty());
        // Both parts have to be translated, the sentence about the item and the reason after the
        // colon. The same error object must still give both in English.
        QCOMPARE(put.error.shown(), "/home/u/a.txt konnte nicht in den Papierkorb " + QFile::decodeName(trash) +
                                        " gelegt werden: sein Löschdatum ist ungültig");
        QCOMPARE(put.error.english(), "could not put /home/u/a.txt into the Trash " + QFile::decodeName(trash) +
                                          ": its deletion date is not valid");
    }

    // Without the web view the help's topics come from the German page the web view would show.
    void theHelpsTextPagesAreGerman()
    {
        useLanguage(QLocale::German);
        DocumentationPage page;
        // Tab 3 is the fourth topic, the one about troubleshooting, so the test reads a page other
        // than the first.
        page.tabs()->setCurrentIndex(3);
        page.show();
        // The rest holds only without a web view: the current tab is then a QTextBrowser whose
        // plain text can be read.
        QVERIFY(!page.webView());
        const auto *browser = qobject_cast<QTextBrowser *>(page.tabs()->currentWidget());
        QVERIFY(browser);
        const QString text = browser->toPlainText();
        // The heading and a phrase from the text must be German, and the English word "Restoring"
        // must be absent, so a page that is only partly German because of a leftover English
        // section containing it fails too.
        QVERIFY2(text.startsWith(QStringLiteral("Fehlerbehebung\n")) &&
                     text.contains(QStringLiteral("weil Ashvault den Papierkorb nicht lesen darf")) &&
                     !text.contains(QStringLiteral("Restoring")),
                 qPrintable(text));
        // isVisible() is true only if the parents are shown as well, which is why the page was
        // shown first.
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("documentationFolderLine"))->isVisible());
    }

    // Qt's own buttons and dialogs speak the same language, from its qtbase catalogue.
    void qtsOwnTextsAreGerman()
    {
        // The catalogue comes with the Qt installation and not with the application, so its
        // absence skips the test and does not fail it.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's German catalogue is not installed (Debian package qt6-translations-l10n)");
        useLanguage(QLocale::German);
        // Standard buttons take their texts from Qt when they are made, so the language has to be
        // set before this line.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        // The mnemonic is removed before comparing, so only the word itself counts.
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text().remove(u'&'), QStringLiteral("Schließen"));
    }
};

// The .moc include after it is needed because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
ASHVAULT_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
