// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "strings.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>

// The framework's vocabulary for lists, dictionaries and sets.
//
// Containers are values. An operation whose name holds "By" returns a new container and
// leaves its argument unchanged; the operations on a modifiable container (taken by
// non-const reference) change it in place. Qt's containers are implicitly shared, so a
// "fixed" and a "modifiable" form are the same type: mutableObject and immutableObject
// both answer an independent copy, the one detached at once, so that writes to it
// never touch the original's storage.
//
// Lists of values compare by equality; lists of pointers also know identity (the
// pointer itself: the "IdenticalTo" operations). The null placeholder in a QVariantList
// or QVariantMap is a null QVariant, which is also what "nil" is there: the accessors
// answer it (or std::optional's nullopt for typed lists) instead of failing.
//
// Slicing indices: in the operations whose names begin with "slicing", a negative
// index i stands for length + i, so −1 is the last element.

template <typename T> T mutableObject(const T &value)
{
    T copy = value;
    copy.detach();
    return copy;
}

template <typename T> T immutableObject(const T &value) { return mutableObject(value); }

struct IndexRange
{
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const IndexRange &, const IndexRange &) = default;
};

namespace collections_detail {
inline qsizetype slicingIndex(qsizetype index, qsizetype length) { return index < 0 ? length + index : index; }
template <typename T> struct IsOptional : std::false_type
{
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type
{
};
} // namespace collections_detail

// ---- Lists

template <typename T> IndexRange fullRange(const QList<T> &list) { return {0, list.size()}; }
inline IndexRange fullRange(const QString &text) { return {0, text.size()}; }

template <typename T> bool empty(const QList<T> &list) { return list.isEmpty(); }

// nullopt when the index is negative or at or beyond the end.
template <typename T> std::optional<T> safeObjectAtIndex(const QList<T> &list, qsizetype index)
{
    if (index < 0 || index >= list.size())
        return std::nullopt;
    return list.at(index);
}

template <typename T> std::optional<T> slicingObjectAtIndex(const QList<T> &list, qsizetype index)
{
    return safeObjectAtIndex(list, collections_detail::slicingIndex(index, list.size()));
}

// A uniformly chosen element; nullopt for an empty list.
qsizetype randomIndexBelow(qsizetype count);
template <typename T> std::optional<T> randomObject(const QList<T> &list)
{
    if (list.isEmpty())
        return std::nullopt;
    return list.at(randomIndexBelow(list.size()));
}

// The element that occurs most often; of equally frequent ones the first in the list.
template <typename T> std::optional<T> mostFrequentObject(const QList<T> &list)
{
    std::optional<T> best;
    qsizetype bestCount = 0;
    QList<T> seen;
    for (const T &element : list) {
        if (seen.contains(element))
            continue;
        seen.append(element);
        const qsizetype n = list.count(element);
        if (n > bestCount) {
            best = element;
            bestCount = n;
        }
    }
    return best;
}

template <typename T, typename U> bool contains(const QList<T> &list, const U &element)
{
    return list.contains(element);
}

template <typename T> bool containsObjectIdenticalTo(const QList<T *> &list, const T *object)
{
    return std::any_of(list.begin(), list.end(), [object](const T *element) { return element == object; });
}

// Some element is a dictionary whose value for the key equals `value`.
bool containsDictionaryWithKey(const QVariantList &list, const QString &key, const QVariant &value);

// The first n elements.
template <typename T> QList<T> clamp(const QList<T> &list, qsizetype n)
{
    return list.mid(0, std::max<qsizetype>(n, 0));
}

template <typename T> QList<T> subarrayFromIndex(const QList<T> &list, qsizetype index)
{
    return list.mid(std::clamp<qsizetype>(index, 0, list.size()));
}

template <typename T> QList<T> subarrayToIndex(const QList<T> &list, qsizetype index)
{
    return list.mid(0, std::clamp<qsizetype>(index, 0, list.size()));
}

template <typename T> QList<T> slicingSubarrayFromIndex(const QList<T> &list, qsizetype index)
{
    return subarrayFromIndex(list, collections_detail::slicingIndex(index, list.size()));
}

template <typename T> QList<T> slicingSubarrayToIndex(const QList<T> &list, qsizetype index)
{
    return subarrayToIndex(list, collections_detail::slicingIndex(index, list.size()));
}

// The list plus the object, unchanged for nil (nullopt; a null QVariant).
template <typename T> QList<T> arrayByAddingObjectSafely(const QList<T> &list, const std::optional<T> &object)
{
    return object ? QList<T>(list) << *object : list;
}
inline QVariantList arrayByAddingObjectSafely(const QVariantList &list, const QVariant &object)
{
    return object.isValid() ? QVariantList(list) << object : list;
}

// The list plus the object unless an equal element is there.
template <typename T> QList<T> arrayByAddingNewObject(const QList<T> &list, const T &object)
{
    return list.contains(object) ? list : QList<T>(list) << object;
}

// Inserted before the index (at the end for an index beyond it).
template <typename T> QList<T> arrayByInsertingObject(const QList<T> &list, const T &object, qsizetype index)
{
    QList<T> out = list;
    out.insert(std::clamp<qsizetype>(index, 0, out.size()), object);
    return out;
}

template <typename T> QList<T> arrayByRemovingObject(const QList<T> &list, const T &object)
{
    QList<T> out = list;
    out.removeAll(object);
    return out;
}

template <typename T> QList<T> arrayByRemovingObjects(const QList<T> &list, const QList<T> &objects)
{
    QList<T> out = list;
    out.removeIf([&objects](const T &element) { return objects.contains(element); });
    return out;
}

template <typename T> QList<T *> arrayByRemovingObjectIdenticalTo(const QList<T *> &list, const T *object)
{
    QList<T *> out = list;
    out.removeIf([object](const T *element) { return element == object; });
    return out;
}

template <typename T> QList<T *> arrayByRemovingObjectsIdenticalTo(const QList<T *> &list, const QList<T *> &objects)
{
    QList<T *> out = list;
    out.removeIf([&objects](const T *element) { return containsObjectIdenticalTo(objects, element); });
    return out;
}

template <typename T> QList<T> arrayByRemovingObjectAtIndex(const QList<T> &list, qsizetype index)
{
    QList<T> out = list;
    if (index >= 0 && index < out.size())
        out.removeAt(index);
    return out;
}

template <typename T> QList<T> arrayByRemovingObjectsAtIndexes(const QList<T> &list, const QSet<qsizetype> &indexes)
{
    QList<T> out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!indexes.contains(i))
            out.append(list.at(i));
    }
    return out;
}

