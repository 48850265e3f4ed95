// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TemporaryHome::TemporaryHome()
{
    // Under the build folder when the test runner says so: a temporary folder may be a
    // RAM file system, on which the application rightly refuses to keep backups.
    const QString base = qEnvironmentVariable("ASHVAULT_TEST_TMPDIR", QDir::tempPath());
    QDir().mkpath(base);
    QByteArray tmpl = QFile::encodeName(base) + "/ashvault-test-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        std::abort();
    m_path = QString::fromLocal8Bit(tmpl);
    auto set = [&](const char *name, const QString &sub) {
        const QString dir = sub.isEmpty() ? m_path : m_path + "/" + sub;
        QDir().mkpath(dir);
        setenv(name, dir.toLocal8Bit().constData(), 1);
    };
    set("HOME", {});
    set("XDG_CONFIG_HOME", ".config");
    set("XDG_DATA_HOME", ".local/share");
    set("XDG_STATE_HOME", ".local/state");
    set("XDG_CACHE_HOME", ".cache");
    set("XDG_RUNTIME_DIR", "runtime");
    QFile::setPermissions(m_path + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The texts the tests compare are English whatever the developer's language, in this
    // process and in the programs it starts; a test of another language sets its own.
    setenv("LANGUAGE", "en", 1);
}

TemporaryHome::~TemporaryHome()
{
    // removeRecursively removes links without following them.
    QDir(m_path).removeRecursively();
}

bool writeFile(const QByteArray &path, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // The exact mode, whatever the umask, but no change of mode (and no event for it) when
    // the file has it already.
    struct stat st;
    ok = fstat(fd, &st) == 0 && ok;
    // The mask drops the file type bits. With umask 022, mode 0666 creates 0644, so fchmod runs;
    // 0644 needs no change.
    if (ok && (st.st_mode & 07777) != mode)
        ok = fchmod(fd, mode) == 0;
    // close stands first so that the descriptor is released even when ok is already false.
    return ::close(fd) == 0 && ok;
}

bool writeSparseFile(const QByteArray &path, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Growing the emptied file without writing leaves the hole.
    const bool ok = ftruncate(fd, size) == 0;
    return ::close(fd) == 0 && ok;
}

QString buildDirectory()
{
    return qEnvironmentVariable("ASHVAULT_BUILD_DIR", QCoreApplication::applicationDirPath() + "/..");
}

ProcessResult runProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                         int timeoutMs)
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

int inotifyWatchCount()
{
    int watches = 0;
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fdinfo")).entryList(QDir::Files);
    for (const QString &descriptor : descriptors) {
        QFile info(QStringLiteral("/proc/self/fdinfo/") + descriptor);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            watches += line.startsWith("inotify wd:") ? 1 : 0;
    }
    return watches;
}
