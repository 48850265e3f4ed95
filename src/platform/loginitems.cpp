// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "loginitems.h"

#include "standardfolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QVariantMap>

namespace {

const QString kSuffix = QStringLiteral(".desktop");

// Values of the [Desktop Entry] group; later groups (actions) are not the entry's own.
QMap<QString, QString> desktopEntryValues(const QByteArray &data)
{
    QMap<QString, QString> values;
    bool inEntry = false;
    for (const QByteArray &rawLine : data.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        // Split at the first "=" only, so "Exec=env A=b app" keeps "env A=b app" whole; a line
        // that starts with "=" has no key and is skipped.
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals)).trimmed();
        // The first value of a repeated key wins.
        if (!values.contains(key))
            values.insert(key, QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return values;
}

bool isTrue(const QString &value) { return value == QLatin1String("true"); }

} // namespace

namespace LoginItems {

QString autostartFolder() { return StandardFolders::configHome() + QStringLiteral("/autostart"); }

QString entryPath(const QString &id) { return autostartFolder() + QLatin1Char('/') + id + kSuffix; }

std::optional<QVariantList> jobs()
{
    const QDir folder(autostartFolder());
    if (!folder.exists())
        return QVariantList();
    if (!folder.isReadable())
        return std::nullopt;
    QVariantList list;
    for (const QString &file : folder.entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name)) {
        QFile entry(folder.filePath(file));
        // An entry is a few lines; anything far larger is not one.
        if (!entry.open(QIODevice::ReadOnly) || entry.size() > 64 * 1024)
            continue;
        const QMap<QString, QString> values = desktopEntryValues(entry.readAll());
        const auto enabled = values.constFind(QStringLiteral("X-GNOME-Autostart-enabled"));
        const bool onDemand =
            !isTrue(values.value(QStringLiteral("Hidden"))) && (enabled == values.cend() || isTrue(*enabled));
        list << QVariantMap{{QStringLiteral("Label"), file.chopped(kSuffix.size())},
                            {QStringLiteral("OnDemand"), onDemand},
                            {QStringLiteral("Program"), values.value(QStringLiteral("Exec"))}};
    }
    return list;
}

QString execArgument(const QString &path)
{
    // Reserved characters of the Exec key; any of them means quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // The backslash goes first, or it would double the ones put before the other three. For a$b
    // the steps give a\$b, then "a\$b", then "a\\$b".
    QString quoted = path;
    // Inside quotes: ", `, $ and \ take a backslash.
    for (const QChar special : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        quoted.replace(special, QStringLiteral("\\") + special);
    bool needsQuotes = path.isEmpty();
    for (const QChar c : path)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (needsQuotes)
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Then the string escapes of every value, and "%" is a field code unless doubled.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

bool setEnabled(const QString &id, const QString &name, const QString &program, bool enabled)
{
    const QString path = entryPath(id);
    if (!enabled)
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(autostartFolder()))
        return false;
    // Values are one line each: a line break in a name would end the key early.
    QString shownName = name;
    shownName.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The two-argument arg fills both places in one pass, so a "%2" inside the name stays plain
    // text.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "NoDisplay=true\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(shownName, execArgument(program));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    // A failed write above also makes commit return false, and an existing entry then stays as it
    // was.
    return file.commit();
}

} // namespace LoginItems
