// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the desktop sees of the application: the launcher, its icon in the theme, the
// software centre's description, the manual page, and the informational options, which
// answer without a display.
#include "apprunner.h"
#include "testmain.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
// The launcher, the metainfo file and the icons are all looked up under this one id, so a file
// renamed alone makes a test here fail.
const QString kAppId = QStringLiteral("io.ashvault.Ashvault");

QString share() { return buildDirectory() + "/share"; }
QString program() { return buildDirectory() + "/bin/ashvault"; }

// The program started with nothing to show itself on: no display of any kind.
QProcessEnvironment displayless()
{
    // Everything else in the environment stays, the XDG folders included, so the program runs
    // against the same folders the test looks at. QT_QPA_PLATFORM goes too: a value such as
    // "offscreen", inherited from the test run, would let Qt start without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// The "[Desktop Entry]" group of a launcher, key → value.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty hash, as does one without the group, so a caller
    // has to check for emptiness first.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> entry;
    bool inGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each header line switches the group on or off. Without that, a later group's keys would
        // replace the main ones, since insert() overwrites. The split is at the first "=": "Exec=a
        // --x=1" becomes key "Exec" and value "a --x=1".
        if (line.startsWith('['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains('='))
            entry.insert(line.section('=', 0, 0).trimmed(), line.section('=', 1).trimmed());
    }
    return entry;
}

// A missing file, data that does not parse and an unknown key all come back as an empty string;
// nothing here reports which it was.
QString infoString(const QString &key)
{
    QFile file(share() + "/ashvault/Info.plist");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return propertyListFromData(file.readAll()).value_or(QVariant()).toMap().value(key).toString();
}
} // namespace

