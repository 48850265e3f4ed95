// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cmath>

// Where two property-list values differ, or an empty text when they are the same.
// Stricter than QVariant's ==, which finds 7 (int) equal to 7.0 (double): the types
// must match at every level, since that is what a reader gets back.
inline QString propertyListDifference(const QVariant &actual, const QVariant &expected,
                                      const QString &where = QStringLiteral("value"))
{
    if (actual.typeId() != expected.typeId()) {
        return QStringLiteral("%1: type %2, expected %3")
            .arg(where, QString::fromLatin1(actual.metaType().name()), QString::fromLatin1(expected.metaType().name()));
    }
    switch (expected.typeId()) {
    case QMetaType::QVariantList: {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        // The loop runs to the expected size and indexes both lists, so a.at(i) is in range only
        // after this check.
        if (a.size() != e.size())
            return QStringLiteral("%1: %2 elements, expected %3").arg(where).arg(a.size()).arg(e.size());
        for (qsizetype i = 0; i < e.size(); ++i) {
            // The place grows with each level: the third element of a list under key "k" is
            // reported as "value.k[2]".
            const QString difference =
                propertyListDifference(a.at(i), e.at(i), QStringLiteral("%1[%2]").arg(where).arg(i));
            if (!difference.isEmpty())
                return difference;
        }
        return {};
    }
    case QMetaType::QVariantMap: {
        const QVariantMap a = actual.toMap();
        const QVariantMap e = expected.toMap();
        // QVariantMap keeps its keys sorted, so insertion order does not matter here. Once the
        // keys match, a.value() below finds each one.
        if (a.keys() != e.keys())
            return QStringLiteral("%1: keys %2, expected %3").arg(where, a.keys().join(u','), e.keys().join(u','));
        for (auto it = e.constBegin(); it != e.constEnd(); ++it) {
            const QString difference = propertyListDifference(a.value(it.key()), it.value(), where + u'.' + it.key());
            if (!difference.isEmpty())
                return difference;
        }
        return {};
    }
    case QMetaType::Double: {
        const double a = actual.toDouble();
        const double e = expected.toDouble();
        // NaN never equals itself, so two NaNs need their own test; 0.0 and -0.0 count as the
        // same.
        if ((std::isnan(a) && std::isnan(e)) || a == e)
            return {};
        // Seventeen significant digits tell any two different doubles apart, so 0.1 + 0.2 does not
        // print like 0.3.
        return QStringLiteral("%1: %2, expected %3").arg(where).arg(a, 0, 'g', 17).arg(e, 0, 'g', 17);
    }
    case QMetaType::QDateTime:
        // QDateTime compares moments: 12:00 UTC equals 14:00 at +02:00.
        if (actual.toDateTime() == expected.toDateTime())
            return {};
        return QStringLiteral("%1: %2, expected %3")
            .arg(where, actual.toDateTime().toString(Qt::ISODateWithMs),
                 expected.toDateTime().toString(Qt::ISODateWithMs));
    default:
        if (actual == expected)
            return {};
        return QStringLiteral("%1: %2, expected %3").arg(where, actual.toString(), expected.toString());
    }
}
