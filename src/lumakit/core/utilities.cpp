// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utilities.h"

#include "log.h"
#include <lumakit/foundation/makestring.h>

#include <lumakit/foundation/filesystem.h>
#include <platform/standardfolders.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Supplies small builders for the rest of the framework: text descriptions of named values,
// dictionaries made from variable names, temporary folders, boxed rectangles and random numbers.
// Both description functions differ only in how they look up a value and share one formatting
// loop. Temporary paths build on each other: the file path function asks for a new folder, which
// is accepted only on the home folder's device, found by walking up to an existing ancestor.
QString describeProperties(const QStringList &names, const std::function<QVariant(const QString &)> &valueFor)
{
    QString text;
    for (const QString &name : names)
        text += makeString("\n%@: %@", name, valueFor(name));
    return text;
}

// The device of the path, or of its nearest existing ancestor.
std::optional<dev_t> deviceOf(QString path)
{
    for (;;) {
        struct stat status;
        // Any stat failure, not just a missing entry, moves the search one level up. For
        // "/home/a/x/y" with only "/home/a" present, it tries y, then x, then answers with the
        // device of "/home/a".
        if (!path.isEmpty() && stat(QFile::encodeName(path).constData(), &status) == 0)
            return status.st_dev;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // Ends the walk: a relative path runs out of slashes, and "/" has no parent, so without
        // this test it would loop forever.
        if (slash < 0 || path == QLatin1String("/"))
            return std::nullopt;
        path = slash == 0 ? QStringLiteral("/") : path.left(slash);
    }
}

QString applicationFolderName()
{
    QString name = QCoreApplication::applicationName();
    // The name becomes a single path component, so a slash in it must not create another level,
    // and "." or ".." must not point elsewhere.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("Lumakit");
    return name;
}

} // namespace

// ---- Descriptions

QString makeDescription(const QObject *object, const QStringList &propertyNames)
{
    return describeProperties(propertyNames, [object](const QString &name) {
        return object ? object->property(name.toUtf8().constData()) : QVariant();
    });
}

QString makeDescription(const QVariantMap &values, const QStringList &propertyNames)
{
    return describeProperties(propertyNames, [&values](const QString &name) { return values.value(name); });
}

// ---- Dictionaries of variables

std::optional<QVariantMap> utilities_detail::dictionaryOfVariables(const char *names, const QVariantList &values)
{
    if (!names || QString::fromUtf8(names).trimmed().isEmpty())
        return std::nullopt;
    // The text "width, height" splits into "width" and " height"; the blank goes when the key is
    // trimmed below.
    const QStringList keys = QString::fromUtf8(names).split(QLatin1Char(','));
    if (keys.size() != values.size())
        lw_log_level(LogWarning, "Warning: makeDictionaryOfVariables: %i names for %i values in \"%s\"",
                     int(keys.size()), int(values.size()), names);
    QVariantMap dictionary;
    for (qsizetype i = 0; i < std::min(keys.size(), values.size()); ++i) {
        const QVariant &value = values.at(i);
        const bool nil = !value.isValid() || value.isNull();
        dictionary.insert(keys.at(i).trimmed(), nil ? QVariant(QStringLiteral("(null)")) : value);
    }
    return dictionary;
}

// ---- Temporary items

QString makeTempDirectory()
{
    const QString home = StandardFolders::home();
    const std::optional<dev_t> homeDevice = deviceOf(home);
    if (home.isEmpty() || !homeDevice) {
        lw_log_level(LogError, "Error: makeTempDirectory: the home folder \"%@\" cannot be read", home);
        return {};
    }
    const QString relative = QLatin1Char('/') + applicationFolderName() + QStringLiteral("/TemporaryItems");
    for (const QString &cache : {StandardFolders::cacheHome(), home + QStringLiteral("/.cache")}) {
        const QString base = cache + relative;
        // Decided before anything is created, so another volume is left untouched.
        if (deviceOf(base) != homeDevice)
            continue;
        QString error;
        if (!createDirectory(base, &error)) {
            lw_log_level(LogError, "Error: makeTempDirectory: cannot create \"%@\": %@", base, error);
            continue;
        }
        // A device that can no longer be read compares unequal too, because an empty optional
        // never equals the home device.
        if (deviceOf(base) != homeDevice) // a mount point appeared on the way
            continue;
        // mkdtemp overwrites the six X characters in this buffer, so the pattern itself holds the
        // finished path afterwards.
        QByteArray pattern = QFile::encodeName(base + QStringLiteral("/XXXXXX"));
        if (mkdtemp(pattern.data()))
            return QFile::decodeName(pattern);
        lw_log_level(LogError, "Error: makeTempDirectory: cannot create a folder in \"%@\": %s", base, strerror(errno));
    }
    lw_log_level(LogError, "Error: makeTempDirectory: no temporary folder on the home folder's volume");
    return {};
}

QString makeTempFilepath(const QString &extension)
{
    const QString folder = makeTempDirectory();
    if (folder.isNull())
        return {};
    return uniqueFile(folder + QStringLiteral("/1.") + extension);
}

// ---- Colours, rectangles

QVariant makeRectValue(double x, double y, double width, double height)
{
    return QVariant::fromValue(QRectF(x, y, width, height));
}

// ---- Pseudo-random numbers

double generateRandomFloatBetween(double low, double high)
{
    // random() ends at 2147483647, so r can be exactly 0 or exactly 1 and both bounds can be
    // returned.
    const double r = double(random()) / 2147483647.0;
    return low + (high - low) * r;
}

qint32 generateRandomIntBetween(qint32 a, qint32 b)
{
    const qint64 d = qint64(b) - qint64(a);
    // One step wider than the distance, away from zero, so that truncation can reach b. For a = 5,
    // b = 2: d = -3, span = -4; r = 0.6 gives -2.4, truncated to -2, and the result is 3.
    const qint64 span = d >= 0 ? d + 1 : d - 1;
    const double r = double(random()) / 2147483647.0;
    qint64 v = qint64(r * double(span)); // truncated towards zero
    if (v == span)                       // only when r is exactly 1
        v = 0;
    return qint32(qint64(a) + v);
}