// The first element equal to `object` replaced; unchanged when there is none.
template <typename T> QList<T> arrayByReplacingObject(const QList<T> &list, const T &object, const T &with)
{
    QList<T> out = list;
    if (const qsizetype at = out.indexOf(object); at >= 0)
        out.replace(at, with);
    return out;
}

template <typename T> QList<T> reverseArray(const QList<T> &list)
{
    QList<T> out = list;
    std::reverse(out.begin(), out.end());
    return out;
}

template <typename T> QList<T> sorted(const QList<T> &list)
{
    QList<T> out = list;
    std::stable_sort(out.begin(), out.end());
    return out;
}
// Numbers as numbers, texts as texts; values that do not compare keep their order.
QVariantList sorted(const QVariantList &list);

// The value under a key of a dictionary (QVariantMap, QVariantHash) or the property of
// an object; null when there is none.
QVariant valueForKey(const QVariant &element, const QString &key);
// Sorted by each element's value for the key (stable).
QVariantList sortedArrayByKey(const QVariantList &list, const QString &key, bool ascending = true);
// Ascending by the key's text value, compared without regard to case when asked.
QVariantList sortedArrayByKey(const QVariantList &list, const QString &key, Qt::CaseSensitivity sensitivity);

// The callback's result for each element, in order; nil results (nullopt, a null
// QVariant, a null pointer) are left out.
template <typename T, typename F> auto mapped(const QList<T> &list, F callback)
{
    using R = std::invoke_result_t<F, const T &>;
    if constexpr (collections_detail::IsOptional<R>::value) {
        QList<typename R::value_type> out;
        for (const T &element : list) {
            if (R result = callback(element))
                out.append(std::move(*result));
        }
        return out;
    } else {
        QList<R> out;
        for (const T &element : list) {
            R result = callback(element);
            if constexpr (std::is_same_v<R, QVariant>) {
                if (!result.isValid())
                    continue;
            } else if constexpr (std::is_pointer_v<R>) {
                if (!result)
                    continue;
            }
            out.append(std::move(result));
        }
        return out;
    }
}

