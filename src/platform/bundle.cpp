// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bundle.h"

#include "propertylist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

Bundle::Bundle(QString rootPath) : m_root(QDir::cleanPath(std::move(rootPath))) {}

const Bundle &Bundle::mainBundle()
{
    static const Bundle main = [] {
        // /proc/self/exe resolves links, so a linked executable finds its own tree.
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        // For /opt/app/bin/NAME this passes /opt/app/bin/.., which the constructor's cleanPath()
        // reduces to /opt/app.
        return Bundle(QFileInfo(exe).absolutePath() + QStringLiteral("/.."));
    }();
    return main;
}

QString Bundle::executablePath() const { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

QString Bundle::name() { return QStringLiteral(BUNDLE_NAME); }
QString Bundle::resourcePath() const { return m_root + QStringLiteral("/share/") + name(); }
QString Bundle::privateFrameworksPath() const { return m_root + QStringLiteral("/lib/") + name(); }
QString Bundle::auxiliaryExecutablesPath() const { return m_root + QStringLiteral("/libexec/") + name(); }

QVariantMap Bundle::infoDictionary() const
{
    // Every log line asks for the name, and a restore logs each item: the file is read
    // once. It is only replaced by an installation, which restarts the program.
    static QMutex lock;
    static QHash<QString, QVariantMap> read;
    const QString path = resourcePath() + QStringLiteral("/Info.plist");
    const QMutexLocker locker(&lock);
    if (const auto known = read.constFind(path); known != read.constEnd())
        return *known;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QVariant> value = propertyListFromData(file.readAll());
    return *read.insert(path, value ? value->toMap() : QVariantMap());
}

QVariant Bundle::objectForInfoDictionaryKey(const QString &key) const { return infoDictionary().value(key); }

QString Bundle::bundleIdentifier() const
{
    const QString id = objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString();
    // The fallback covers a missing file, a missing key and an empty value alike.
    return id.isEmpty() ? QStringLiteral(BUNDLE_FALLBACK_IDENTIFIER) : id;
}
