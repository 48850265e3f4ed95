// The Debian package of the install tree: what it holds, and that its dependencies
// resolve on this system's package lists (without downloading or installing anything).
#include "apprunner.h"
#include "testmain.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>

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
        const ProcessResult listing = runProcess("dpkg-deb", {"-c", m_package});
        QCOMPARE(listing.exitCode, 0);
        QStringList paths;
        for (const QByteArray &line : listing.out.split('\n'))
            if (!line.trimmed().isEmpty())
                // A link is listed as "PATH -> TARGET".
                paths << QString::fromUtf8(line).section(QStringLiteral(" -> "), 0, 0).section(' ', -1);
        for (const QString &path : std::as_const(paths))
            QVERIFY2(path.startsWith("./usr/"), qPrintable(path));
        for (const char *expected :
             {"./usr/bin/ashvault", "./usr/share/ashvault/Info.plist",
              "./usr/share/applications/io.ashvault.Ashvault.desktop",
              "./usr/share/metainfo/io.ashvault.Ashvault.metainfo.xml", "./usr/share/man/man1/ashvault.1",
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

    void itsDependenciesResolve()
    {
        if (QDir(QStringLiteral("/var/lib/apt/lists")).entryList({"*_Packages*"}, QDir::Files).isEmpty())
            QSKIP("apt has no package lists here (apt-get update has not run): dependencies not checked");
        const ProcessResult simulated = runProcess("apt-get", {"install", "--simulate", "--no-download", m_package});
        QVERIFY2(simulated.exitCode == 0, simulated.out + simulated.err);
        QVERIFY2(simulated.out.contains("Inst ashvault "), simulated.out);
    }

private:
    QTemporaryDir m_folder;
    QString m_package;
};

ASHVAULT_TEST_MAIN(TestPackage)
#include "tst_package.moc"