template <typename T, typename F> QList<T> filtered(const QList<T> &list, F test)
{
    QList<T> out;
    for (const T &element : list) {
        if (test(element))
            out.append(element);
    }
    return out;
}

// The sum, in 64 bits, of the callback's 32-bit results; 0 for an empty list.
template <typename T, typename F> qint64 reduce(const QList<T> &list, F callback)
{
    qint64 sum = 0;
    for (const T &element : list)
        sum += qint32(callback(element));
    return sum;
}

template <typename T, typename F> void apply(const QList<T> &list, F callback)
{
    for (const T &element : list)
        callback(element);
}

// Every nested list replaced by its elements, to any depth.
QVariantList flattenedArray(const QVariantList &list);

// The elements' texts (stringValue) joined.
QString joined(const QVariantList &list, const QString &separator);
inline QString joined(const QStringList &list, const QString &separator) { return list.join(separator); }
template <typename L> QString joinedWithSpaces(const L &list) { return joined(list, QStringLiteral(" ")); }
template <typename L> QString joinedWithNewlines(const L &list) { return joined(list, QStringLiteral("\n")); }
template <typename L> QString joinedWithDots(const L &list) { return joined(list, QStringLiteral(".")); }
template <typename L> QString joinedWithCommas(const L &list) { return joined(list, QStringLiteral(",")); }
inline QString stringValue(const QVariantList &list) { return joinedWithSpaces(list); }
inline QString stringValue(const QStringList &list) { return joinedWithSpaces(list); }

// The elements that are texts, concatenated; "" for none.
QString string(const QVariantList &list);
inline QString string(const QStringList &list) { return list.join(QString()); }

// `path` of a list of components is in filesystem.h.

// Each element (its text) a key with the number 1.
QVariantMap dictionary(const QVariantList &list);
QVariantMap dictionary(const QStringList &list);

template <typename T> QSet<T> set(const QList<T> &list) { return QSet<T>(list.begin(), list.end()); }

// The elements without repeats, each where it first occurs.
template <typename T> QList<T> orderedSet(const QList<T> &list)
{
    QList<T> out;
    for (const T &element : list) {
        if (!out.contains(element))
            out.append(element);
    }
    return out;
}

// @[element, …] with each element's literalString.
inline QString literalString(const QVariantList &list) { return literalString(QVariant(list)); }
inline QString literalString(const QVariantMap &map) { return literalString(QVariant(map)); }

struct ValueExtents
{
    qint64 minimum = 2147483647;
    qint64 maximum = -2147483648LL;
    qint64 difference = -1;
};

// The smallest and largest of the callback's 32-bit values and their difference; for
// an empty list the starting values above.
template <typename T, typename F> ValueExtents calculateExtentsOfValues(const QList<T> &list, F callback)
{
    ValueExtents extents;
    if (list.isEmpty())
        return extents;
    for (const T &element : list) {
        const qint64 value = qint32(callback(element));
        extents.minimum = std::min(extents.minimum, value);
        extents.maximum = std::max(extents.maximum, value);
    }
    extents.difference = extents.maximum - extents.minimum;
    return extents;
}

struct Point64
{
    qint64 x = 0;
    qint64 y = 0;
    friend bool operator==(const Point64 &, const Point64 &) = default;
};

struct PointExtents
{
    Point64 minimum{2147483647, 2147483647};
    Point64 maximum{-2147483648LL, -2147483648LL};
    Point64 difference{-1, -1};
};

