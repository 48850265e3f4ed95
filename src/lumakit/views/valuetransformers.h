// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

// Turns a bound value into another for a control's property (enabled, hidden) so that a
// form can say "enabled while the list is not empty" by naming a transformer. The
// transformers here are one-way and answer the number 0 or 1 (an int).
class ValueTransformer
{
public:
    virtual ~ValueTransformer() = default;

    virtual QVariant transformedValue(const QVariant &value) const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QMetaType transformedValueClass() const { return QMetaType::fromType<int>(); }
    // The name it is registered under.
    QString name() const { return m_name; }

    // The transformer registered under the name; for a name of the family below one is
    // made and registered on first use. Null for a name that is none. Thread-safe.
    //   ValidEmailValueTransformer, InvalidEmailValueTransformer,
    //   EmptyArrayValueTransformer, NonemptyArrayValueTransformer,
    //   OddValueTransformer, EvenValueTransformer,
    //   Smallerthan/Largerthan/Equalto/Differentto + ValueTransformer (against 0), and
    //   the same with a number 0 to 99 before "ValueTransformer" (Largerthan42…).
    static std::shared_ptr<const ValueTransformer> named(const QString &name);
    // Registers a transformer under a name, replacing any there; null removes it.
    static void setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString &name);

protected:
    explicit ValueTransformer(QString name) : m_name(std::move(name)) {}

private:
    QString m_name;
};

inline std::shared_ptr<const ValueTransformer> valueTransformerForName(const QString &name)
{
    return ValueTransformer::named(name);
}

// The value read as a 32-bit signed integer: a number's integer part (saturated), a
// text's leading integer ("  12abc" is 12), 0 for nil and anything else.
qint32 integerValue(const QVariant &value);

// 1 for a text whose every line is a valid e-mail address; 0 otherwise (nil included).
class ValidEmailValueTransformer final : public ValueTransformer
{
public:
    ValidEmailValueTransformer() : ValueTransformer(QStringLiteral("ValidEmailValueTransformer")) {}
    QVariant transformedValue(const QVariant &value) const override;
};

// The opposite: 1 for nil, for non-texts and for texts with an invalid line.
class InvalidEmailValueTransformer final : public ValueTransformer
{
public:
    InvalidEmailValueTransformer() : ValueTransformer(QStringLiteral("InvalidEmailValueTransformer")) {}
    QVariant transformedValue(const QVariant &value) const override;
};

// 1 for a list, dictionary or set with no elements; 0 otherwise, nil included.
class EmptyArrayValueTransformer final : public ValueTransformer
{
public:
    EmptyArrayValueTransformer() : ValueTransformer(QStringLiteral("EmptyArrayValueTransformer")) {}
    QVariant transformedValue(const QVariant &value) const override;
};

// 1 for a list, dictionary or set with elements; 0 otherwise, nil included.
class NonemptyArrayValueTransformer final : public ValueTransformer
{
public:
    NonemptyArrayValueTransformer() : ValueTransformer(QStringLiteral("NonemptyArrayValueTransformer")) {}
    QVariant transformedValue(const QVariant &value) const override;
};

// The parity transformers, registered under their names the first time one is asked for.
class BaseValueTransformer : public ValueTransformer
{
protected:
    using ValueTransformer::ValueTransformer;
};

class OddValueTransformer final : public BaseValueTransformer
{
public:
    OddValueTransformer() : BaseValueTransformer(QStringLiteral("OddValueTransformer")) {}
    QVariant transformedValue(const QVariant &value) const override;
};

class EvenValueTransformer final : public BaseValueTransformer
{
public:
    EvenValueTransformer() : BaseValueTransformer(QStringLiteral("EvenValueTransformer")) {}
    QVariant transformedValue(const QVariant &value) const override;
};

// Compares the value's integer value with a number taken from the name: the digits
// between the kind and "ValueTransformer" (Largerthan42ValueTransformer: 42), 0 when
// there are none.
class NumericComparisonValueTransformer : public ValueTransformer
{
public:
    qint64 comparisonValue() const { return m_comparisonValue; }
    // The number in a name: what is left once the letters at both ends are removed.
    static qint64 comparisonValueOfName(const QString &name);

protected:
    explicit NumericComparisonValueTransformer(const QString &name)
        : ValueTransformer(name), m_comparisonValue(comparisonValueOfName(name))
    {
    }

private:
    qint64 m_comparisonValue;
};

class SmallerthanValueTransformer final : public NumericComparisonValueTransformer
{
public:
    explicit SmallerthanValueTransformer(const QString &name = QStringLiteral("SmallerthanValueTransformer"))
        : NumericComparisonValueTransformer(name)
    {
    }
    QVariant transformedValue(const QVariant &value) const override;
};

class LargerthanValueTransformer final : public NumericComparisonValueTransformer
{
public:
    explicit LargerthanValueTransformer(const QString &name = QStringLiteral("LargerthanValueTransformer"))
        : NumericComparisonValueTransformer(name)
    {
    }
    QVariant transformedValue(const QVariant &value) const override;
};

class EqualtoValueTransformer final : public NumericComparisonValueTransformer
{
public:
    explicit EqualtoValueTransformer(const QString &name = QStringLiteral("EqualtoValueTransformer"))
        : NumericComparisonValueTransformer(name)
    {
    }
    QVariant transformedValue(const QVariant &value) const override;
};

class DifferenttoValueTransformer final : public NumericComparisonValueTransformer
{
public:
    explicit DifferenttoValueTransformer(const QString &name = QStringLiteral("DifferenttoValueTransformer"))
        : NumericComparisonValueTransformer(name)
    {
    }
    QVariant transformedValue(const QVariant &value) const override;
};
