// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <platform/propertylist.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

// Runs the start-up stand-in from a fake install tree in a home of its own.
class StartupRun
{
public:
    // Lays out the program, its Info.plist and the private library folder, all below one temporary
    // folder. The home stays empty, without .config or .local/share, so a test can decide what
    // stands there before it calls run().
    explicit StartupRun(const QVariantMap &info)
    {
        m_bundle = m_dir.path() + "/bundle";
        m_home = m_dir.path() + "/home";
        QDir().mkpath(m_bundle + "/bin");
        QDir().mkpath(m_bundle + "/share/ashvault");
        QDir().mkpath(m_bundle + "/lib/ashvault");
        QDir().mkpath(m_home);
        QFile::copy(buildDirectory() + "/bin/lumakit_startup_child", m_bundle + "/bin/child");
        QFile plist(m_bundle + "/share/ashvault/Info.plist");
        plist.open(QIODevice::WriteOnly);
        plist.write(propertyListXMLData(info));
    }

    QString bundle() const { return m_bundle; }
    QString home() const { return m_home; }
    // run() passes this same path as XDG_DATA_HOME, so what a test places here is what the child
    // finds.
    QString dataHome() const { return m_home + "/.local/share"; }
    // The file name contains the identifier set in TestLumakit::info(); the two must change
    // together.
    QString prefsFile() const { return m_home + "/.config/test.ashvault.Startup.plist"; }

    // Waits for the child to end, so everything a test wants to be found must be in place before
    // the call. A failed check in here returns only from run(), not from the test that called it;
    // exitCode is then still -1 on a first run, and the caller's comparison fails.
    void run(const QStringList &arguments = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home);
        env.insert("XDG_CONFIG_HOME", m_home + "/.config");
        env.insert("XDG_DATA_HOME", dataHome());
        // The offscreen platform lets the child run without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(m_bundle + "/bin/child", arguments);
        QVERIFY(process.waitForFinished(30000));
        // A child ended by a signal gives -1, which no normal exit code on Linux can be, as those
        // run from 0 to 255.
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        output = QString::fromUtf8(process.readAllStandardOutput());
    }

    // Each alert is one output line that begins with "ALERT ", and the 6 characters of that mark
    // are cut off: "ALERT Startup|Startup|text" gives "Startup|Startup|text". Line breaks inside
    // an alert arrive as a written \n, so one line remains one alert.
    QStringList alerts() const
    {
        QStringList out;
        for (const QString &line : output.split('\n'))
            if (line.startsWith("ALERT "))
                out << line.mid(6);
        return out;
    }

    int exitCode = -1;
    QString output;

private:
    // Removed with its whole content when the object goes, so paths taken from a StartupRun are
    // good only while it lives.
    QTemporaryDir m_dir;
    QString m_bundle;
    QString m_home;
};

// Each test builds an install tree and a home, disturbs one thing in them and runs the child once.
// It then judges by the exit code, the lines the child printed and what is left on disk. As each
// StartupRun has a temporary folder of its own, no test depends on another.
class TestLumakit : public QObject
{
    Q_OBJECT

    static QVariantMap info(const QVariantMap &extra = {})
    {
        QVariantMap map{{"CFBundleName", "Startup"},
                        {"CFBundleIdentifier", "test.ashvault.Startup"},
                        {"CFBundleShortVersionString", "1.2"},
                        {"CFBundleVersion", "123"}};
        // An invalid value is a request to leave the key out: {"CFBundleName", QVariant()} gives
        // an Info.plist without a name. A valid one replaces the default or adds a key.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
            if (it.value().isValid())
                map.insert(it.key(), it.value());
            else
                map.remove(it.key());
        }
        return map;
    }

