// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "valuetransformers.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class NotificationCenter;
class UserDefaults;

// Where a bound value comes from: a getter, and what tells that its value changed.
class ValueSource final
{
public:
    // A getter read whenever the binding is updated, with nothing that announces a change.
    static ValueSource fromGetter(std::function<QVariant()> getter);

    // A getter and a signal of `sender` that announces a change.
    template <typename Sender, typename Signal>
    static ValueSource fromSignal(const Sender *sender, Signal signal, std::function<QVariant()> getter)
    {
        ValueSource source = fromGetter(std::move(getter));
        source.m_connect = [sender = QPointer<const Sender>(sender), signal](QObject *context,
                                                                             const std::function<void()> &changed) {
            if (sender)
                QObject::connect(sender.data(), signal, context, [changed] { changed(); });
            return std::function<void()>();
        };
        return source;
    }

    // A property of an object, followed through its notify signal (QCheckBox's
    // "checked", QComboBox's "currentIndex").
    static ValueSource fromProperty(QObject *object, const char *property);

    // A settings key, read again whenever the notification is posted (from any thread;
    // the binding updates on its own thread).
    static ValueSource fromDefaults(UserDefaults *defaults, const QString &key, const QString &changeNotification,
                                    NotificationCenter *center);

    QVariant value() const { return m_getter ? m_getter() : QVariant(); }

private:
    friend class Binding;
    std::function<QVariant()> m_getter;
    // Calls `changed` on the context's thread whenever the value may have changed, for
    // as long as the context lives; answers what undoes that when the context goes.
    std::function<std::function<void()>(QObject *context, const std::function<void()> &changed)> m_connect;
};

// Keeps a property of an object (a widget's "enabled", "visible" or "hidden") equal to
// the source's value passed through a named transformer. Made by bind(); lives as a
// child of the target.
class Binding final : public QObject
{
    Q_OBJECT
public:
    Binding(QObject *target, QByteArray property, ValueSource source,
            std::shared_ptr<const ValueTransformer> transformer);
    ~Binding() override;

public Q_SLOTS:
    // Reads the source and sets the property now (also for changes made while the
    // source's signals were blocked).
    void update();

public:
    // The value the property is given.
    QVariant transformedValue() const;

private:
    QObject *m_target;
    QByteArray m_property;
    ValueSource m_source;
    std::shared_ptr<const ValueTransformer> m_transformer;
    std::function<void()> m_disconnect;
};

// Binds the target's property to the source through the transformer of that name (an
// empty name passes the value through) and sets it at once. Null, with a warning, for
// a transformer name that is none or a null target.
//     bind(deleteButton, "enabled", ValueSource::fromProperty(list, "count"),
//          QStringLiteral("NonemptyArrayValueTransformer"));
Binding *bind(QObject *target, const char *property, const ValueSource &source, const QString &transformerName);
