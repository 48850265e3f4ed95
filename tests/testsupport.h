// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Creates a fresh temporary home and points HOME and the XDG folders into it.
// Must be constructed before the QApplication; removes the folder on destruction.
class TemporaryHome final
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    QString path() const { return m_path; }

private:
    QString m_path;
};

// Writes a whole file: created with `mode` or emptied, then `content`. The path is
// bytes, as names need not be UTF-8. False on any failure.
[[nodiscard]] bool writeFile(const QByteArray &path, const QByteArray &content = {}, mode_t mode = 0644);
[[nodiscard]] inline bool writeFile(const QString &path, const QByteArray &content = {}, mode_t mode = 0644)
{
    return writeFile(QFile::encodeName(path), content, mode);
}
// A file of `size` bytes that are all a hole: large items that cost no space.
[[nodiscard]] bool writeSparseFile(const QByteArray &path, qint64 size);

// Runs a program and waits for it to finish (bounded); returns its exit code or -1.
struct ProcessResult
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};
// environment empty: this process's own.
ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment = {}, int timeoutMs = 60000);

// The build tree's folder (holds bin/, share/ and lib/).
QString buildDirectory();

// The inotify watches this process holds, over all its inotify instances (the kernel
// lists each watch in the instance's fdinfo).
int inotifyWatchCount();
