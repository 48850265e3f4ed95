// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/views/binding.h>
#include <lumakit/views/valuetransformers.h>
#include <platform/notificationcenter.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QThread>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// Looks transformers up by name, feeds them values and checks the int 0 or 1 that comes back, then
// uses them in bindings that drive widget properties. Slots ending in _data supply rows to the
// slot of the same name without the suffix, which fetches the columns by name. The registry is
// reached through static calls and so is shared by all the tests here. The binding tests cover an
// initial value set at once, then changes brought by a property, a signal, a posted notification
// or a call of update().
class TestValueTransformers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transform_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("valid e-mail") << u"ValidEmailValueTransformer"_s << QVariant(u"a@b.org"_s) << 1;
        // The whole text has to be an address: a match on the first line alone would give 1 here.
        QTest::newRow("valid then invalid line") << u"ValidEmailValueTransformer"_s << QVariant(u"a@b.org\nx"_s) << 0;
        QTest::newRow("valid e-mail of nil") << u"ValidEmailValueTransformer"_s << QVariant() << 0;
        QTest::newRow("valid e-mail of a number") << u"ValidEmailValueTransformer"_s << QVariant(5) << 0;
        // The inverse of the valid check, with no special case for nil: valid gives 0 for it, so
        // invalid gives 1.
        QTest::newRow("invalid e-mail of nil") << u"InvalidEmailValueTransformer"_s << QVariant() << 1;
        QTest::newRow("invalid e-mail of a valid one")
            << u"InvalidEmailValueTransformer"_s << QVariant(u"a@b.org"_s) << 0;
        QTest::newRow("empty list") << u"EmptyArrayValueTransformer"_s << QVariant(QVariantList{}) << 1;
        // Nil is no collection, so both the empty and the nonempty transformer give 0 for it. The
        // two are therefore not each other's inverse.
        QTest::newRow("empty of nil") << u"EmptyArrayValueTransformer"_s << QVariant() << 0;
        QTest::newRow("empty of an empty text") << u"EmptyArrayValueTransformer"_s << QVariant(u""_s) << 0;
        QTest::newRow("empty of a list") << u"EmptyArrayValueTransformer"_s << QVariant(QStringList{u"a"_s}) << 0;
        QTest::newRow("empty dictionary") << u"EmptyArrayValueTransformer"_s << QVariant(QVariantMap{}) << 1;
        QTest::newRow("nonempty of nil") << u"NonemptyArrayValueTransformer"_s << QVariant() << 0;
        QTest::newRow("nonempty list") << u"NonemptyArrayValueTransformer"_s << QVariant(QVariantList{1}) << 1;
        // In C++ -3 % 2 is -1, so a check for a remainder of exactly 1 would miss negative odd
        // numbers.
        QTest::newRow("odd −3") << u"OddValueTransformer"_s << QVariant(-3) << 1;
        QTest::newRow("even −3") << u"EvenValueTransformer"_s << QVariant(-3) << 0;
        QTest::newRow("odd 0") << u"OddValueTransformer"_s << QVariant(0) << 0;
        QTest::newRow("even 0") << u"EvenValueTransformer"_s << QVariant(0) << 1;
        // Nil counts as the number 0, which is even; the "equal to 0 of nil" row relies on the
        // same rule.
        QTest::newRow("even of nil") << u"EvenValueTransformer"_s << QVariant() << 1;
        // The number is read from the start of the text, past the leading space and up to the
        // first character that does not belong to it: " 7 dwarfs" counts as 7.
        QTest::newRow("odd of a text") << u"OddValueTransformer"_s << QVariant(u" 7 dwarfs"_s) << 1;
        QTest::newRow("smaller than 3: 2") << u"Smallerthan3ValueTransformer"_s << QVariant(2) << 1;
        // The bound itself is excluded: 2 gives 1, 3 gives 0.
        QTest::newRow("smaller than 3: 3") << u"Smallerthan3ValueTransformer"_s << QVariant(3) << 0;
        QTest::newRow("larger than 3: 4") << u"Largerthan3ValueTransformer"_s << QVariant(4) << 1;
        QTest::newRow("different to 0: 0") << u"Differentto0ValueTransformer"_s << QVariant(0) << 0;
        QTest::newRow("different to 0: true") << u"Differentto0ValueTransformer"_s << QVariant(true) << 1;
        QTest::newRow("equal to 99") << u"Equalto99ValueTransformer"_s << QVariant(u"99"_s) << 1;
        QTest::newRow("equal to 0 of nil") << u"Equalto0ValueTransformer"_s << QVariant() << 1;
        // A name without a number compares with 0, so this asks whether 1 > 0.
        QTest::newRow("larger than without a number") << u"LargerthanValueTransformer"_s << QVariant(1) << 1;
        // 1e12 does not fit in 32 bits. Keeping just its low 32 bits would give -727379968, which
        // is not above 99, so this row tells clamping from wrapping.
        QTest::newRow("large number saturates") << u"Largerthan99ValueTransformer"_s << QVariant(1e12) << 1;
        QTest::newRow("large negative saturates") << u"Smallerthan0ValueTransformer"_s << QVariant(-5e12) << 1;
        // Twenty digits overflow 64 bits as well. QString::toLongLong() answers 0 on overflow,
        // which would make the result 0 instead of 1.
        QTest::newRow("long text number saturates")
            << u"Largerthan99ValueTransformer"_s << QVariant(u"99999999999999999999"_s) << 1;
    }

    void transform()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const std::shared_ptr<const ValueTransformer> transformer = ValueTransformer::named(name);
        // A failed QVERIFY returns from the slot, so the calls below never run on a null pointer.
        QVERIFY(transformer);
        QCOMPARE(transformer->name(), name);
        QVERIFY(!transformer->allowsReverseTransformation());
        QCOMPARE(transformer->transformedValueClass(), QMetaType::fromType<int>());
        const QVariant result = transformer->transformedValue(value);
        // The type is checked apart from the value because toInt() converts: a bool true would
        // also compare equal to 1.
        QCOMPARE(result.metaType(), QMetaType::fromType<int>());
        QCOMPARE(result.toInt(), expected);
    }

    // A comparisonValue of -1 stands both for names that are not found and for found transformers
    // that compare with no number, such as the odd one.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        QTest::addColumn<qint64>("comparisonValue"); // −1: no comparison transformer
        QTest::newRow("0") << u"Equalto0ValueTransformer"_s << true << qint64(0);
        QTest::newRow("42") << u"Largerthan42ValueTransformer"_s << true << qint64(42);
        QTest::newRow("99") << u"Smallerthan99ValueTransformer"_s << true << qint64(99);
        QTest::newRow("kind without number") << u"DifferenttoValueTransformer"_s << true << qint64(0);
        // Together with the row for 99 this fixes the upper end of the accepted numbers. The next
        // row refuses 07, so a number has no second spelling with a leading zero.
        QTest::newRow("100 is none") << u"Largerthan100ValueTransformer"_s << false << qint64(-1);
        QTest::newRow("leading zero is none") << u"Largerthan07ValueTransformer"_s << false << qint64(-1);
        QTest::newRow("negative is none") << u"Largerthan-1ValueTransformer"_s << false << qint64(-1);
        QTest::newRow("unknown") << u"NoSuchValueTransformer"_s << false << qint64(-1);
        // These two are names of base classes, which must not be handed out as transformers.
        QTest::newRow("abstract base") << u"NumericComparisonValueTransformer"_s << false << qint64(-1);
        QTest::newRow("parity base") << u"BaseValueTransformer"_s << false << qint64(-1);
        QTest::newRow("empty") << QString() << false << qint64(-1);
        QTest::newRow("odd") << u"OddValueTransformer"_s << true << qint64(-1);
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, known);
        QFETCH(qint64, comparisonValue);
        const auto transformer = valueTransformerForName(name);
        QCOMPARE(bool(transformer), known);
        if (!transformer)
            return;
        // Comparing shared pointers compares addresses, so an equal but newly made transformer
        // would fail here.
        QCOMPARE(ValueTransformer::named(name), transformer); // registered once
        // The cast gives null for a transformer of another kind, and the next line turns that into
        // the -1 of the table.
        const auto *comparison = dynamic_cast<const NumericComparisonValueTransformer *>(transformer.get());
        QCOMPARE(comparison ? comparison->comparisonValue() : -1, comparisonValue);
    }

    void registryFromManyThreads()
    {
        // Every thread asks for the same names at once and must get the same instances.
        const QStringList names{u"Equalto5ValueTransformer"_s, u"Smallerthan17ValueTransformer"_s,
                                u"EvenValueTransformer"_s};
        // Sized up front and never grown, so the references the threads hold to its elements stay
        // valid. Each thread appends to its own inner vector, which is why no lock is needed.
        std::vector<std::vector<const ValueTransformer *>> seen(8);
        std::vector<std::thread> threads;
        for (auto &mine : seen)
            threads.emplace_back([&names, &mine] {
                for (const QString &name : names)
                    mine.push_back(ValueTransformer::named(name).get());
            });
        // All threads are joined before the first check: a failing check returns from the slot,
        // and destroying a thread that is still joinable ends the program.
        for (std::thread &thread : threads)
            thread.join();
        for (const auto &mine : seen) {
            // The size comes first because eight empty lists would also be equal, and front()
            // needs an element.
            QCOMPARE(mine.size(), size_t(3));
            QCOMPARE(mine, seen.front());
            QVERIFY(mine.front() != nullptr);
        }
    }

    void ownTransformer()
    {
        class Negation final : public ValueTransformer
        {
        public:
            Negation() : ValueTransformer(QStringLiteral("NegationValueTransformer")) {}
            // Both branches are int, so the variant holds an int like the results of the built-in
            // transformers, and true gives 0.
            QVariant transformedValue(const QVariant &value) const override { return value.toBool() ? 0 : 1; }
        };
        ValueTransformer::setValueTransformer(std::make_shared<Negation>(), u"NegationValueTransformer"_s);
        QCOMPARE(ValueTransformer::named(u"NegationValueTransformer"_s)->transformedValue(true), QVariant(0));
        // Setting null under a name removes the entry, which would otherwise stay registered after
        // this test.
        ValueTransformer::setValueTransformer(nullptr, u"NegationValueTransformer"_s);
        QVERIFY(!ValueTransformer::named(u"NegationValueTransformer"_s));
    }

    void bindingFollowsAProperty()
    {
        QCheckBox check;
        QLineEdit edit;
        QVERIFY(
            bind(&edit, "enabled", ValueSource::fromProperty(&check, "checked"), u"Differentto0ValueTransformer"_s));
        // A line edit starts enabled and the box starts unchecked, so being disabled here can only
        // come from the value applied by bind().
        QVERIFY(!edit.isEnabled()); // set at once
        check.setChecked(true);
        QVERIFY(edit.isEnabled());
        check.setChecked(false);
        QVERIFY(!edit.isEnabled());
    }

    void bindingFollowsASignalAndUpdatesOnRequest()
    {
        QComboBox combo;
        combo.addItems({u"a"_s, u"b"_s, u"c"_s});
        QCheckBox option;
        // The signal only says when to look; the value comes from the getter, which reads the
        // combo box afresh. Index 0 after filling the box differs from 2, so the option starts
        // disabled.
        Binding *binding = bind(&option, "enabled",
                                ValueSource::fromSignal(&combo, &QComboBox::currentIndexChanged,
                                                        [&combo] { return QVariant(combo.currentIndex()); }),
                                u"Equalto2ValueTransformer"_s);
        QVERIFY(binding);
        QVERIFY(!option.isEnabled());
        combo.setCurrentIndex(2);
        QVERIFY(option.isEnabled());
        {
            // Keeps currentIndexChanged from being sent for this change. The index is 0 afterwards
            // while the binding still shows the result for 2, until update() reads it again.
            const QSignalBlocker blocker(&combo);
            combo.setCurrentIndex(0);
        }
        QVERIFY(option.isEnabled()); // the change went unannounced
        binding->update();
        QVERIFY(!option.isEnabled());
    }

    void bindingHidesAWidget()
    {
        QWidget list;
        QVariantList items;
        Binding *binding = bind(&list, "hidden", ValueSource::fromGetter([&items] { return QVariant(items); }),
                                u"EmptyArrayValueTransformer"_s);
        QVERIFY(list.isHidden());
        // The getter sees this change because it holds the list by reference, but a plain getter
        // announces nothing, so update() has to be called.
        items << 1;
        binding->update();
        QVERIFY(!list.isHidden());
    }

    void bindingFollowsASetting()
    {
        UserDefaults defaults(QString{});
        NotificationCenter center;
        const QString changed = u"AddressChanged"_s;
        QLineEdit send;
        {
            QVERIFY(bind(&send, "enabled", ValueSource::fromDefaults(&defaults, u"Address"_s, changed, &center),
                         u"ValidEmailValueTransformer"_s));
            QVERIFY(!send.isEnabled());
            defaults.setObject(u"someone@example.org"_s, u"Address"_s);
            QVERIFY(!send.isEnabled()); // not announced yet
            center.post(changed);
            QVERIFY(send.isEnabled());

            // Posted on another thread: the binding updates on its own.
            defaults.setObject(u"nobody"_s, u"Address"_s);
            std::thread poster([&] { center.post(changed); });
            // The post has finished once the thread is joined, but a widget may be changed only in
            // its own thread. The check below therefore keeps running the event loop until the
            // update arrives.
            poster.join();
            QTRY_VERIFY_WITH_TIMEOUT(!send.isEnabled(), 10000);
        }
        // Bindings go with their target, and their observers with them.
        auto *target = new QWidget;
        QVERIFY(bind(target, "enabled", ValueSource::fromDefaults(&defaults, u"Address"_s, changed, &center),
                     u"ValidEmailValueTransformer"_s));
        delete target;
        center.post(changed); // must not reach the deleted binding
    }

    void bindingWithAnUnknownName()
    {
        QWidget widget;
        // With an unknown transformer bind() returns null and leaves the target alone. The
        // getter's 0, if passed on untransformed, would have disabled the widget.
        QVERIFY(!bind(&widget, "enabled", ValueSource::fromGetter([] { return QVariant(0); }),
                      u"NoSuchValueTransformer"_s));
        QVERIFY(widget.isEnabled());
    }
};

ASHVAULT_TEST_MAIN(TestValueTransformers)
#include "tst_valuetransformers.moc"
