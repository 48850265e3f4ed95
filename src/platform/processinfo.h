#pragma once

#include <QString>
#include <QStringList>

// Facts about this process and its host that never change while it runs.
class ProcessInfo final
{
public:
    static ProcessInfo *processInfo();

    QStringList arguments() const;
    qint64 processIdentifier() const;
    QString hostName() const;
    QString operatingSystemVersionString() const;
};

// Stand-ins for the desktop's shared file and font managers; they hold no state.
class FileManager final
{
public:
    static FileManager *defaultManager();
};

class FontManager final
{
public:
    static FontManager *sharedFontManager();
    QStringList availableFontFamilies() const;
};
