#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The application's install tree, the counterpart of an application bundle:
//   bin/ashvault            the executable
//   share/ashvault/         resources and Info.plist, the information dictionary
//   lib/ashvault/           private shared libraries
//   libexec/ashvault/       helper programs
// The build folder has the same layout, so the application runs from it unchanged.
class Bundle final
{
public:
    // rootPath: the folder holding bin/, share/, lib/.
    explicit Bundle(QString rootPath);

    // The tree of the running executable: the parent of the executable's folder.
    static const Bundle &mainBundle();

    QString bundlePath() const { return m_root; }
    QString executablePath() const;
    QString resourcePath() const;
    QString privateFrameworksPath() const;
    QString auxiliaryExecutablesPath() const;
    QString bundleIdentifier() const;

    QVariantMap infoDictionary() const;   // read afresh on every call
    QVariant objectForInfoDictionaryKey(const QString &key) const;

private:
    QString m_root;
};