// Checks the files and the program of the build tree, without installing them. The launcher and
// the software centre's description are compared with the information dictionary, so that name and
// version agree everywhere, and their outside validators run last, so that a missing tool skips
// that part after the test's own checks are done. The other tests run the program through
// displayless() and look at its exit status and its two output streams.
class TestDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theLauncherNamesTheApplicationItsIconAndWindowClass()
    {
        const QString path = share() + "/applications/" + kAppId + ".desktop";
        const QHash<QString, QString> entry = desktopEntry(path);
        QVERIFY2(!entry.isEmpty(), qPrintable(path));
        // Just the first word is compared, so arguments or field codes after the command are free
        // to change.
        QCOMPARE(entry.value("Exec").section(' ', 0, 0), QStringLiteral("ashvault"));
        // The window class is the application's name, which the information dictionary gives.
        QCOMPARE(entry.value("StartupWMClass"), infoString("CFBundleName"));
        QVERIFY(!entry.value("Keywords").isEmpty());
        QVERIFY(entry.value("Categories").split(';').contains("Utility"));
        // The icon is found in the hicolor theme by its name, scalable and at every usual size.
        const QString icon = entry.value("Icon");
        QCOMPARE(icon, kAppId);
        // The size of a missing file is 0, so this one check covers both a missing and an empty
        // icon.
        QVERIFY(QFileInfo(share() + "/icons/hicolor/scalable/apps/" + icon + ".svg").size() > 0);
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // Both "%2" places take the side: 16 gives "hicolor/16x16/apps/". An image that cannot
            // be loaded has size 0x0, so it fails the comparison below just as a wrongly scaled
            // one does.
            const QString png = QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png").arg(share()).arg(side).arg(icon);
            QCOMPARE(QImage(png).size(), QSize(side, side));
        }

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
        const ProcessResult result = runProcess(validator, {path});
        // The validator can print warnings and still exit with 0, so its output has to be empty as
        // well.
        QVERIFY2(result.exitCode == 0 && result.out.trimmed().isEmpty(), result.out + result.err);
    }

    void theSoftwareCentreDescriptionIsValid()
    {
        const QString path = share() + "/metainfo/" + kAppId + ".metainfo.xml";
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray xml = file.readAll();
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + kAppId.toUtf8() + ".desktop</launchable>"));
        // The tag is left open because further attributes may follow the version. A new version in
        // the information dictionary therefore needs its release entry here too.
        QVERIFY(xml.contains("<release version=\"" + infoString("CFBundleShortVersionString").toUtf8() + "\""));
        // The licence the tree carries (LICENSES/), and an age rating software centres can show.
        QVERIFY(xml.contains("<project_license>GPL-3.0-or-later</project_license>"));
        QVERIFY(xml.contains("<content_rating type=\"oars-1.1\""));

        const QString validator = QStandardPaths::findExecutable("appstreamcli");
        if (validator.isEmpty())
            QSKIP("appstreamcli is not installed (Debian package appstream)");
        // "--no-net" keeps the result independent of a network connection, and "--no-color" keeps
        // escape codes out of the failure message.
        const ProcessResult result = runProcess(validator, {"validate", "--no-net", "--no-color", path});
        QVERIFY2(result.exitCode == 0, result.out + result.err);
    }

    void theManualPageRendersAndCoversEveryOption()
    {
        const QString path = share() + "/man/man1/ashvault.1";
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        const QString man = QStandardPaths::findExecutable("man");
        if (man.isEmpty())
            QSKIP("man is not installed (Debian package man-db)");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A fixed width makes the line breaks the same whatever terminal the test runs in.
        environment.insert("MANWIDTH", "80");
        environment.insert("MAN_KEEP_FORMATTING", "");
        const ProcessResult page = runProcess(man, {"--warnings", "-l", "-P", "cat", path}, environment);
        QVERIFY2(page.exitCode == 0, page.err);
        // Formatter warnings, which "--warnings" turns on, go to the error stream and need not
        // change the exit code, so the stream itself is checked.
        QVERIFY2(page.err.trimmed().isEmpty(), page.err);
        // Plain text: the overstrikes of bold and underlined words taken out.
        const QString text = QString::fromUtf8(page.out).remove(QRegularExpression(QStringLiteral(".\\x08")));
        // With MultilineOption "^" and "$" match at each line, so a section counts when its
        // heading fills a whole line, not when the word turns up in a sentence.
        for (const char *section : {"NAME", "SYNOPSIS", "OPTIONS", "FILES", "ENVIRONMENT"})
            QVERIFY2(text.contains(
                         QRegularExpression(QStringLiteral("^%1$").arg(section), QRegularExpression::MultilineOption)),
                     section);
        for (const char *place : {"XDG_DATA_HOME/Ashvault/", "XDG_CONFIG_HOME/io.ashvault.Ashvault.plist",
                                  "XDG_DATA_HOME", "XDG_CONFIG_HOME", "journalctl"})
            QVERIFY2(text.contains(place), place);

        // Every option the program itself lists is in the manual.
        const ProcessResult help = runProcess(program(), {"--help"}, displayless());
        QCOMPARE(help.exitCode, 0);
        // One or two dashes, then lower-case letters and dashes. The lookbehind refuses a start
        // inside a word or after another dash: "well-known" gives no match, and "--help" gives one
        // match, not a second one for "-help".
        const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
        int listed = 0;
        for (auto it = option.globalMatch(QString::fromUtf8(help.out)); it.hasNext(); ++listed) {
            const QString name = it.next().captured();
            QVERIFY2(text.contains(name), qPrintable(name));
        }
        // Guards against an empty pass: if the pattern found nothing in the help text, the loop
        // above would have checked nothing and still succeeded.
        QVERIFY(listed >= 2);
    }

    void theApplicationWithoutADisplaySaysWhatToRunInstead_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display at all") << QString();
        // A display named but not there: Qt's own answer would be an abort and a core dump.
        QTest::newRow("a display that does not answer") << QStringLiteral(":7741");
    }

    void theApplicationWithoutADisplaySaysWhatToRunInstead()
    {
        QFETCH(QString, display);
        QProcessEnvironment environment = displayless();
        // The row with the empty string leaves DISPLAY unset; the other names a display.
        if (!display.isEmpty()) {
            // An X server for display ":7741" listens on the socket "X7741" in this folder, so
            // mid(1) drops the colon. Where the socket exists the display might answer, and the
            // case would not be the one meant.
            if (QFileInfo::exists("/tmp/.X11-unix/X" + display.mid(1)))
                QSKIP("that display exists here");
            environment.insert("DISPLAY", display);
        }
        const ProcessResult result = runProcess(program(), {}, environment);
        QVERIFY2(!result.crashed, result.err);
        QCOMPARE(result.exitCode, 1);
        // The hint belongs on the error stream alone, so that a caller reading standard output
        // gets nothing to misread.
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(QString::fromUtf8(result.err),
                 QStringLiteral("ashvault: no display: use `ashvault --headless` or the command line (ashvault "
                                "--help)\n"));
    }

    void informationalOptionsAnswerWithoutADisplay_data()
    {
        // "out" and "err" hold regular expressions, not literal text. Those without "^" may match
        // anywhere in the stream.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // escape() makes the dots in the version match just dots, and the doubled backslashes make
        // the parentheses around the build number literal.
        const QString version = "^Ashvault " + QRegularExpression::escape(infoString("CFBundleShortVersionString")) +
                                " \\(" + infoString("CFBundleVersion") + "\\)\\n$";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "^Usage: ashvault .*--version"
                                << "^$";
        QTest::newRow("-h, before anything else") << QStringList{"-h", "--bogus"} << 0 << "^Usage: ashvault"
                                                  << "^$";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "^$";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << "^$";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "^$"
                                        << "unknown option '--bogus'.*ashvault --help";
        // "-style" takes a value, so "fusion" has to be consumed with it; otherwise "fusion" and
        // not "-x" would be reported.
        QTest::newRow("unknown after a known one") << QStringList{"-style", "fusion", "-x"} << 2 << "^$"
                                                   << "unknown option '-x'";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "^$"
                                         << "unknown command 'frobnicate'";
        QTest::newRow("a toolkit option without its value") << QStringList{"-platform"} << 2 << "^$"
                                                            << "'-platform' needs a value";
    }

    void informationalOptionsAnswerWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const ProcessResult result = runProcess(program(), arguments, displayless());
        QVERIFY2(!result.crashed, result.err);
        QCOMPARE(result.exitCode, status);
        // Lets "." cross line ends. "^Usage: ashvault .*--version" needs it, as the two parts may
        // stand on different lines of the help.
        const QRegularExpression::PatternOption dotAll = QRegularExpression::DotMatchesEverythingOption;
        QVERIFY2(QRegularExpression(out, dotAll).match(QString::fromUtf8(result.out)).hasMatch(), result.out);
        QVERIFY2(QRegularExpression(err, dotAll).match(QString::fromUtf8(result.err)).hasMatch(), result.err);
        // Nothing was started: no settings written, no instance lock or socket made.
        QVERIFY(!QFileInfo::exists(AppRunner::prefsFile()));
        // A folder that does not exist lists as empty too, so the check holds whether or not the
        // configuration folder was made beforehand.
        QCOMPARE(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }
};

ASHVAULT_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
