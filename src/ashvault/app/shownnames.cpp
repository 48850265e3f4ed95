// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shownnames.h"

#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/filenames.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
// Signs that the common desktop fonts draw (DejaVu has no control pictures).
constexpr char16_t kLineBreakSign = 0x21B5;    // ↵
constexpr char16_t kTabSign = 0x2192;          // →
constexpr char16_t kSpaceSign = 0x2423;        // ␣
constexpr char16_t kBreakOpportunity = 0x200B; // zero width space

bool breaksLine(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }
} // namespace

QString oneLine(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        if (breaksLine(u))
            c = QChar(kLineBreakSign);
        else if (u == u'\t')
            c = QChar(kTabSign);
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            c = QChar::ReplacementCharacter;
    }
    // White space at either end would be invisible: "report.txt " looks like "report.txt",
    // and a name of only spaces like no name at all.
    for (qsizetype i = 0; i < shown.size() && shown.at(i).isSpace(); ++i)
        shown[i] = QChar(kSpaceSign);
    for (qsizetype i = shown.size() - 1; i >= 0 && shown.at(i).isSpace(); --i)
        shown[i] = QChar(kSpaceSign);
    return shown;
}

QString breakable(const QString &text)
{
    // Lines already break at spaces, after "/" and "-"; only longer runs get more.
    constexpr int kLongestRun = 40;
    QString broken;
    broken.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        broken += c;
        run = c.isSpace() || c == u'/' || c == u'-' ? 0 : run + 1;
        if (run >= kLongestRun && !c.isHighSurrogate()) {
            broken += QChar(kBreakOpportunity);
            run = 0;
        }
    }
    return broken;
}

QString shownName(const QString &recordText) { return oneLine(displayName(recordText)); }

QString shownPath(const QByteArray &path)
{
    // Each folder on its own: one whose name is all spaces shows as such.
    QStringList components = displayPath(path).split(QLatin1Char('/'));
    for (QString &component : components)
        component = oneLine(component);
    return components.join(QLatin1Char('/'));
}

QString shownItemName(const QString &record) { return shownName(nameFromBytes(Restoration::restoredName(record))); }

QString shownHomePath(const QByteArray &path)
{
    const QByteArray home = QFile::encodeName(QDir::homePath());
    if (home.size() > 1 && (path == home || (path.startsWith(home) && path.at(home.size()) == '/')))
        return QStringLiteral("~") + shownPath(path.mid(home.size()));
    return shownPath(path);
}
