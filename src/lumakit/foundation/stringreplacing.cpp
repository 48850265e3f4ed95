// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stringreplacing.h"

#include "plusplaceholder.h"

#include <algorithm>
#include <vector>

QString stringByReplacingMultipleStrings(const QString &text, const QVariantMap &replacements)
{
    const QString placeholder = kPlusPlaceholder;
    const qsizetype width = placeholder.size();

    std::vector<std::pair<QString, QString>> entries;
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it)
        if (!it.key().isEmpty() && it.value().isValid() && !it.value().isNull())
            entries.emplace_back(it.key(), it.value().toString());

    // Tag every occurrence of each key by appending the placeholder. An occurrence
    // that overlaps one tagged before, or its tag, is passed over: a key may well be
    // a letter or digit of the placeholder, or overlap another key's occurrence, and
    // tagging it there would leave a stray placeholder in the result.
    struct Claim
    {
        qsizetype start; // of the occurrence
        qsizetype end;   // of its tag
    };
    QString result = text;
    std::vector<Claim> claims; // disjoint, ascending
    for (const auto &[key, value] : entries) {
        qsizetype from = 0;
        qsizetype at;
        while ((at = result.indexOf(key, from)) >= 0) {
            const qsizetype end = at + key.size();
            const auto next =
                std::upper_bound(claims.begin(), claims.end(), at,
                                 [](qsizetype position, const Claim &claim) { return position < claim.end; });
            if (next != claims.end() && next->start < end) {
                from = at + 1;
                continue;
            }
            result.insert(end, placeholder);
            for (auto it = next; it != claims.end(); ++it) {
                it->start += width;
                it->end += width;
            }
            claims.insert(next, Claim{at, end + width});
            from = end + width;
        }
    }

    // Replace the tagged occurrences. Every change removes a tag unless a value holds
    // the placeholder itself, so the passes are bounded by the number of tags.
    const size_t maximumPasses = claims.size() + 1;
    bool changed = !claims.empty();
    for (size_t pass = 0; changed && pass < maximumPasses; ++pass) {
        changed = false;
        for (const auto &[key, value] : entries) {
            const QString tagged = key + placeholder;
            if (result.contains(tagged)) {
                result.replace(tagged, value);
                changed = true;
            }
        }
    }
    return result;
}

QString escapedForXML(const QString &text)
{
    static const QVariantMap entities{
        {QStringLiteral("&"), QStringLiteral("&amp;")}, {QStringLiteral("\""), QStringLiteral("&quot;")},
        {QStringLiteral("'"), QStringLiteral("&#39;")}, {QStringLiteral(">"), QStringLiteral("&gt;")},
        {QStringLiteral("<"), QStringLiteral("&lt;")},
    };
    return stringByReplacingMultipleStrings(text, entities);
}
