// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real binary's commands and headless mode: list, restore, put-back and status on
// backups of items trashed as a desktop trashes them, with the instance running (the
// command is carried out by it) and without (the command takes the lock itself); no
// display and no GUI library needed; SIGTERM ends the headless run with its records written.
#include "apprunner.h"
#include "trashing.h"
#include "testmain.h"

#include <ashvault/engine/keys.h>

#include <lumakit/foundation/fileoperations.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trashing;

namespace {
// Runs the built binary to its end and hands back its exit code and both output streams. A caller
// that needs other variables starts from a copy of the system environment and changes that, since
// the one passed in replaces it.
ProcessResult ashvault(const QStringList &arguments, QProcessEnvironment environment = {})
{
    // An empty environment stands for "none given", so a test cannot use this helper to run the
    // binary with no variables at all.
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    return runProcess(buildDirectory() + "/bin/ashvault", arguments, environment);
}

// Takes away the whole Trash folder, info files included, then makes its two subfolders again. An
// item or .trashinfo found there afterwards can only have been written since, which the put-back
// checks rely on.
void emptyTrash()
{
    QVERIFY(removeItem(QFile::encodeName(AppRunner::dataHome() + "/Trash")));
    QDir().mkpath(AppRunner::trashFiles());
    QDir().mkpath(AppRunner::dataHome() + "/Trash/info");
}

// Byte-exact: a name that is not UTF-8 does not survive a trip through QString.
QByteArray contents(const QByteArray &path)
{
    // A file that cannot be opened gives the text "(missing)", so a comparison fails with a
    // readable value instead of looking like an empty file.
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(missing)";
    // One read of at most 4096 bytes is enough for the short texts and info files compared here. A
    // failed read returns -1, which the max() below turns into 0, so it gives an empty array.
    QByteArray bytes(4096, '\0');
    const ssize_t got = read(fd, bytes.data(), size_t(bytes.size()));
    close(fd);
    return bytes.left(std::max<ssize_t>(got, 0));
}

// Counts what lies in the backup folder, not what the settings record. The waits below pair it
// with backupsComplete() and the tests then read the records separately.
qsizetype backupCount() { return backupEntries().size(); }

// A backup that takes a while to restore (many small files), recorded as trashed from
// `originalPath`.
void addBigBackup(const QString &originalPath)
{
    // The name is a date, a time, two underscores and the item's own name. Patterns find it by the
    // last part, so the tests ask for "Big".
    const QString record = "2026-03-04_05.06.07__Big";
    const QByteArray big = QFile::encodeName(AppRunner::backupFolder() + "/" + record);
    QVERIFY(QDir().mkpath(QFile::decodeName(big)));
    // The number of files is what gives the callers time to see a partial copy and kill the
    // process before the restore is done. Fewer files would make the interrupted cases skip more
    // often.
    for (int i = 0; i < 20000; ++i)
        makeFile(big + "/" + QByteArray::number(i), "x");
    // The same moment as in the record's name, used both as the backup's date and as the
    // DeletionDate of its info.
    const QDateTime deleted = QDateTime::fromString("2026-03-04T05:06:07", Qt::ISODate);
    // Each key serves a command: the list makes the backup known, OriginalPath tells an in-place
    // restore where to go, and the emptying is what "put-back --emptied" undoes. The tests call
    // this before they start any process that reads the settings.
    AppRunner::writePrefs(
        {{kBackupsKey, QStringList{record}},
         {kBackupDatesKey, QVariantMap{{record, deleted}}},
         {kBackupInfoKey,
          QVariantMap{{record, QVariantMap{{"OriginalPath", originalPath}, {"DeletionDate", deleted}}}}},
         // As an emptying of the Trash left it.
         {kEmptyingsKey,
          QVariantList{QVariantMap{{"Date", QDateTime::currentDateTimeUtc()}, {"Backups", QStringList{record}}}}}});
}

// The unfinished copies in `folder`.
QList<QByteArray> partials(const QString &folder)
{
    // An empty result can mean that the copy has not begun or that it is already finished. Callers
    // that wait for a partial copy therefore also watch whether the process has ended.
    QList<QByteArray> found;
    for (const QByteArray &name : entries(folder))
        if (name.startsWith(partialCopyPrefix()))
            found << name;
    return found;
}

// The headless instance answers commands once it listens.
bool instanceAnswers()
{
    // The exit code alone does not tell: status also ends with 0 when nothing runs and then prints
    // "Ashvault is not running". Only the sentence without "not" proves that an instance answered.
    // Each poll starts a whole process.
    const ProcessResult status = ashvault({"status"});
    return status.exitCode == 0 && status.out.contains("Ashvault is running");
}
} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before every test function and again before every data row, so a row
    // cannot lean on backups or settings that an earlier one made.
    void init() { resetHome(); }

    // Both rows go through the same commands and expect the same answers. They differ in who does
    // the work, and in the backup count at the end, since only a running instance can back up the
    // item trashed later.
    void trashedItemsAreListedRestoredInPlaceAndPutBack_data()
    {
        QTest::addColumn<bool>("instanceRunning");
        QTest::newRow("through the running instance") << true;
        QTest::newRow("with none running") << false;
    }
    void trashedItemsAreListedRestoredInPlaceAndPutBack()
    {
        QFETCH(bool, instanceRunning);
        // Automatic backup is off unless the settings say otherwise, so it is switched on before
        // the instance starts. The status check at the end expects to read it back as "on".
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start({"--headless"});
        // start() does not wait for the instance to listen. Without this wait the items below
        // could be trashed, and the process looked up in /proc, before it is ready.
        QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 20000);
        // No GUI library in the running headless engine either.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.process().processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        // Finding the core library shows that the map was really read and names libraries. Without
        // that, the absence of the GUI ones in the next line would prove nothing.
        QVERIFY(mapped.contains("libQt6Core"));
        QVERIFY(!mapped.contains("libQt6Gui") && !mapped.contains("libQt6Widgets"));

        // An item in a folder that will be gone by the time it is restored, and one whose
        // name is not UTF-8.
        const QByteArray docs = staging() + "/docs";
        QVERIFY(mkdir(docs, 0755) == 0);
        const QByteArray report = docs + "/report one.txt";
        const QByteArray odd = staging() + "/odd\xff.txt";
        // The lengths matter: "the report" is 10 bytes and "odd" is 3, and the list checks below
        // expect exactly these sizes.
        makeFile(report, "the report");
        makeFile(odd, "odd");
        trashItem(report, "2026-01-02T03:04:05");
        trashItem(odd, "2026-02-03T04:05:06");
        // Both copies must be finished before the Trash is emptied, or there would be nothing left
        // to copy from and the commands below would find too few backups.
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupCount() == 2, 20000);
        emptyTrash();
        // The report's folder goes too, so the restore in place has to make it again before it can
        // write the file.
        QVERIFY(removeItem(docs));
        // From here on this row has no instance, so each command works on the settings and the
        // backup folder by itself. In the other row the instance stays up until after the
        // put-back.
        if (!instanceRunning) {
            // Quits on SIGTERM with its records written.
            QCOMPARE(app.terminate(), 0);
            QCOMPARE(AppRunner::readPrefs().value(kBackupsKey).toList().size(), 2);
        }

        const ProcessResult list = ashvault({"list"});
        QCOMPARE(list.exitCode, 0);
        // trimmed() takes off the last newline, which would otherwise add an empty line to the
        // split and make the count 3.
        const QList<QByteArray> lines = list.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        // The whole line is compared, with the padding of the size column. The lines may come in
        // either order, as only their presence is asked for.
        QVERIFY2(lines.contains("2026-01-02 03:04:05     10 bytes  " + report), list.out);
        // Written to a pipe: no colours.
        QVERIFY(!list.out.contains('\033'));

        const ProcessResult json = ashvault({"list", "--json"});
        QCOMPARE(json.exitCode, 0);
        QJsonParseError error;
        const QJsonArray array = QJsonDocument::fromJson(json.out, &error).array();
        // A failed parse would also give an empty array, so the parser's own error is checked
        // first to tell broken JSON from a missing backup.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(array.size(), 2);
        for (const QJsonValue &value : array) {
            const QJsonObject object = value.toObject();
            // The odd item is recognised by not being the report. Its name holds the byte 0xff,
            // which is not valid UTF-8, so its text form cannot be relied on for a comparison.
            const bool isOdd = object.value("originalName").toString() != "report one.txt";
            // Where the path is not the same bytes as its text, a second field carries the bytes
            // in base64. That field wins when present, otherwise the text is exact and its UTF-8
            // form is the path.
            const QByteArray path =
                object.contains("originalPathBytes")
                    ? QByteArray::fromBase64(object.value("originalPathBytes").toString().toLatin1())
                    : object.value("originalPath").toString().toUtf8();
            QCOMPARE(path, isOdd ? odd : report);
            // The extra field must appear for the odd name and must be absent for the plain one,
            // so a reader can take its presence as the sign that the text is not exact.
            QCOMPARE(object.contains("originalNameBytes"), isOdd);
            QCOMPARE(QDateTime::fromString(object.value("deletionDate").toString(), Qt::ISODate),
                     QDateTime::fromString(isOdd ? "2026-02-03T04:05:06" : "2026-01-02T03:04:05", Qt::ISODate));
            QCOMPARE(object.value("size").toInteger(), isOdd ? 3 : 10);
        }

        // In place, its folder made again; then never over what is there.
        ProcessResult restored = ashvault({"restore", "*/docs/*"});
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(contents(report), QByteArray("the report"));
        makeFile(report + ".new", "edited since");
        // rename() replaces the file just restored, so a different content now stands at the
        // original path. It is what a restore without --keep-both must refuse to touch.
        QVERIFY(rename(report + ".new", report) == 0);
        restored = ashvault({"restore", "report one.txt"});
        QCOMPARE(restored.exitCode, 1);
        QVERIFY2(restored.err.contains("already exists"), restored.err);
        QCOMPARE(contents(report), QByteArray("edited since"));
        restored = ashvault({"restore", "--keep-both", "report one.txt"});
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(contents(report), QByteArray("edited since"));
        // The copy beside it gets its mark before the suffix, so "report one.txt" becomes "report
        // one (restored).txt" and keeps its file type.
        QCOMPARE(contents(docs + "/report one (restored).txt"), QByteArray("the report"));
        // Into a folder of one's choosing, byte-exact names.
        QVERIFY(mkdir(staging() + "/elsewhere", 0755) == 0);
        restored = ashvault({"restore", "odd*", "--to", QFile::decodeName(staging() + "/elsewhere")});
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(contents(staging() + "/elsewhere/odd\xff.txt"), QByteArray("odd"));

        // Into the Trash again with the original info, and not backed up a second time.
        const ProcessResult putBack = ashvault({"put-back", "*report*"});
        QCOMPARE(putBack.exitCode, 0);
        QCOMPARE(entries(AppRunner::trashFiles()), QList<QByteArray>{"report one.txt"});
        const QByteArray info =
            contents(QFile::encodeName(AppRunner::dataHome()) + "/Trash/info/report one.txt.trashinfo");
        // The path is written percent-encoded with the slashes kept, so the space in "report
        // one.txt" has to appear as %20. The date below is that of the first trashing, not of the
        // put-back.
        QVERIFY2(info.contains("\nPath=" + report.toPercentEncoding("/") + "\n"), info);
        QVERIFY2(info.contains("\nDeletionDate=2026-01-02T03:04:05\n"), info);
        // Once there, it is not put into the Trash a second time ("report one.2.txt").
        const ProcessResult again = ashvault({"put-back", "*report*"});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.startsWith("Already in the Trash: "), again.out);
        QCOMPARE(entries(AppRunner::trashFiles()), QList<QByteArray>{"report one.txt"});
        if (instanceRunning) {
            // A pass that sees a newer item has seen the put-back one too.
            makeFile(staging() + "/later.txt", "later");
            trashItem(staging() + "/later.txt", "2026-03-04T05:06:07");
            // Report, odd and later make 3. Had the put-back report been taken for a new item, the
            // count would be 4 and this wait would run out.
            QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupCount() == 3, 20000);
            QCOMPARE(app.terminate(), 0);
            QCOMPARE(AppRunner::readPrefs().value(kBackupsKey).toList().size(), 3);
        }

        // By now the instance has ended in both rows, so the command answers from the settings
        // alone. It must give the count that was written last: 3 after the extra item, else 2.
        const ProcessResult status = ashvault({"status"});
        QCOMPARE(status.exitCode, 0);
        QVERIFY2(status.out.contains("Automatic backup: on\n"), status.out);
        QVERIFY2(status.out.contains(instanceRunning ? "Backups: 3," : "Backups: 2,"), status.out);
        QVERIFY2(status.out.contains("Ashvault is not running"), status.out);
    }

    // Names that are not the same bytes as text, and names with control characters of
    // both ranges: exact bytes in --json, nothing raw for the terminal in plain output.
    void hostileNamesAreListedExactlyAndShownEscaped()
    {
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start({"--headless"});
        QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 20000);
        // Two of the names are broken UTF-8: one ends inside a three-byte character and one has a
        // lone 0xe9. Two hold valid UTF-8 for the control characters U+0085 and U+009B, and one
        // has the control byte 0x07. The third literal is split because "\x9b31" would be read as
        // one longer hex escape.
        const QList<QByteArray> names{"half\xe2\x82", "next\xc2\x85line",
                                      "csi\xc2\x9b"
                                      "31mred",
                                      "bell\x07", "caf\xe9"};
        for (const QByteArray &name : names) {
            makeFile(staging() + "/" + name, "x");
            trashItem(staging() + "/" + name);
        }
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupCount() == names.size(), 20000);
        // Ended first, so that the listing below is made by the command itself from the written
        // records.
        QCOMPARE(app.terminate(), 0);

        const ProcessResult list = ashvault({"list"});
        QCOMPARE(list.exitCode, 0);
        // None of the raw sequences may reach the output. A failure message shows the output
        // percent-encoded, so that the bytes sought can be seen in the log and do not act on the
        // terminal.
        for (const char *raw : {"\xc2\x85", "\xc2\x9b", "\x07", "\xe9", "\xe2\x82"})
            QVERIFY2(!list.out.contains(raw), list.out.toPercentEncoding("/ \n"));
        // Each expected text runs from the last slash to the end of the line, so it covers the
        // whole name. A byte that cannot be shown appears as a backslash, an "x" and two hex
        // digits: 0x07 becomes \x07.
        for (const char *shown :
             {"/half\\xe2\\x82\n", "/next\\xc2\\x85line\n", "/csi\\xc2\\x9b31mred\n", "/bell\\x07\n", "/caf\\xe9\n"})
            QVERIFY2(list.out.contains(shown), list.out);

        const QJsonArray array = QJsonDocument::fromJson(ashvault({"list", "--json"}).out).array();
        QCOMPARE(array.size(), names.size());
        // The exact bytes wherever the text is not them.
        const auto exact = [](const QJsonObject &object, const QString &key) {
            return object.contains(key + "Bytes")
                       ? QByteArray::fromBase64(object.value(key + "Bytes").toString().toLatin1())
                       : object.value(key).toString().toUtf8();
        };
        QList<QByteArray> listed;
        for (const QJsonValue &value : array) {
            const QByteArray name = exact(value.toObject(), "originalName");
            listed << name;
            // The path is checked against the name in the same object, so two backups whose names
            // and paths were mixed up would fail here.
            QCOMPARE(exact(value.toObject(), "originalPath"), staging() + "/" + name);
        }
        // Both lists are sorted because the test asks for the same set of names, not for a certain
        // order.
        std::sort(listed.begin(), listed.end());
        QList<QByteArray> expected = names;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(listed, expected);
    }

    void answersWithoutDisplayOrGuiLibrary_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("help") << QStringList{"--help"} << QByteArray("restore PATTERN");
        QTest::newRow("version") << QStringList{"--version"} << QByteArray("Ashvault ");
        QTest::newRow("a command's help") << QStringList{"restore", "--help"} << QByteArray("restore PATTERN");
        // With no backups, list writes nothing to standard output, so this row asks for no text
        // there. What it tests is the exit code and the libraries loaded.
        QTest::newRow("list") << QStringList{"list"} << QByteArray();
        QTest::newRow("list --json") << QStringList{"list", "--json"} << QByteArray("[");
        QTest::newRow("status") << QStringList{"status"} << QByteArray("Automatic backup: off");
    }
    void answersWithoutDisplayOrGuiLibrary()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expected);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Besides the two display variables, a platform named in QT_QPA_PLATFORM is taken away, so
        // nothing inherited from the test's own session can stand in for a display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        // The dynamic loader names every library it opens.
        environment.insert("LD_DEBUG", "files");
        const ProcessResult result = ashvault(arguments, environment);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains(expected), result.out);
        // The loader writes its log to standard error. Finding the core library there shows that
        // the log was produced, which gives the missing GUI names in the next line their meaning.
        // The log is long, so a failure prints only its first 2000 bytes.
        QVERIFY2(result.err.contains("libQt6Core"), result.err.left(2000));
        QVERIFY2(!result.err.contains("libQt6Gui") && !result.err.contains("libQt6Widgets"), result.err.left(2000));
    }

    // The help, a command and the mistakes in the language the environment names, as a German
    // desktop session sets it (LANG only), also from a running instance that speaks English.
    void helpAndMistakesInTheUsersLanguage_data()
    {
        QTest::addColumn<bool>("instanceRunning");
        QTest::addColumn<QStringList>("arguments");
        // 2 stands for a command line that is wrong in itself, 1 for a proper command that could
        // not be carried out. The err column is compared whole and the out column only has to be
        // contained.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("help") << false << QStringList{"--help"} << 0 << QByteArray("Aufruf: ashvault") << QByteArray();
        QTest::newRow("a command's help") << false << QStringList{"restore", "--help"} << 0
                                          << QByteArray("Befehle (ohne Bildschirm):") << QByteArray();
        QTest::newRow("unknown option") << false << QStringList{"--bogus"} << 2 << QByteArray()
                                        << QByteArray("ashvault: unbekannte Option „--bogus“\n"
                                                      "„ashvault --help“ liefert weitere Informationen.\n");
        // A command's own words, beside a name that stays as it was given.
        QTest::newRow("status") << false << QStringList{"status"} << 0
                                << QByteArray("Automatische Sicherung: aus\nSicherungsordner: ") << QByteArray();
        QTest::newRow("no such backup") << false << QStringList{"restore", "Bericht*"} << 1 << QByteArray()
                                        << QByteArray("ashvault: keine Sicherung passt zu „Bericht*“\n");
        // The leading newline in the expected text makes sure that the sentence starts a line of
        // its own.
        QTest::newRow("status from the instance")
            << true << QStringList{"status"} << 0 << QByteArray("\nAshvault läuft (Prozess ") << QByteArray();
        // Sizes in the asker's number format, whatever the instance's.
        QTest::newRow("a size from the instance")
            << true << QStringList{"status"} << 0 << QByteArray("Sicherungen: 2, insgesamt 1,5 KiB") << QByteArray();
        QTest::newRow("no such backup, told by the instance")
            << true << QStringList{"put-back", "Bericht*"} << 1 << QByteArray()
            << QByteArray("ashvault: keine Sicherung passt zu „Bericht*“\n");
        // Why a backup was not given back: a restore's reason, a put-back's from the instance.
        QTest::newRow("a restore's reason")
            << false << QStringList{"restore", "verloren.txt"} << 1 << QByteArray()
            << QByteArray("ashvault: 2026-03-04_05.06.08__verloren.txt konnte nicht wiederhergestellt werden: es ist "
                          "nicht bekannt, wo es war\n");
        QTest::newRow("a put-back's reason, told by the instance")
            << true << QStringList{"put-back", "verloren.txt"} << 1 << QByteArray()
            << QByteArray("ashvault: 2026-03-04_05.06.08__verloren.txt konnte nicht zurückgelegt werden: die Sicherung "
                          "fehlt im Sicherungsordner\n");
    }
    void helpAndMistakesInTheUsersLanguage()
    {
        QFETCH(bool, instanceRunning);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // A backup recorded without its origin and gone from the backup folder, beside one that
        // is there (so the folder is the backups' own).
        const QString lost = "2026-03-04_05.06.08__verloren.txt";
        const QString there = "2026-03-04_05.06.09__da.txt";
        QVERIFY(QDir().mkpath(AppRunner::backupFolder()));
        // 1536 bytes are 1.5 times 1024, shown as "1,5 KiB" with the German decimal comma. The
        // lost backup adds nothing to the size but is still counted, hence "2" in the row about
        // sizes.
        makeFile(QFile::encodeName(AppRunner::backupFolder() + '/' + there), QByteArray(1536, 'x'));
        const QDateTime made = QDateTime::currentDateTimeUtc();
        AppRunner::writePrefs(
            {{kBackupsKey, QStringList{lost, there}}, {kBackupDatesKey, QVariantMap{{lost, made}, {there, made}}}});
        AppRunner app;
        if (instanceRunning) {
            // The instance starts without the German setting, which only the client's environment
            // below gets. German answers in these rows therefore follow the asker and not the
            // instance.
            app.start({"--headless"});
            QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 20000);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These three take precedence over LANG for messages. Left in place, a value from the
        // test's own session could override the German one.
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(name);
        environment.insert("LANG", "de_DE.UTF-8");
        const ProcessResult result = ashvault(arguments, environment);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.out.contains(out), result.out);
        // Compared whole, so a row that expects no error text also fails on a stray warning.
        QCOMPARE(result.err, err);
        // Every line of the help is German: no English sentence is left behind.
        if (!out.isEmpty())
            for (const char *english :
                 {"Usage:", "Commands", "show this help", "A PATTERN", "See ashvault", "Backups:", "running", "yes"})
                QVERIFY2(!result.out.contains(english), english);
    }

    void noBackupsIsToldToThePersonNotTheScript_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // The remark for a person goes to standard error, so a pipe reading the list gets no line
        // that looks like a backup. With --json the answer is an empty array that still parses,
        // and nothing is said beside it. Both end with 0, as having no backups is no failure.
        QTest::newRow("list") << QStringList{"list"} << QByteArray() << QByteArray("ashvault: no backups yet\n");
        QTest::newRow("list --json") << QStringList{"list", "--json"} << QByteArray("[\n]\n") << QByteArray();
    }
    void noBackupsIsToldToThePersonNotTheScript()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const ProcessResult result = ashvault(arguments);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, out);
        QCOMPARE(result.err, err);
    }

    void coloursOnlyOnATerminal_data()
    {
        QTest::addColumn<QString>("noColor");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("terminal") << QString() << true;
        QTest::newRow("terminal, NO_COLOR") << QStringLiteral("1") << false;
    }
    void coloursOnlyOnATerminal()
    {
        QFETCH(QString, noColor);
        QFETCH(bool, coloured);
        const QString script = QStandardPaths::findExecutable("script");
        if (script.isEmpty())
            QSKIP("script(1) is not installed (Debian package bsdutils)");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set to a known terminal type, so the outcome does not depend on where the test itself
        // runs.
        environment.insert("TERM", "xterm");
        if (!noColor.isEmpty())
            environment.insert("NO_COLOR", noColor);
        // script(1) gives the command a terminal of its own.
        const ProcessResult result =
            runProcess(script, {"-qec", buildDirectory() + "/bin/ashvault status", "/dev/null"}, environment);
        // The -e among script's options makes it end with the exit code of the command it ran, so
        // this is ashvault's own result.
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains("Automatic backup:"), result.out);
        // Every colour sequence starts with the escape character, so its presence or absence
        // decides both rows.
        QCOMPARE(result.out.contains('\033'), coloured);
    }

    void wrongUseSaysWhatIsWrong_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // A mistake in the command line gives 2. A pattern that matches nothing, or a target that
        // is not a folder, gives 1, because the command was understood.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("restore without pattern") << QStringList{"restore"} << 2 << QByteArray("PATTERN");
        QTest::newRow("restore --to without folder") << QStringList{"restore", "x", "--to"} << 2 << QByteArray("--to");
        QTest::newRow("restore into no folder")
            << QStringList{"restore", "*", "--to", "/nonexistent/folder"} << 1 << QByteArray("not a folder");
        QTest::newRow("nothing matches") << QStringList{"restore", "nothing*"} << 1
                                         << QByteArray("no backup matches 'nothing*'");
        QTest::newRow("put-back nothing") << QStringList{"put-back", "x"} << 1 << QByteArray("no backup matches 'x'");
        QTest::newRow("--emptied with a word") << QStringList{"put-back", "--emptied", "last"} << 2
                                               << QByteArray("--emptied takes a number from 1 (the latest emptying), "
                                                             "not 'last'");
        // The count starts at 1 for the latest emptying, so 0 is refused just like a word and not
        // taken for "the latest".
        QTest::newRow("--emptied below one")
            << QStringList{"restore", "--emptied", "0"} << 2 << QByteArray("--emptied takes a number from 1");
        QTest::newRow("list unknown option") << QStringList{"list", "--all"} << 2 << QByteArray("--all");
        QTest::newRow("status with arguments") << QStringList{"status", "now"} << 2 << QByteArray("no arguments");
        QTest::newRow("unknown command") << QStringList{"lsit"} << 2 << QByteArray("unknown command 'lsit'");
    }
    void wrongUseSaysWhatIsWrong()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, message);
        const ProcessResult result = ashvault(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(message), result.err);
        // Complaints belong on standard error alone, so a script reading the output never takes
        // one for a result.
        QVERIFY(result.out.isEmpty());
    }

    void missingUnrecordedAndIncompleteBackupsAreToldAsTheyAre()
    {
        // With nothing running: a backup whose record a crash (or a damaged settings
        // file) lost, a recorded one removed from the folder by hand, and one made
        // without the entries that could not be read.
        const QByteArray folder = QFile::encodeName(AppRunner::backupFolder());
        QVERIFY(QDir().mkpath(AppRunner::backupFolder()));
        // In the folder but not in the settings written below. Its 4 bytes are the only ones in
        // the folder, which the total in the status line depends on.
        makeFile(folder + "/2026-03-04_05.06.07__unrecorded.txt", "kept");
        QVERIFY(mkdir(folder + "/2026-03-04_05.06.09__Project", 0755) == 0);
        const QDateTime made = QDateTime::currentDateTimeUtc();
        AppRunner::writePrefs(
            {{kBackupsKey, QVariantList{"2026-03-04_05.06.08__removed.txt", "2026-03-04_05.06.09__Project"}},
             {kBackupDatesKey,
              QVariantMap{{"2026-03-04_05.06.08__removed.txt", made}, {"2026-03-04_05.06.09__Project", made}}},
             {kBackupInfoKey, QVariantMap{{"2026-03-04_05.06.09__Project", QVariantMap{{"Incomplete", 1}}}}}});
        // No original path is recorded for this backup, so the restore is given a folder. It
        // succeeds with 0, but the line that reports it has to say that the copy is incomplete.
        const ProcessResult restoreIncomplete = ashvault({"restore", "Project", "--to", AppRunner::dataHome()});
        QCOMPARE(restoreIncomplete.exitCode, 0);
        QVERIFY2(restoreIncomplete.out.contains("/Project (incomplete: "), restoreIncomplete.out);

        const ProcessResult list = ashvault({"list", "*.txt"});
        QCOMPARE(list.exitCode, 0);
        // With no original path known, the line shows the backup's own name instead. The pattern
        // "*.txt" leaves out the Project folder, so only two of the three backups are listed here.
        QVERIFY2(list.out.contains(" 4 bytes  2026-03-04_05.06.07__unrecorded.txt\n"), list.out);
        QVERIFY2(list.out.contains("missing  2026-03-04_05.06.08__removed.txt\n"), list.out);
        const QJsonArray array = QJsonDocument::fromJson(ashvault({"list", "--json", "*.txt"}).out).array();
        QCOMPARE(array.size(), 2);
        // The flag must be true for the removed backup and false for the unrecorded one, whose
        // file is there.
        for (const QJsonValue &value : array)
            QCOMPARE(value.toObject().value("missing").toBool(),
                     value.toObject().value("backup").toString().endsWith("removed.txt"));
        const ProcessResult status = ashvault({"status"});
        // The 3 are two recorded backups and one that is only in the folder. Project is an empty
        // folder and the removed one has no file, so the total stays at the 4 bytes of "kept".
        QVERIFY2(status.out.contains("Backups: 3, 4 bytes in total, 1 missing from the backup folder, 1 incomplete"),
                 status.out);
        const ProcessResult restore = ashvault({"restore", "*unrecorded*", "--to", AppRunner::dataHome()});
        QCOMPARE(restore.exitCode, 0);
        // The restored file gets the name after the two underscores, without the date and time in
        // front.
        QCOMPARE(contents(QFile::encodeName(AppRunner::dataHome()) + "/unrecorded.txt"), QByteArray("kept"));
    }

    void aRestoreKilledMidwayLeavesNothingBehindOnceAshvaultRunsAgain_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("restore into a folder") << "restore";
        QTest::newRow("restore in place, its folders made") << "restore in place";
        QTest::newRow("put back into the Trash") << "put-back";
        QTest::newRow("undo an emptying of the Trash") << "put-back --emptied";
    }
    void aRestoreKilledMidwayLeavesNothingBehindOnceAshvaultRunsAgain()
    {
        QFETCH(QString, command);
        // Covers both put-back rows, with and without --emptied. They share the Trash as target
        // and both write an info file.
        const bool putBack = command.startsWith("put-back");
        const bool inPlace = command == "restore in place";
        // Where it was is gone: a restore in place makes the folders again.
        const QString target = putBack   ? AppRunner::trashFiles()
                               : inPlace ? AppRunner::dataHome() + "/gone/deeper"
                                         : AppRunner::dataHome() + "/restored";
        addBigBackup(target + "/Big");
        // For the restore in place the folders stay absent, so that the command makes them itself
        // and the cleaning has something more to take away.
        if (!inPlace)
            QVERIFY(QDir().mkpath(target));
        QProcess restore;
        // Started without waiting for its end, unlike the ashvault() helper, because it has to be
        // killed midway. The split turns the row's name into the two arguments "put-back" and
        // "--emptied".
        restore.start(buildDirectory() + "/bin/ashvault", command == "put-back --emptied" ? command.split(' ')
                                                          : putBack ? QStringList{"put-back", "Big"}
                                                          : inPlace ? QStringList{"restore", "Big"}
                                                                    : QStringList{"restore", "Big", "--to", target});
        QVERIFY(restore.waitForStarted(10000));
        // Ends at the first partial copy or when the process is over, whichever comes first, so a
        // very fast restore does not hold the test for 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!partials(target).isEmpty() || restore.state() == QProcess::NotRunning, 30000);
        // A restore that is already over cannot be interrupted, so the row is skipped and not
        // counted as passed.
        if (restore.state() == QProcess::NotRunning)
            QSKIP("the restore ended before it could be interrupted");
        // QProcess::kill() sends SIGKILL, which a process cannot catch. Whatever is cleaned up
        // later is therefore the work of the next run.
        restore.kill();
        QVERIFY(restore.waitForFinished(10000));
        // Confirms that the killed process did leave a partial copy. Otherwise the empty folder
        // checked below would prove nothing.
        QVERIFY(!partials(target).isEmpty());

        // Any next run has to clean up, so a plain list is used, which has no business of its own
        // in the target folder. entries() also returns the partial names, as partials() reads
        // through it, so an empty result means that neither these nor a finished "Big" is there.
        QCOMPARE(ashvault({"list"}).exitCode, 0);
        QCOMPARE(entries(target), QList<QByteArray>());
        // The folders it made for the copy go with it.
        if (inPlace)
            QVERIFY(!QFileInfo::exists(AppRunner::dataHome() + "/gone"));
        // The info file written before the copy goes with it: no entry of the Trash without its item.
        if (putBack)
            QCOMPARE(entries(AppRunner::dataHome() + "/Trash/info"), QList<QByteArray>());
        // The backup folder is checked as well: no name with a leading dot may remain there.
        for (const QByteArray &name : backupEntries())
            QVERIFY2(!name.startsWith('.'), name.constData());
    }

    void theClientSaysSoWhenTheInstanceStopsWhileRestoring()
    {
        const QString target = AppRunner::dataHome() + "/restored";
        addBigBackup(target + "/Big");
        QVERIFY(QDir().mkpath(target));
        AppRunner app;
        app.start({"--headless"});
        // The restore must be carried out by the instance, so it has to answer before the client
        // starts. Otherwise the client would do the copying itself and killing the instance would
        // not disturb it.
        QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 20000);
        QProcess restore;
        restore.start(buildDirectory() + "/bin/ashvault", {"restore", "Big", "--to", target});
        QVERIFY(restore.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!partials(target).isEmpty() || restore.state() == QProcess::NotRunning, 30000);
        if (restore.state() == QProcess::NotRunning)
            QSKIP("the restore ended before it could be interrupted");
        // The instance is killed here and not the client. The client then has to notice by itself
        // that its answer will not come, say so and end with 1 within the 20 seconds allowed.
        QCOMPARE(::kill(pid_t(app.process().processId()), SIGKILL), 0);
        QVERIFY(restore.waitForFinished(20000));
        QCOMPARE(restore.exitCode(), 1);
        const QByteArray said = restore.readAllStandardError();
        QVERIFY2(said.contains("Ashvault stopped while restoring"), said.constData());
    }

    void headlessTakesTheOneInstanceLock()
    {
        AppRunner app;
        app.start({"--headless"});
        // Once it answers, the first instance holds the lock, so the starts below cannot win it by
        // being quicker.
        QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 20000);
        // A second headless start leaves saying why; a tray start hands its re-open over and leaves.
        const ProcessResult second = ashvault({"--headless"});
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains("already running"), second.err);
        // This start, without --headless, counts as a success, since its request was passed on.
        // The offscreen platform lets it run on a machine without a display.
        QCOMPARE(ashvault({"-platform", "offscreen"}).exitCode, 0);
        // Neither of the two later starts may have ended or replaced the first instance, which
        // must still end normally on SIGTERM.
        QCOMPARE(app.process().state(), QProcess::Running);
        QCOMPARE(app.terminate(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
