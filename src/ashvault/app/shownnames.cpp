#include "shownnames.h"

#include <lumakit/foundation/filenames.h>

#include <QStringList>

#include <algorithm>

namespace {
constexpr char16_t kControlPictures = 0x2400; // U+2400 + c pictures the C0 control c
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kNewlinePicture = 0x2424;
constexpr char16_t kSpacePicture = 0x2423;
} // namespace

QString oneLine(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(char16_t(kControlPictures + u));
        else if (u == 0x7f)
            c = QChar(kDeletePicture);
        else if (u == 0x85 || u == 0x2028 || u == 0x2029)
            c = QChar(kNewlinePicture);
        else if (u > 0x7f && u < 0xa0)
            c = QChar::ReplacementCharacter;
    }
    if (!shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isSpace(); }))
        shown.fill(QChar(kSpacePicture));
    return shown;
}

QString shownName(const QString &recordText)
{
    return oneLine(displayName(recordText));
}

QString shownPath(const QByteArray &path)
{
    // Each folder on its own: one whose name is all spaces shows as such.
    QStringList components = displayPath(path).split(QLatin1Char('/'));
    for (QString &component : components)
        component = oneLine(component);
    return components.join(QLatin1Char('/'));
}
