// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>

class QObject;

// A key for values attached to objects. Keys are compared by identity, so a key is a
// long-lived object (usually a static) and the same one sets and reads a value:
//     static const AssociationKey kRowKey;
//     setAssociatedValue(button, row, kRowKey);
class AssociationKey final
{
public:
    constexpr AssociationKey() = default;
    AssociationKey(const AssociationKey &) = delete;
    AssociationKey &operator=(const AssociationKey &) = delete;
};

// The fixed key of the single-value form.
extern const AssociationKey LumawerkAssociatedValue;

// Attaches a value to an object under a key; a null QVariant removes it. The value is
// held (copied) until it is replaced or the object is destroyed. Setting and reading
// are atomic and may happen on any thread.
void setAssociatedValue(const QObject *object, const QVariant &value, const AssociationKey &key);
// The value attached under the key; a null QVariant when there is none.
QVariant associatedValueForKey(const QObject *object, const AssociationKey &key);

// The same under LumawerkAssociatedValue.
void setAssociatedValue(const QObject *object, const QVariant &value);
QVariant associatedValue(const QObject *object);
