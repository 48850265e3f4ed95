// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "urls.h"

#include "plusplaceholder.h"

#include <platform/workspace.h>

#include <QRegularExpression>

namespace {
// "%" is absent, so a percent sign in the text is itself encoded. "+" passes unchanged, which is
// why URLWithHost treats it separately.
const QByteArray kQueryAllowedPunctuation = QByteArrayLiteral("!$&'()*+,-./:;=?@_~");
} // namespace

QString escaped(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(kQueryAllowedPunctuation));
}

QString encoded(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is judged as one code point; neither half alone would count as a
        // letter.
        const char32_t code = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                                  ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                  : text.at(i).unicode();
        const qsizetype length = code > 0xFFFF ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, length);
        // A space becomes %20 and "€" becomes %E2%82%AC, one group for each UTF-8 byte.
        if (QChar::isLetterOrNumber(code) || QChar::isMark(code))
            out += character;
        else
            for (const char byte : character.toUtf8())
                out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
        i += length;
    }
    return out;
}

std::optional<QString> unescaped(const QString &text)
{
    // Finds a percent sign without two hex digits after it, as in "100%" or "%4G".
    static const QRegularExpression badSequence(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (text.contains(badSequence))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    const QString decoded = QString::fromUtf8(bytes);
    // Bytes that are not UTF-8 decode to replacement characters, so encoding again gives other
    // bytes: %FF comes back as EF BF BD.
    if (decoded.toUtf8() != bytes)
        return std::nullopt;
    return decoded;
}

QUrl URLWithHost(const QString &host, const QString &path, const QString &query, const QString &user,
                 const QString &password, const QString &fragment, const QString &scheme, std::optional<int> port)
{
    QUrl url;
    // Null means left out; an empty but non-null part still reaches its setter.
    if (!scheme.isNull())
        url.setScheme(scheme);
    if (!host.isNull())
        url.setHost(host);
    if (!path.isNull())
        url.setPath(path, QUrl::DecodedMode);
    if (!query.isNull()) {
        // The placeholder keeps each "+" out of the query encoding, then becomes %2B.
        QString protectedQuery = query;
        protectedQuery.replace(QLatin1Char('+'), kPlusPlaceholder);
        url.setQuery(escaped(protectedQuery).replace(kPlusPlaceholder, QLatin1String("%2B")), QUrl::StrictMode);
    }
    if (!user.isNull())
        url.setUserName(user, QUrl::DecodedMode);
    if (!password.isNull())
        url.setPassword(password, QUrl::DecodedMode);
    if (!fragment.isNull())
        url.setFragment(fragment, QUrl::DecodedMode);
    if (port)
        url.setPort(*port);
    return url.isValid() ? url : QUrl();
}

QUrl URLWithHost(const QString &host, const QString &path, const QString &query)
{
    return URLWithHost(host, path, query, {}, {}, {}, QStringLiteral("https"), std::nullopt);
}

void open(const QUrl &url)
{
    if (!url.isEmpty())
        Workspace::sharedWorkspace()->openURL(url);
}
