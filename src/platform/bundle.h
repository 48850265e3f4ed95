// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The application's install tree, the counterpart of an application bundle:
//   bin/NAME                the executable
//   share/NAME/             resources and Info.plist, the information dictionary
//   lib/NAME/               private shared libraries
//   libexec/NAME/           helper programs
// The build folder has the same layout, so the application runs from it unchanged.
class Bundle final
{
public:
    // rootPath: the folder holding bin/, share/, lib/.
    explicit Bundle(QString rootPath);

    // The tree of the running executable: the parent of the executable's folder.
    static const Bundle &mainBundle();

    // The executable's name, which also names its folders in the tree and its
    // private files elsewhere (set by the build).
    static QString name();

    QString bundlePath() const { return m_root; }
    QString executablePath() const;
    QString resourcePath() const;
    QString privateFrameworksPath() const;
    QString auxiliaryExecutablesPath() const;
    QString bundleIdentifier() const;

    QVariantMap infoDictionary() const; // read once per process and bundle folder
    QVariant objectForInfoDictionaryKey(const QString &key) const;

private:
    QString m_root;
};
