#pragma once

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

// The build tree's folder (holds bin/, share/ and lib/).
QString buildDirectory();