// The same per coordinate.
template <typename T, typename F> PointExtents calculateExtentsOfPoints(const QList<T> &list, F callback)
{
    PointExtents extents;
    if (list.isEmpty())
        return extents;
    for (const T &element : list) {
        const Point64 point = callback(element);
        extents.minimum = {std::min(extents.minimum.x, point.x), std::min(extents.minimum.y, point.y)};
        extents.maximum = {std::max(extents.maximum.x, point.x), std::max(extents.maximum.y, point.y)};
    }
    extents.difference = {extents.maximum.x - extents.minimum.x, extents.maximum.y - extents.minimum.y};
    return extents;
}

// ---- Modifiable lists

// Appends unless the object is nil.
template <typename T> void addObjectSafely(QList<T> &list, const std::optional<T> &object)
{
    if (object)
        list.append(*object);
}
inline void addObjectSafely(QVariantList &list, const QVariant &object)
{
    if (object.isValid())
        list.append(object);
}

// Appends unless nil or an equal element is there.
template <typename T> void addNewObject(QList<T> &list, const T &object)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        if (!object.isValid())
            return;
    }
    if (!list.contains(object))
        list.append(object);
}

// Removes the element at `from` and inserts it at `to`, at the end when `to` is at or
// beyond the new end. Nothing happens for a `from` outside the list.
template <typename T> void moveObjectAtIndex(QList<T> &list, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= list.size())
        return;
    T element = list.takeAt(from);
    list.insert(std::clamp<qsizetype>(to, 0, list.size()), std::move(element));
}

template <typename T> void removeFirstObject(QList<T> &list)
{
    if (!list.isEmpty())
        list.removeFirst();
}

template <typename T, typename F> void removeObjectPassingTest(QList<T> &list, F test)
{
    const auto it = std::find_if(list.begin(), list.end(), test);
    if (it != list.end())
        list.erase(it);
}

// Each element replaced by the callback's result, in index order.
template <typename T, typename F> void map(QList<T> &list, F callback)
{
    for (T &element : list)
        element = callback(std::as_const(element));
}

template <typename T, typename F> void filter(QList<T> &list, F test)
{
    list.removeIf([&test](const T &element) { return !test(element); });
}

// ---- Pointer lists (slots may be empty)

// The index of the first slot holding the pointer, −1 when there is none.
template <typename T> qsizetype getIndexOfPointer(const QList<T *> &list, const T *pointer)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i) == pointer)
            return i;
    }
    return -1;
}

template <typename T> bool containsPointer(const QList<T *> &list, const T *pointer)
{
    return getIndexOfPointer(list, pointer) >= 0;
}

// The callback for every slot, empty ones included, in order.
template <typename T, typename F> void forEach(const QList<T *> &list, F callback)
{
    for (T *pointer : list)
        callback(pointer);
}

// ---- Dictionaries

inline QVariantMap dictionaryBySettingValue(const QVariantMap &map, const QVariant &value, const QString &key)
{
    QVariantMap out = map;
    out.insert(key, value);
    return out;
}

inline QVariantMap dictionaryByRemovingKey(const QVariantMap &map, const QString &key)
{
    QVariantMap out = map;
    out.remove(key);
    return out;
}

QVariantMap dictionaryByRemovingKeys(const QVariantMap &map, const QStringList &keys);
// Every top-level value that is the null placeholder (a null QVariant) becomes "".
QVariantMap dictionaryByReplacingNSNullWithEmptyStrings(const QVariantMap &map);
// Any of the keys has a (non-null) value; false for no keys.
bool containsAny(const QVariantMap &map, const QStringList &keys);
// Every one of the keys has a value; true for no keys.
bool containsAll(const QVariantMap &map, const QStringList &keys);
// Appends the object to the list stored under the key, which is made when absent.
void addObject(QVariantMap &map, const QVariant &object, const QString &toMutableArrayAtKey);
// Adds every entry of `other`, except that an incoming empty text does not replace a
// value the dictionary already has.
void addEntriesFromDictionaryWithoutOverwritingWithEmptyStrings(QVariantMap &map, const QVariantMap &other);

// ---- Objects

// A new object of the class with each entry set as the property of the same name.
template <typename T>
requires std::derived_from<T, QObject> T *newWith(const QVariantMap &properties, QObject *parent = nullptr)
{
    auto *object = new T(parent);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        object->setProperty(it.key().toUtf8().constData(), it.value());
    return object;
}
