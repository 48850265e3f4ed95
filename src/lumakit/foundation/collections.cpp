// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "collections.h"

#include <QRandomGenerator>
#include <QVariantHash>

// Carries the dynamically typed half of the list and dictionary operations, working on QVariant
// elements whose type is known only at run time. The keyed search and the keyed sorts read their
// elements through valueForKey, so maps, hashes and objects can be mixed in one list. Functions
// that return a container edit a local copy, while the last two write into the caller's map. No
// state is kept between calls.
qsizetype randomIndexBelow(qsizetype count)
{
    return count <= 0 ? 0 : qsizetype(QRandomGenerator::global()->bounded(quint64(count)));
}

QVariant valueForKey(const QVariant &element, const QString &key)
{
    switch (element.metaType().id()) {
    case QMetaType::QVariantMap:
        return element.toMap().value(key);
    case QMetaType::QVariantHash:
        return element.toHash().value(key);
    default:
        break;
    }
    // A null object pointer falls through to the null answer below, as does any other type.
    if (element.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        if (const QObject *object = element.value<QObject *>())
            return object->property(key.toUtf8().constData());
    }
    return {};
}

bool containsDictionaryWithKey(const QVariantList &list, const QString &key, const QVariant &value)
{
    return std::any_of(list.begin(), list.end(), [&](const QVariant &element) {
        const QVariant found = valueForKey(element, key);
        // The validity test keeps an element without the key from matching a null `value`, so
        // searching for null finds nothing.
        return found.isValid() && found == value;
    });
}

namespace {
// A pair that has no order answers false both ways, which the stable sorts take as a tie.
bool variantLess(const QVariant &a, const QVariant &b) { return QVariant::compare(a, b) == QPartialOrdering::Less; }
} // namespace

QVariantList sorted(const QVariantList &list)
{
    QVariantList out = list;
    std::stable_sort(out.begin(), out.end(), variantLess);
    return out;
}

QVariantList sortedArrayByKey(const QVariantList &list, const QString &key, bool ascending)
{
    QVariantList out = list;
    std::stable_sort(out.begin(), out.end(), [&](const QVariant &a, const QVariant &b) {
        const QVariant x = valueForKey(a, key);
        const QVariant y = valueForKey(b, key);
        // Descending swaps the arguments instead of negating the result: a negated test would call
        // equal values less than each other, which std::stable_sort does not allow.
        return ascending ? variantLess(x, y) : variantLess(y, x);
    });
    return out;
}

QVariantList sortedArrayByKey(const QVariantList &list, const QString &key, Qt::CaseSensitivity sensitivity)
{
    QVariantList out = list;
    std::stable_sort(out.begin(), out.end(), [&](const QVariant &a, const QVariant &b) {
        // The order is that of texts, not numbers: "10" comes before "9".
        return QString::compare(stringValue(valueForKey(a, key)), stringValue(valueForKey(b, key)), sensitivity) < 0;
    });
    return out;
}

QVariantList flattenedArray(const QVariantList &list)
{
    QVariantList out;
    for (const QVariant &element : list) {
        const int type = element.metaType().id();
        // The recursive result is spliced in element by element, so [1, [2, [3]]] gives [1, 2, 3]
        // and an empty nested list adds nothing. Maps stay whole.
        if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
            out.append(flattenedArray(element.toList()));
        else
            out.append(element);
    }
    return out;
}

QString joined(const QVariantList &list, const QString &separator)
{
    QStringList texts;
    texts.reserve(list.size());
    for (const QVariant &element : list)
        texts << stringValue(element);
    return texts.join(separator);
}

QString string(const QVariantList &list)
{
    // Starts as empty rather than null, so a list without texts still gives a non-null string.
    QString out = QStringLiteral("");
    for (const QVariant &element : list) {
        if (element.metaType().id() == QMetaType::QString)
            out += element.toString();
    }
    return out;
}

QVariantMap dictionary(const QVariantList &list)
{
    QVariantMap out;
    // Repeated texts collapse into one key.
    for (const QVariant &element : list)
        out.insert(stringValue(element), 1);
    return out;
}

QVariantMap dictionary(const QStringList &list)
{
    QVariantMap out;
    for (const QString &element : list)
        out.insert(element, 1);
    return out;
}

QVariantMap dictionaryByRemovingKeys(const QVariantMap &map, const QStringList &keys)
{
    QVariantMap out = map;
    for (const QString &key : keys)
        out.remove(key);
    return out;
}

QVariantMap dictionaryByReplacingNSNullWithEmptyStrings(const QVariantMap &map)
{
    QVariantMap out = map;
    for (auto it = out.begin(); it != out.end(); ++it) {
        // Only top-level values are tested; a null inside a nested map or list stays.
        if (!it.value().isValid() || it.value().metaType().id() == QMetaType::Nullptr)
            it.value() = QStringLiteral("");
    }
    return out;
}

bool containsAny(const QVariantMap &map, const QStringList &keys)
{
    // Tests the value, not the key's presence: a key stored with a null QVariant counts as absent.
    return std::any_of(keys.begin(), keys.end(), [&](const QString &key) { return map.value(key).isValid(); });
}

bool containsAll(const QVariantMap &map, const QStringList &keys)
{
    return std::all_of(keys.begin(), keys.end(), [&](const QString &key) { return map.value(key).isValid(); });
}

void addObject(QVariantMap &map, const QVariant &object, const QString &toMutableArrayAtKey)
{
    QVariantList list = map.value(toMutableArrayAtKey).toList();
    list.append(object);
    // The list above is a copy, so the append reaches the map only through this insert.
    map.insert(toMutableArrayAtKey, list);
}

void addEntriesFromDictionaryWithoutOverwritingWithEmptyStrings(QVariantMap &map, const QVariantMap &other)
{
    for (auto it = other.cbegin(); it != other.cend(); ++it) {
        const bool emptyText = it.value().metaType().id() == QMetaType::QString && it.value().toString().isEmpty();
        // An empty text is still added under a new key: {a: "x"} merged with {a: "", b: ""} gives
        // {a: "x", b: ""}. A null QVariant is not a text and does overwrite.
        if (emptyText && map.contains(it.key()))
            continue;
        map.insert(it.key(), it.value());
    }
}
