#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