private Q_SLOTS:
    // An alert does not always mean a failed start: with a file or a dangling link in the way the
    // child warns and still exits with 0. Only a folder that cannot be created ends it with 1.
    void supportFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("alerted");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("folderAfter");
        QTest::newRow("present") << "folder" << false << 0 << true;
        QTest::newRow("absent, parents missing") << "none" << false << 0 << true;
        QTest::newRow("a file") << "file" << true << 0 << false;
        QTest::newRow("dangling link") << "dangling" << true << 0 << false;
        QTest::newRow("link to a folder") << "linkToFolder" << false << 0 << true; // backups kept on another disk
        QTest::newRow("cannot be created") << "parentIsFile" << true << 1 << false;
    }

    void supportFolder()
    {
        QFETCH(QString, setup);
        QFETCH(bool, alerted);
        QFETCH(int, exitCode);
        QFETCH(bool, folderAfter);

        StartupRun run(info());
        // The support folder is named after CFBundleName, which info() sets to "Startup".
        const QString supp = run.dataHome() + "/Startup";
        // Two setups need the data home to be missing: "none", so that the child has to create the
        // parents too, and "parentIsFile", which puts a file in its place.
        if (setup != "none" && setup != "parentIsFile")
            QDir().mkpath(run.dataHome());
        if (setup == "folder")
            QDir().mkpath(supp);
        if (setup == "file") {
            QFile f(supp);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The target is relative, so it is looked for beside the link, where nothing of that name
        // exists.
        if (setup == "dangling")
            QVERIFY(symlink("nowhere", QFile::encodeName(supp).constData()) == 0);
        if (setup == "linkToFolder") {
            QDir().mkpath(run.home() + "/elsewhere");
            QVERIFY(symlink(QFile::encodeName(run.home() + "/elsewhere").constData(),
                            QFile::encodeName(supp).constData()) == 0);
        }
        // The data home itself is a plain file here, so no folder can be created below it.
        if (setup == "parentIsFile") {
            QDir().mkpath(run.home() + "/.local");
            QFile f(run.dataHome());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        run.run();
        QCOMPARE(run.exitCode, exitCode);
        const QStringList alerts = run.alerts();
        QCOMPARE(alerts.size(), alerted ? 1 : 0);
        if (alerted) {
            QVERIFY2(alerts.first().contains(supp), qPrintable(alerts.first()));
            QVERIFY(alerts.first().startsWith("Startup|Startup|"));
        }
        if (setup == "parentIsFile")
            QVERIFY(alerts.first().contains("can not be created at the path"));
        // isDir() follows links, so a link to a folder counts as a folder and a dangling one does
        // not.
        QCOMPARE(QFileInfo(supp).isDir(), folderAfter);
        // STARTED must be there exactly when the exit code is 0, so a child that gave an alert but
        // went on is seen to have really started.
        QCOMPARE(run.output.contains("STARTED"), exitCode == 0);
    }

    // Without CFBundleName the name of the program file takes its place, which is "child" in this
    // tree.
    void identityWithoutName()
    {
        StartupRun run(info({{"CFBundleName", QVariant()}}));
        run.run();
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.alerts().isEmpty());
        // The line feed closes the match, so a longer path would not pass.
        QVERIFY(run.output.contains("SUPPURL " + run.dataHome() + "/child\n"));
        // The path is worked out, but a folder for the fallback name is not created, unlike the
        // one for a proper name.
        QVERIFY(!QFileInfo::exists(run.dataHome() + "/child"));
    }

    void buildNumber_data()
    {
        // The column is a QVariant and not a string, so that the "missing" row can hold an invalid
        // value, which info() turns into an absent key.
        QTest::addColumn<QVariant>("build");
        QTest::addColumn<int>("expected");
        QTest::newRow("123") << QVariant("123") << 123;
        // Leading digits count and the rest is dropped. Text that does not begin with a digit
        // gives 0, as does a missing key.
        QTest::newRow("12b") << QVariant("12b") << 12;
        QTest::newRow("missing") << QVariant() << 0;
        QTest::newRow("b12") << QVariant("b12") << 0;
    }

    void buildNumber()
    {
        QFETCH(QVariant, build);
        QFETCH(int, expected);
        StartupRun run(info({{"CFBundleVersion", build}}));
        run.run();
        // The line feed matters: without it, "BUILD 12" would also be found in "BUILD 123".
        QVERIFY(run.output.contains(QString("BUILD %1\n").arg(expected)));
    }

    // The form of the entry decides: a library name that links to a versioned file is accepted,
    // the same name as a plain file is not. Having no library folder at all is no damage.
    void damagedInstall_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no private libraries folder") << "missing" << 0;
        QTest::newRow("libraries linked to versioned files") << "linked" << 0;
        QTest::newRow("library entry is a plain file") << "plain" << 1;
        QTest::newRow("framework folder entry is a plain file") << "framework" << 1;
    }

    void damagedInstall()
    {
        QFETCH(QString, layout);
        QFETCH(int, exitCode);
        StartupRun run(info());
        const QString libs = run.bundle() + "/lib/ashvault";
        // Stays empty for the layouts that must start, and the checks at the end choose their
        // branch by it.
        QString offending;
        if (layout == "missing")
            QDir(libs).removeRecursively();
        // Both layouts begin with the real versioned file. "linked" adds the short name as a link
        // to it, while "plain" adds it as a full copy, and that copy is the path the alert must
        // name.
        if (layout == "linked" || layout == "plain") {
            QFile f(libs + "/libfoo.so.1.0.0");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            if (layout == "linked")
                QVERIFY(symlink("libfoo.so.1.0.0", QFile::encodeName(libs + "/libfoo.so").constData()) == 0);
            else
                QVERIFY(QFile::copy(libs + "/libfoo.so.1.0.0", offending = libs + "/libfoo.so"));
        }
        // A framework folder is held to the same rule: the entry named like the folder may not be
        // a plain file.
        if (layout == "framework") {
            QDir().mkpath(libs + "/Foo.framework");
            QFile f(offending = libs + "/Foo.framework/Foo");
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        run.run();
        QCOMPARE(run.exitCode, exitCode);
        if (!offending.isEmpty()) {
            QCOMPARE(run.alerts().size(), 1);
            QVERIFY(run.alerts().first().contains("This application is damaged."));
            // The path must close the message, so nothing may follow it.
            QVERIFY(run.alerts().first().endsWith("Offending Path: " + offending));
        } else {
            QVERIFY(run.alerts().isEmpty());
        }
    }

    void uncaughtExceptionIsRecorded()
    {
        StartupRun run(info());
        QVariantList earlier;
        // Ten entries fill the list to its limit, so the child's new entry has to push out the
        // oldest.
        for (int i = 0; i < 10; ++i)
            earlier << QString("earlier %1").arg(i);
        // StartupRun does not create .config, and opening a file for writing does not create
        // folders.
        QDir().mkpath(run.home() + "/.config");
        QFile prefs(run.prefsFile());
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(propertyListXMLData(QVariantMap{{"lumakit_exception_info", earlier}}));
        // Closing writes out what is still buffered before the child reads the file, and it lets
        // the same object be opened again for reading below.
        prefs.close();

        run.run({"throw"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.alerts().size(), 1);
        // The fatal problem report: its title leads the message, offering the mail to support.
        QVERIFY2(
            run.alerts().first().startsWith("Startup|Fatal Error|std::runtime_error\\n\\n You can contact our support"),
            qPrintable(run.alerts().first()));

        QVERIFY(prefs.open(QIODevice::ReadOnly));
        // If the file cannot be parsed, this chain ends in an empty list, and the size check below
        // fails in an orderly way.
        const QVariantList entries =
            propertyListFromData(prefs.readAll()).value_or(QVariant()).toMap().value("lumakit_exception_info").toList();
        QCOMPARE(entries.size(), 10);
        // Still ten entries: "earlier 0" is gone, "earlier 1" now leads and the new one is last.
        QCOMPARE(entries.first().toString(), QString("earlier 1"));
        const QString last = entries.last().toString();
        // The date itself changes from run to run, so only the label before it and the exception
        // text after it are compared.
        QVERIFY2(last.startsWith("Date: ") &&
                     last.contains(" Exception: std::runtime_error: broken on purpose broken on purpose (null) ("),
                 qPrintable(last));
    }
};

ASHVAULT_TEST_MAIN(TestLumakit)
#include "tst_lumakit.moc"
