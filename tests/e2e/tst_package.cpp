// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Debian package of the install tree: what it holds, that lintian finds no fault the
// README does not explain, that its dependencies resolve on this system's package lists
// (without downloading anything), and that, installed by dpkg, the program runs from
// /usr alone: it backs up an item and lists it.
#include "apprunner.h"
#include "testmain.h"
#include "trashing.h"

#include <ashvault/engine/keys.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {
// /usr, /var and /etc as this test alone sees them: overlays whose changes go to a tmpfs
// of its own, so that dpkg installs the package as on a machine of its own while the
// host's system and package database stay as they are.
class PrivateSystem final
{
public:
    explicit PrivateSystem(const QString &folder)
    {
        // The overlays are taken only in a namespace whose mounts stay private: anywhere
        // else they would cover the host's /usr.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_skipReason =
                QStringLiteral("no mount namespace of its own here: ") + QString::fromLocal8Bit(strerror(errno));
            return;
        }
        QDir().mkpath(folder);
        if (!mount("tmpfs", folder, "tmpfs", "mode=0755"))
            return;
        for (const char *name : {"/usr", "/var", "/etc"}) {
            const QString top = QString::fromLatin1(name);
            const QString upper = folder + top + "/upper", work = folder + top + "/work";
            QDir().mkpath(upper);
            QDir().mkpath(work);
            if (!mount("overlay", top, "overlay", "lowerdir=" + top + ",upperdir=" + upper + ",workdir=" + work))
                return;
        }
        m_ready = true;
    }
    ~PrivateSystem()
    {
        for (const QString &target : std::as_const(m_mounted))
            ::umount2(QFile::encodeName(target).constData(), MNT_DETACH);
    }
    PrivateSystem(const PrivateSystem &) = delete;
    PrivateSystem &operator=(const PrivateSystem &) = delete;

    // All of /usr, /var and /etc are covered (else nothing may be installed).
    bool isReady() const { return m_ready; }
    QString skipReason() const { return m_skipReason; }

private:
    bool mount(const char *source, const QString &target, const char *type, const QString &options)
    {
        if (::mount(source, QFile::encodeName(target).constData(), type, 0, options.toUtf8().constData()) != 0) {
            m_skipReason = QStringLiteral("cannot mount %1 on %2 here: %3")
                               .arg(QString::fromLatin1(type), target, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        m_mounted.prepend(target);
        return true;
    }

    QStringList m_mounted;
    QString m_skipReason;
    bool m_ready = false;
};

const QString kInstalledProgram = QStringLiteral("/usr/bin/ashvault");

// The installed program's surroundings: no library path of the build's or the caller's.
QProcessEnvironment installedEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    return environment;
}

ProcessResult installed(const QStringList &arguments)
{
    return runProcess(kInstalledProgram, arguments, installedEnvironment());
}

bool installedInstanceAnswers()
{
    const ProcessResult status = installed({"status"});
    return status.exitCode == 0 && status.out.contains("Ashvault is running");
}
} // namespace

class TestPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
        QVERIFY(m_folder.isValid());
        const ProcessResult built = runProcess(
            "cpack", {"--config", buildDirectory() + "/CPackConfig.cmake", "-G", "DEB", "-B", m_folder.path()}, {},
            240000);
        QVERIFY2(built.exitCode == 0, built.out + built.err);
        const QStringList packages = QDir(m_folder.path()).entryList({"ashvault_*.deb"}, QDir::Files);
        QCOMPARE(packages.size(), 1);
        m_package = m_folder.filePath(packages.first());
    }

    void itInstallsTheProgramAndItsDesktopFilesUnderUsrAndNoTests()
    {
        const QStringList paths = packagedPaths();
        QVERIFY(!paths.isEmpty());
        for (const QString &path : std::as_const(paths))
            QVERIFY2(path.startsWith("./usr/"), qPrintable(path));
        for (const char *expected :
             {"./usr/bin/ashvault", "./usr/share/ashvault/Info.plist",
              "./usr/share/applications/io.ashvault.Ashvault.desktop",
              "./usr/share/metainfo/io.ashvault.Ashvault.metainfo.xml", "./usr/share/man/man1/ashvault.1.gz",
              "./usr/share/doc/ashvault/copyright", "./usr/share/doc/ashvault/changelog.gz",
              "./usr/libexec/ashvault/AshvaultLaunchHelper",
              "./usr/share/icons/hicolor/scalable/apps/io.ashvault.Ashvault.svg",
              "./usr/share/icons/hicolor/48x48/apps/io.ashvault.Ashvault.png",
              "./usr/lib/ashvault/libashvault_application.so", "./usr/lib/ashvault/libashvault_application.so.0.1.0",
              "./usr/lib/ashvault/libashvault_lumakit_webview.so.0", "./usr/share/ashvault/help/index.html",
              "./usr/lib/systemd/user/ashvault.service"})
            QVERIFY2(paths.contains(expected), expected);
        // The one program; no test, gallery, helper child or benchmark of the build folder.
        QStringList built;
        for (QDirIterator it(buildDirectory() + "/bin", QDir::Files); it.hasNext();)
            built << it.next().section('/', -1);
        QVERIFY(built.size() > 1);
        for (const QString &path : std::as_const(paths)) {
            const QString name = path.section('/', -1);
            if (name == QLatin1String("ashvault"))
                continue;
            QVERIFY2(!built.contains(name), qPrintable(path));
            QVERIFY2(!name.contains("tst_") && !name.contains("bench"), qPrintable(path));
        }
        const ProcessResult depends = runProcess("dpkg-deb", {"-f", m_package, "Depends"});
        for (const char *library : {"libqt6core6", "libqt6widgets6", "libqt6dbus6", "libqt6svg6"})
            QVERIFY2(depends.out.contains(library), depends.out);
        // The help falls back to text pages without the web engine: recommended only.
        QVERIFY2(!depends.out.contains("webengine"), depends.out);
        const ProcessResult recommends = runProcess("dpkg-deb", {"-f", m_package, "Recommends"});
        QVERIFY2(recommends.out.contains("libqt6webenginewidgets6"), recommends.out);
    }

    // The same install rules under any prefix: the same files, and a program that runs there.
    void cmakeInstallLaysOutWhatThePackageHoldsUnderAnyPrefix()
    {
        const QString prefix = m_folder.filePath("local");
        const ProcessResult install =
            runProcess("cmake", {"--install", buildDirectory(), "--prefix", prefix}, {}, 120000);
        QVERIFY2(install.exitCode == 0, install.out + install.err);
        QStringList installed;
        for (QDirIterator it(prefix, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            installed << "./usr" + it.next().mid(prefix.size());
        QStringList packaged = packagedPaths();
        packaged.removeIf([](const QString &path) { return path.endsWith('/'); });
        installed.sort();
        packaged.sort();
        QCOMPARE(installed, packaged);
        const ProcessResult status = runProcess(prefix + "/bin/ashvault", {"status"}, installedEnvironment());
        QVERIFY2(status.exitCode == 0 && status.out.contains("Backup folder: "), status.out + status.err);
    }

    void lintianFindsNoErrorAndTheReadmeExplainsEachWarning()
    {
        const QString lintian = QStandardPaths::findExecutable("lintian");
        if (lintian.isEmpty())
            QSKIP("lintian is not installed (Debian package lintian)");
        const ProcessResult checked = runProcess(lintian, {"--tag-display-limit", "0", m_package}, {}, 240000);
        QStringList errors, warnings;
        for (const QByteArray &line : checked.out.split('\n')) {
            if (line.startsWith("E: "))
                errors << QString::fromUtf8(line);
            else if (line.startsWith("W: "))
                warnings << QString::fromUtf8(line).section(' ', 2, 2);
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY2(checked.exitCode == 0, checked.out + checked.err);

        QFile readme(QStringLiteral(ASHVAULT_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        const qsizetype start = text.indexOf("\n## Packaging");
        QVERIFY2(start >= 0, "the README has no packaging section");
        const QString packaging = text.mid(start, text.indexOf("\n## ", start + 1) - start);
        for (const QString &tag : std::as_const(warnings))
            QVERIFY2(packaging.contains('`' + tag + '`'), qPrintable(tag + " is not explained in the README"));
    }

    void itsDependenciesResolve()
    {
        if (QDir(QStringLiteral("/var/lib/apt/lists")).entryList({"*_Packages*"}, QDir::Files).isEmpty())
            QSKIP("apt has no package lists here (apt-get update has not run): dependencies not checked");
        const ProcessResult simulated = runProcess("apt-get", {"install", "--simulate", "--no-download", m_package});
        QVERIFY2(simulated.exitCode == 0, simulated.out + simulated.err);
        QVERIFY2(simulated.out.contains("Inst ashvault "), simulated.out);
    }

    // Last: from here on this test sees its own /usr, with the package installed.
    void installedByDpkgItBacksUpAnItemAndListsItFromUsrAlone()
    {
        PrivateSystem system(m_folder.filePath("system"));
        if (!system.isReady())
            QSKIP(qPrintable(system.skipReason()));
        QProcessEnvironment noninteractive = QProcessEnvironment::systemEnvironment();
        noninteractive.insert("DEBIAN_FRONTEND", "noninteractive");
        const ProcessResult install = runProcess("dpkg", {"-i", m_package}, noninteractive, 240000);
        QVERIFY2(install.exitCode == 0, install.out + install.err);

        // Every program and library finds what it links in the system's own folders.
        const ProcessResult files = runProcess("dpkg", {"-L", "ashvault"});
        QCOMPARE(files.exitCode, 0);
        int elfFiles = 0;
        for (const QByteArray &line : files.out.split('\n')) {
            const QString path = QString::fromUtf8(line);
            if (path.isEmpty())
                continue;
            QFile file(path);
            if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly) ||
                file.read(4) != "\x7f"
                                "ELF")
                continue;
            ++elfFiles;
            const ProcessResult linked = runProcess("ldd", {path}, installedEnvironment());
            QVERIFY2(linked.exitCode == 0 && !linked.out.contains("not found"), qPrintable(path + '\n' + linked.out));
        }
        QVERIFY(elfFiles >= 3);
        // man finds the compressed page by name.
        if (!QStandardPaths::findExecutable("man").isEmpty())
            QCOMPARE(runProcess("man", {"-w", "ashvault"}).out.trimmed(),
                     QByteArray("/usr/share/man/man1/ashvault.1.gz"));

        trashing::resetHome();
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        {
            AppRunner headless;
            headless.process().setProcessEnvironment(installedEnvironment());
            headless.start({"--headless"}, kInstalledProgram);
            QTRY_VERIFY_WITH_TIMEOUT(installedInstanceAnswers(), 20000);
            const QByteArray item = trashing::staging() + "/notes.txt";
            trashing::makeFile(item, "kept");
            trashing::trashItem(item, "2026-01-02T03:04:05");
            QTRY_VERIFY_WITH_TIMEOUT(trashing::backupsComplete() && trashing::backupEntries().size() == 1, 20000);
            const ProcessResult list = installed({"list"});
            QCOMPARE(list.exitCode, 0);
            QVERIFY2(list.out.contains("2026-01-02 03:04:05") && list.out.contains(item), list.out);
            QCOMPARE(headless.terminate(), 0);
        }

        // The tray application: its library loaded from /usr/lib/ashvault, nothing from the build.
        AppRunner app;
        app.process().setProcessEnvironment(installedEnvironment());
        app.start({}, kInstalledProgram);
        QTRY_VERIFY_WITH_TIMEOUT(installedInstanceAnswers(), 20000);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.process().processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("/usr/lib/ashvault/libashvault_application.so.0"));
        QVERIFY(!mapped.contains(QFile::encodeName(buildDirectory())));
        QCOMPARE(installed({"list"}).out.count('\n'), 1);
        QCOMPARE(app.terminate(), 0);
    }

private:
    // What the package holds, as dpkg-deb lists it ("./usr/…", folders ending in "/").
    QStringList packagedPaths() const
    {
        const ProcessResult listing = runProcess("dpkg-deb", {"-c", m_package});
        QStringList paths;
        for (const QByteArray &line : listing.out.split('\n'))
            if (!line.trimmed().isEmpty())
                // A link is listed as "PATH -> TARGET".
                paths << QString::fromUtf8(line).section(QStringLiteral(" -> "), 0, 0).section(' ', -1);
        return paths;
    }

    // Deletes the folder and the package in it when the test object is destroyed.
    QTemporaryDir m_folder;
    QString m_package;
};

ASHVAULT_TEST_MAIN(TestPackage)
#include "tst_package.moc"
