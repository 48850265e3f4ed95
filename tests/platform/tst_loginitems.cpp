// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The user's autostart entries: what is read back from them, and entries written that
// the desktop's own validator accepts and that start the given program.
#include "testmain.h"

#include <platform/loginitems.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QVariantMap>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Looks a job up by its label. A folder that cannot be read counts as having no jobs here, and an
// unknown label gives an empty map, which the callers test for.
QVariantMap jobNamed(const QString &label)
{
    for (const QVariant &job : LoginItems::jobs().value_or(QVariantList()))
        if (job.toMap().value("Label").toString() == label)
            return job.toMap();
    return {};
}

void validate(const QString &path)
{
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        QSKIP("desktop-file-validate is not installed");
    const ProcessResult result = runProcess("desktop-file-validate", {path});
    // Wants silence as well as exit code 0, so a mere warning about the entry fails too.
    QVERIFY2(result.exitCode == 0 && result.out.isEmpty() && result.err.isEmpty(), result.out + result.err);
}
} // namespace

// Writes autostart entries by hand or through setEnabled and reads them back with jobs(). Each
// test starts without the folder, so those that place files themselves have to create it first.
class TestLoginItems final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no entry leaks from one
    // row to the next.
    void init() { QDir(LoginItems::autostartFolder()).removeRecursively(); }

    void autostartFolderIsInTheConfigHome()
    {
        QCOMPARE(LoginItems::autostartFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart");
        QCOMPARE(LoginItems::entryPath("a.b.C"), LoginItems::autostartFolder() + "/a.b.C.desktop");
    }

    void jobsReadTheEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("onDemand");
        // A complete entry ending in a line break, so a row can append one more key to the same
        // group and vary nothing else.
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=X\nExec=/bin/true\n";
        QTest::newRow("plain") << head << true;
        QTest::newRow("hidden") << head + "Hidden=true\n" << false;
        QTest::newRow("hidden false") << head + "Hidden=false\n" << true;
        QTest::newRow("switched off") << head + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("switched on") << head + "X-GNOME-Autostart-enabled=true\n" << true;
        // The key must be trimmed before it is compared, or this entry would count as enabled.
        QTest::newRow("blanks around =") << head + "Hidden = true\n" << false;
        // Keys after the second header belong to that action. Reading them as the entry's own
        // would hide the job and turn its program into /bin/false.
        QTest::newRow("in an action, not the entry")
            << head + "[Desktop Action other]\nName=Other\nExec=/bin/false\nHidden=true\n"
            << true;
        QTest::newRow("comment") << head + "# Hidden=true\n" << true;
    }
    void jobsReadTheEntries()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, onDemand);
        QVERIFY(QDir().mkpath(LoginItems::autostartFolder()));
        QVERIFY(writeFile(LoginItems::entryPath("org.example.Job"), entry));
        // Has a group header but not the .desktop suffix, so it must not be counted; the size
        // check below expects a single job.
        QVERIFY(writeFile(LoginItems::autostartFolder() + "/not-an-entry.txt", "[Desktop Entry]\n"));
        const std::optional<QVariantList> jobs = LoginItems::jobs();
        QVERIFY(jobs);
        QCOMPARE(jobs->size(), 1);
        // The label is the file name without its suffix.
        const QVariantMap job = jobNamed("org.example.Job");
        QCOMPARE(job.value("OnDemand").toBool(), onDemand);
        QCOMPARE(job.value("Program").toString(), "/bin/true"_L1);
    }

    void noFolderMeansNoJobs()
    {
        const std::optional<QVariantList> jobs = LoginItems::jobs();
        // A missing folder is an empty list, while an unreadable one is no list at all, as the
        // next test checks. Callers can tell no jobs from not known.
        QVERIFY(jobs);
        QVERIFY(jobs->isEmpty());
    }

    void unreadableFolderMeansNothing()
    {
        if (::geteuid() == 0)
            QSKIP("root reads any folder");
        QVERIFY(QDir().mkpath(LoginItems::autostartFolder()));
        // Without read permission the folder exists but cannot be listed.
        QFile::setPermissions(LoginItems::autostartFolder(), QFile::WriteOwner);
        const std::optional<QVariantList> jobs = LoginItems::jobs();
        // Put back before the check, because a failing check returns at once and the folder must
        // be removable for the next test.
        QFile::setPermissions(LoginItems::autostartFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!jobs);
    }

    void execArgumentEscapes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/app/libexec/helper"
                               << "/opt/app/libexec/helper";
        QTest::newRow("space") << "/home/u/My Apps/helper"
                               << "\"/home/u/My Apps/helper\"";
        // Two layers of escaping apply inside the quotes. The dollar first gets a backslash, and
        // that backslash is then doubled, so the file holds two backslashes before the dollar.
        QTest::newRow("dollar") << "/a$b/helper"
                                << "\"/a\\\\$b/helper\"";
        QTest::newRow("quote") << "/a\"b/helper"
                               << "\"/a\\\\\"b/helper\"";
        // One backslash becomes two by the quoting rule and four by the string rule.
        QTest::newRow("backslash") << "/a\\b/helper"
                                   << "\"/a\\\\\\\\b/helper\"";
        // A percent sign starts a field code in Exec, so it is doubled. It needs no quotes by
        // itself.
        QTest::newRow("percent") << "/100%/helper"
                                 << "/100%%/helper";
        // A tilde is reserved and forces the quotes, but takes no backslash.
        QTest::newRow("tilde") << "/a~b/helper"
                               << "\"/a~b/helper\"";
    }
    void execArgumentEscapes()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(LoginItems::execArgument(path), exec);
    }

    // The written entry is what a desktop accepts, whatever the program's path holds.
    void writtenEntriesValidateAndComeBack_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "/opt/ashvault/libexec/ashvault/AshvaultLaunchHelper";
        // Joins blank, dollar, quotes, percent and backslash in one path, so the escapes must also
        // hold together.
        QTest::newRow("awkward") << "/home/u/My $Apps \"x\" 100%/back\\slash/helper";
    }
    void writtenEntriesValidateAndComeBack()
    {
        QFETCH(QString, program);
        QVERIFY(LoginItems::setEnabled("org.example.AppLaunchHelper", "Example App", program, true));
        // The entry must be the folder's only file, so a temporary file left over from writing
        // would fail here.
        QCOMPARE(QDir(LoginItems::autostartFolder()).entryList(QDir::Files),
                 QStringList{"org.example.AppLaunchHelper.desktop"});
        validate(LoginItems::entryPath("org.example.AppLaunchHelper"));
        const QVariantMap job = jobNamed("org.example.AppLaunchHelper");
        QVERIFY(job.value("OnDemand").toBool());
        // The program is compared in its escaped form: jobs() gives the Exec value as it stands in
        // the file.
        QCOMPARE(job.value("Program").toString(), LoginItems::execArgument(program));

        // Disabling deletes the entry instead of marking it as hidden, so both the file and the
        // job must be gone.
        QVERIFY(LoginItems::setEnabled("org.example.AppLaunchHelper", "Example App", program, false));
        QVERIFY(!QFile::exists(LoginItems::entryPath("org.example.AppLaunchHelper")));
        QVERIFY(jobNamed("org.example.AppLaunchHelper").isEmpty());
        // Removing what is not there is no failure.
        QVERIFY(LoginItems::setEnabled("org.example.AppLaunchHelper", "Example App", program, false));
    }
};

ASHVAULT_TEST_MAIN(TestLoginItems)
#include "tst_loginitems.moc"
