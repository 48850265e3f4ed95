// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/core/predicatefiltering.h>
#include <lumakit/foundation/collections.h>

using namespace Qt::StringLiterals;

class TestCollections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The safe accessor takes plain indexes and gives nothing outside 0 to 2. The slicing one
    // counts negative indexes from the end: in a list of three, -1 is the last element and -4 lies
    // before the first.
    void accessors()
    {
        const QList<int> list{1, 2, 3};
        QCOMPARE(safeObjectAtIndex(list, 3), std::nullopt);
        QCOMPARE(safeObjectAtIndex(list, -1), std::nullopt);
        QCOMPARE(safeObjectAtIndex(list, 2), 3);
        QCOMPARE(slicingObjectAtIndex(list, -1), 3);
        QCOMPARE(slicingObjectAtIndex(list, -4), std::nullopt);
        QCOMPARE(randomObject(QList<int>{}), std::nullopt);
        QVERIFY(list.contains(*randomObject(list)));
        // 5 occurs three times and 4 twice, so the first element is not simply returned.
        QCOMPARE(mostFrequentObject(QList<int>{4, 5, 5, 4, 5}), 5);
        QCOMPARE(mostFrequentObject(QList<int>{}), std::nullopt);
        QCOMPARE(fullRange(list), (IndexRange{0, 3}));
        QVERIFY(empty(QList<int>{}));
    }

    void slicing_data()
    {
        QTest::addColumn<QString>("operation");
        // For clamp the index is the greatest length to keep; for the others it is a position. A
        // "to" position is not included itself, so 1 keeps one element.
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("clamp") << u"clamp"_s << 2 << QList<int>{1, 2};
        QTest::newRow("clamp beyond") << u"clamp"_s << 9 << QList<int>{1, 2, 3, 4};
        QTest::newRow("from") << u"from"_s << 1 << QList<int>{2, 3, 4};
        QTest::newRow("from beyond") << u"from"_s << 9 << QList<int>{};
        QTest::newRow("to") << u"to"_s << 1 << QList<int>{1};
        // A negative index has the length added: 4 - 1 = 3, so "from" starts at the last element
        // and "to" stops just before it. For -9 the sum is still negative, and nothing is left.
        QTest::newRow("slicing from −1") << u"slicingFrom"_s << -1 << QList<int>{4};
        QTest::newRow("slicing to −1") << u"slicingTo"_s << -1 << QList<int>{1, 2, 3};
        QTest::newRow("slicing to −9") << u"slicingTo"_s << -9 << QList<int>{};
    }

    void slicing()
    {
        QFETCH(QString, operation);
        QFETCH(int, index);
        QFETCH(QList<int>, expected);
        const QList<int> list{1, 2, 3, 4};
        QList<int> result;
        // A name that matches no branch ends in the last one, so a mistyped name in a row would
        // silently test slicingSubarrayToIndex().
        if (operation == u"clamp"_s)
            result = clamp(list, index);
        else if (operation == u"from"_s)
            result = subarrayFromIndex(list, index);
        else if (operation == u"to"_s)
            result = subarrayToIndex(list, index);
        else if (operation == u"slicingFrom"_s)
            result = slicingSubarrayFromIndex(list, index);
        else
            result = slicingSubarrayToIndex(list, index);
        QCOMPARE(result, expected);
    }

    void byOperationsLeaveTheReceiver()
    {
        const QList<int> list{1, 2, 1, 3};
        // 2 is already in the list, so it comes back unchanged; 4 is new and goes to the end.
        QCOMPARE(arrayByAddingNewObject(list, 2), list);
        QCOMPARE(arrayByAddingNewObject(list, 4), (QList<int>{1, 2, 1, 3, 4}));
        QCOMPARE(arrayByAddingObjectSafely(list, std::optional<int>()), list);
        QCOMPARE(arrayByAddingObjectSafely(QVariantList{1}, QVariant()), QVariantList{1});
        // The value comes before the position: 9 is put in at index 1.
        QCOMPARE(arrayByInsertingObject(list, 9, 1), (QList<int>{1, 9, 2, 1, 3}));
        // Removing takes out both 1s, whereas replacing, further down, changes just the first.
        QCOMPARE(arrayByRemovingObject(list, 1), (QList<int>{2, 3}));
        QCOMPARE(arrayByRemovingObject(list, 7), list);
        QCOMPARE(arrayByRemovingObjects(list, {1, 3}), QList<int>{2});
        QCOMPARE(arrayByRemovingObjectAtIndex(list, 9), list);
        // The indexes refer to positions in the original list. Elements 0 and 3 go, leaving 2 and
        // 1; removing one after the other without allowing for the shift would aim past the end.
        QCOMPARE(arrayByRemovingObjectsAtIndexes(list, {0, 3}), (QList<int>{2, 1}));
        QCOMPARE(arrayByReplacingObject(list, 1, 8), (QList<int>{8, 2, 1, 3}));
        QCOMPARE(arrayByReplacingObject(list, 7, 8), list);
        QCOMPARE(reverseArray(list), (QList<int>{3, 1, 2, 1}));
        QCOMPARE(sorted(list), (QList<int>{1, 1, 2, 3}));
        // The first occurrence of each value stays in its place, so the order is kept without
        // sorting.
        QCOMPARE(orderedSet(list), (QList<int>{1, 2, 3}));
        QCOMPARE(set(list), (QSet<int>{1, 2, 3}));
        // After all the calls the original must still hold its four elements.
        QCOMPARE(list, (QList<int>{1, 2, 1, 3}));
    }

    void identity()
    {
        QObject a, b, c;
        const QList<QObject *> list{&a, &b, nullptr, &a};
        QVERIFY(containsObjectIdenticalTo(list, &b));
        QVERIFY(!containsObjectIdenticalTo(list, &c));
        // Both slots that point to a are removed, and the null slot stays.
        QCOMPARE(arrayByRemovingObjectIdenticalTo(list, &a), (QList<QObject *>{&b, nullptr}));
        QCOMPARE(arrayByRemovingObjectsIdenticalTo(list, {&a, &b}), QList<QObject *>{nullptr});
        // a is at 0 and at 3, and the first position is reported; -1 stands for not found.
        QCOMPARE(getIndexOfPointer(list, &a), 0);
        QCOMPARE(getIndexOfPointer(list, &c), -1);
        // The cast gives the null a pointer type that the template can match with the list's
        // elements.
        QVERIFY(containsPointer(list, static_cast<QObject *>(nullptr)));
        qsizetype visited = 0;
        forEach(list, [&visited](QObject *) { ++visited; });
        QCOMPARE(visited, 4); // the empty slot included
    }

    void callbacks()
    {
        const QList<int> list{1, 2, 3};
        const auto halves =
            mapped(list, [](int n) { return n % 2 ? std::optional<int>() : std::optional<int>(n / 2); });
        QCOMPARE(halves, QList<int>{1});
        QCOMPARE(mapped(QVariantList{1, 2}, [](const QVariant &v) { return v.toInt() == 1 ? QVariant() : v; }),
                 QList<QVariant>{2});
        QCOMPARE(mapped(list, [](int n) { return n * 10; }), (QList<int>{10, 20, 30}));
        QCOMPARE(filtered(list, [](int n) { return n > 1; }), (QList<int>{2, 3}));
        QCOMPARE(reduce(QList<int>{}, [](int n) { return n; }), 0);
        QCOMPARE(reduce(QList<int>{2147483647, 2147483647}, [](int n) { return n; }), qint64(4294967294));
        int seen = 0;
        apply(list, [&seen](int n) { seen = seen * 10 + n; });
        QCOMPARE(seen, 123);
    }

    void extents()
    {
        // With no values the extents keep their starting limits, the largest and smallest 32-bit
        // integers. The difference is then -1, which real extents cannot give, so it marks the
        // empty case.
        const ValueExtents none = calculateExtentsOfValues(QList<int>{}, [](int n) { return n; });
        QCOMPARE(none.minimum, 2147483647);
        QCOMPARE(none.maximum, -2147483648LL);
        QCOMPARE(none.difference, -1);
        const ValueExtents some = calculateExtentsOfValues(QList<int>{5, -2, 9}, [](int n) { return n; });
        QCOMPARE(some.minimum, -2);
        QCOMPARE(some.maximum, 9);
        QCOMPARE(some.difference, 11);
        // The points are (1, -1) and (4, -4). Each axis is taken by itself, so the minimum (1, -4)
        // is not one of the points; the differences are 4 - 1 and -1 - (-4), both 3.
        const PointExtents points = calculateExtentsOfPoints(QList<int>{1, 4}, [](int n) { return Point64{n, -n}; });
        QCOMPARE(points.minimum, (Point64{1, -4}));
        QCOMPARE(points.maximum, (Point64{4, -1}));
        QCOMPARE(points.difference, (Point64{3, 3}));
        QCOMPARE(calculateExtentsOfPoints(QList<int>{}, [](int) { return Point64{}; }).difference, (Point64{-1, -1}));
    }

    void variantLists()
    {
        const QVariantList nested{1, QVariantList{2, QVariantList{3, QStringList{u"4"_s}}}, u"5"_s};
        // Nested lists are opened at any of the depths used here, including a QStringList inside a
        // QVariantList, and the order stays that of reading.
        QCOMPARE(flattenedArray(nested), (QVariantList{1, 2, 3, u"4"_s, u"5"_s}));
        const QVariantList mixed{u"a"_s, 1, u"b"_s};
        // string() joins the strings and leaves out the number, while the joins below turn it into
        // text.
        QCOMPARE(string(mixed), u"ab"_s);
        QCOMPARE(string(QVariantList{}), u""_s);
        QCOMPARE(joinedWithCommas(mixed), u"a,1,b"_s);
        QCOMPARE(joinedWithSpaces(QStringList{u"a"_s, u"b"_s}), u"a b"_s);
        QCOMPARE(stringValue(mixed), u"a 1 b"_s);
        QCOMPARE(dictionary(QStringList{u"x"_s, u"y"_s}), (QVariantMap{{u"x"_s, 1}, {u"y"_s, 1}}));
        QCOMPARE(literalString(QVariantList{u"a"_s, u"b"_s}), u"@[@\"a\", @\"b\"]"_s);

        const QVariantList people{QVariantMap{{u"name"_s, u"bob"_s}, {u"age"_s, 30}},
                                  QVariantMap{{u"name"_s, u"Alice"_s}, {u"age"_s, 4}},
                                  QVariantMap{{u"name"_s, u"carl"_s}, {u"age"_s, 12}}};
        // Reduces a list of people to their names, so that order and selection can be compared at
        // a glance.
        const auto names = [](const QVariantList &list) {
            QStringList out;
            for (const QVariant &v : list)
                out << v.toMap().value(u"name"_s).toString();
            return out;
        };
        QCOMPARE(names(sortedArrayByKey(people, u"age"_s)), QStringList({u"Alice"_s, u"carl"_s, u"bob"_s}));
        QCOMPARE(names(sortedArrayByKey(people, u"age"_s, false)), QStringList({u"bob"_s, u"carl"_s, u"Alice"_s}));
        // The capital A comes before the small letters even when case counts, so both kinds of
        // comparison give the same order for these names.
        QCOMPARE(names(sortedArrayByKey(people, u"name"_s)), QStringList({u"Alice"_s, u"bob"_s, u"carl"_s}));
        QCOMPARE(names(sortedArrayByKey(people, u"name"_s, Qt::CaseInsensitive)),
                 QStringList({u"Alice"_s, u"bob"_s, u"carl"_s}));
        QVERIFY(containsDictionaryWithKey(people, u"age"_s, 12));
        QVERIFY(!containsDictionaryWithKey(people, u"age"_s, 13));
        // 30 and 12 are above 10 and 4 is not. The result keeps the order of the input and is not
        // sorted by age.
        QCOMPARE(names(filteredUsingPredicateString(people, u"age > %@"_s, 10)), QStringList({u"bob"_s, u"carl"_s}));
        QVariantList files{u"a.crash"_s, u"b.txt"_s, u"c.crash"_s};
        // This variant changes the list it is given instead of returning a new one.
        filterUsingPredicateString(files, u"SELF ENDSWITH %@"_s, u".crash"_s);
        QCOMPARE(files, (QVariantList{u"a.crash"_s, u"c.crash"_s}));
        // A predicate that cannot be parsed lets nothing through: the result is empty although the
        // input has an element.
        QCOMPARE(filteredUsingPredicateString(QStringList{u"x"_s}, u"SELF ==="_s), QStringList{});
    }

    void modifiableLists()
    {
        QList<int> list{1, 2, 3, 4};
        // The target position counts after the element is taken out: without 1 the list is 2, 3,
        // 4, and index 2 puts it before the 4.
        moveObjectAtIndex(list, 0, 2);
        QCOMPARE(list, (QList<int>{2, 3, 1, 4}));
        // A target beyond the end is brought back to the end, so 2 becomes the last element.
        moveObjectAtIndex(list, 0, 99);
        QCOMPARE(list, (QList<int>{3, 1, 4, 2}));
        removeFirstObject(list);
        QCOMPARE(list, (QList<int>{1, 4, 2}));
        // 4 and 2 both pass the test, but only the first match is removed.
        removeObjectPassingTest(list, [](int n) { return n > 1; });
        QCOMPARE(list, (QList<int>{1, 2}));
        map(list, [](int n) { return n * 3; });
        QCOMPARE(list, (QList<int>{3, 6}));
        filter(list, [](int n) { return n > 3; });
        QCOMPARE(list, QList<int>{6});
        addNewObject(list, 6);
        QCOMPARE(list, QList<int>{6});
        QVariantList variants;
        // Null values are turned away by both helpers, and the second 1 is a duplicate, so a
        // single element remains.
        addObjectSafely(variants, QVariant());
        addNewObject(variants, QVariant());
        addNewObject(variants, QVariant(1));
        addNewObject(variants, QVariant(1));
        QCOMPARE(variants, QVariantList{1});
        removeFirstObject(variants);
        removeFirstObject(variants); // nothing left: nothing happens
        QVERIFY(variants.isEmpty());
    }

    void mutableCopiesAreIndependent()
    {
        const QVariantList original{1, 2};
        QVariantList copy = mutableObject(original);
        // Qt lists share their data until one of them is changed; append() gives the copy its own,
        // so the original keeps two elements.
        copy.append(3);
        QCOMPARE(original, (QVariantList{1, 2}));
        QCOMPARE(immutableObject(copy), (QVariantList{1, 2, 3}));
    }

    void dictionaries()
    {
        const QVariantMap map{{u"a"_s, 1}, {u"b"_s, QVariant()}, {u"c"_s, u""_s}};
        QCOMPARE(dictionaryBySettingValue(map, 2, u"a"_s).value(u"a"_s), 2);
        // Removing a key that is not there gives back an equal map.
        QCOMPARE(dictionaryByRemovingKey(map, u"zz"_s), map);
        QCOMPARE(dictionaryByRemovingKeys(map, {u"a"_s, u"b"_s}).keys(), QStringList{u"c"_s});
        const QVariantMap replaced = dictionaryByReplacingNSNullWithEmptyStrings(map);
        QCOMPARE(replaced.value(u"b"_s), QVariant(u""_s));
        QCOMPARE(replaced.value(u"a"_s), QVariant(1));
        QVERIFY(containsAny(map, {u"x"_s, u"a"_s}));
        QVERIFY(!containsAny(map, {u"x"_s, u"b"_s})); // a null value is no value
        // With no keys asked for, "any" is false and "all" is true, so callers with an empty key
        // list get opposite answers from the two.
        QVERIFY(!containsAny(map, {}));
        QVERIFY(containsAll(map, {}));
        QVERIFY(!containsAll(map, {u"a"_s, u"x"_s}));
        QCOMPARE(map.value(u"a"_s), QVariant(1)); // the receiver unchanged

        QVariantMap target{{u"name"_s, u"kept"_s}, {u"n"_s, 1}};
        // An empty string does not replace the existing name, but it is stored where the key is
        // new. Other values overwrite as usual, so n goes from 1 to 2.
        addEntriesFromDictionaryWithoutOverwritingWithEmptyStrings(
            target, {{u"name"_s, u""_s}, {u"n"_s, 2}, {u"new"_s, u""_s}});
        QCOMPARE(target, (QVariantMap{{u"name"_s, u"kept"_s}, {u"n"_s, 2}, {u"new"_s, u""_s}}));
        // The first call makes a list for the key and the second appends to it, giving 5, 6.
        addObject(target, 5, u"list"_s);
        addObject(target, 6, u"list"_s);
        QCOMPARE(target.value(u"list"_s), QVariant(QVariantList{5, 6}));
    }

    void newWithSetsProperties()
    {
        // The caller owns the new object, so it goes straight into a unique_ptr. The map's keys
        // are property names, set once the object exists.
        std::unique_ptr<QObject> object(newWith<QObject>({{u"objectName"_s, u"made"_s}}));
        QCOMPARE(object->objectName(), u"made"_s);
    }
};

ASHVAULT_TEST_MAIN(TestCollections)
#include "tst_collections.moc"
