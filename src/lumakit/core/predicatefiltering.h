// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "predicate.h"

#include <QList>
#include <QVariant>

// The list operations of the collection vocabulary that take a predicate's format and
// arguments (see predicate.h); they live here because the predicate language sits
// above the foundation.

// The elements matching the predicate, in order. An invalid predicate matches nothing.
template <typename T, typename... Args>
QList<T> filteredUsingPredicateString(const QList<T> &list, const QString &format, const Args &...arguments)
{
    const Predicate predicate = makePredicate(format, arguments...);
    QList<T> out;
    for (const T &element : list) {
        if (predicate.evaluate(QVariant::fromValue(element)))
            out.append(element);
    }
    return out;
}

// Keeps only the elements matching the predicate.
template <typename T, typename... Args>
void filterUsingPredicateString(QList<T> &list, const QString &format, const Args &...arguments)
{
    const Predicate predicate = makePredicate(format, arguments...);
    list.removeIf([&predicate](const T &element) { return !predicate.evaluate(QVariant::fromValue(element)); });
}
