#include "bundle.h"

#include "propertylist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr auto kFallbackIdentifier = "io.ashvault.Ashvault";
}

Bundle::Bundle(QString rootPath) : m_root(QDir::cleanPath(std::move(rootPath))) {}

const Bundle &Bundle::mainBundle()
{
    static const Bundle main = [] {
        // /proc/self/exe resolves links, so a linked executable finds its own tree.
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return Bundle(QFileInfo(exe).absolutePath() + QStringLiteral("/.."));
    }();
    return main;
}

QString Bundle::executablePath() const
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString Bundle::resourcePath() const { return m_root + QStringLiteral("/share/ashvault"); }
QString Bundle::privateFrameworksPath() const { return m_root + QStringLiteral("/lib/ashvault"); }
QString Bundle::auxiliaryExecutablesPath() const { return m_root + QStringLiteral("/libexec/ashvault"); }

QVariantMap Bundle::infoDictionary() const
{
    QFile file(resourcePath() + QStringLiteral("/Info.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QVariant> value = propertyListFromData(file.readAll());
    return value ? value->toMap() : QVariantMap();
}

QVariant Bundle::objectForInfoDictionaryKey(const QString &key) const
{
    return infoDictionary().value(key);
}

QString Bundle::bundleIdentifier() const
{
    const QString id = objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString();
    return id.isEmpty() ? QString::fromLatin1(kFallbackIdentifier) : id;
}
