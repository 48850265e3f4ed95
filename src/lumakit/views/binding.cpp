// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "binding.h"

#include <lumakit/core/log.h>
#include <platform/notificationcenter.h>
#include <platform/userdefaults.h>

#include <QMetaProperty>
#include <QThread>
#include <QWidget>

// Keeps a property of a target object equal to a value read from elsewhere. A ValueSource pairs a
// getter with an optional connect function; Binding calls connect once, and each change then runs
// update, which reads the getter afresh, applies the transformer and writes the property. What
// connect returns undoes the connection and is run by Binding's destructor. A source without a
// connect function is read only when the binding is made or update is called.
ValueSource ValueSource::fromGetter(std::function<QVariant()> getter)
{
    ValueSource source;
    source.m_getter = std::move(getter);
    return source;
}

ValueSource ValueSource::fromProperty(QObject *object, const char *property)
{
    const QPointer<QObject> guarded(object);
    const QByteArray name(property);
    // Once the object is destroyed the guarded pointer is null and the getter gives an empty
    // value.
    ValueSource source =
        fromGetter([guarded, name] { return guarded ? guarded->property(name.constData()) : QVariant(); });
    if (!object)
        return source;
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(property);
    // Without a notify signal there is nothing to listen to, so the source keeps its getter only.
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return source;
    const QMetaMethod notify = meta->property(index).notifySignal();
    // The binding's update() is a slot, so the notify signal connects to it directly.
    source.m_connect = [guarded, notify](QObject *context, const std::function<void()> &) {
        // The slot is looked up by name at run time, so the context's class must declare update()
        // as a slot; renaming it would break this without a compile error.
        const QMetaObject *meta = context->metaObject();
        if (guarded)
            QObject::connect(guarded.data(), notify, context, meta->method(meta->indexOfSlot("update()")));
        // Nothing to undo: Qt cuts the connection itself when either object is destroyed.
        return std::function<void()>();
    };
    return source;
}

ValueSource ValueSource::fromDefaults(UserDefaults *defaults, const QString &key, const QString &changeNotification,
                                      NotificationCenter *center)
{
    // The defaults object and the centre are held as plain pointers, so both must outlive the
    // bindings made from this source.
    ValueSource source = fromGetter([defaults, key] { return defaults->objectForKey(key); });
    source.m_connect = [center, changeNotification](QObject *context, const std::function<void()> &changed) {
        const QPointer<QObject> guarded(context);
        const NotificationCenter::Token token =
            center->addObserver(changeNotification, [guarded, changed](const NotificationCenter::Notification &) {
                if (!guarded)
                    return;
                // The notice may be posted from another thread, while the target must be changed
                // on its own; in that case the update is queued there.
                if (guarded->thread() == QThread::currentThread())
                    changed();
                else
                    QMetaObject::invokeMethod(
                        guarded.data(),
                        [guarded, changed] {
                            if (guarded)
                                changed();
                        },
                        Qt::QueuedConnection);
            });
        // The centre does not know the binding's lifetime, so the observer has to be removed
        // explicitly.
        return std::function<void()>([center, token] { center->removeObserver(token); });
    };
    return source;
}

// The target is also the QObject parent, so the binding is deleted along with it.
Binding::Binding(QObject *target, QByteArray property, ValueSource source,
                 std::shared_ptr<const ValueTransformer> transformer)
    : QObject(target), m_target(target), m_property(std::move(property)), m_source(std::move(source)),
      m_transformer(std::move(transformer))
{
    // Connecting comes before the first update, so a change between the two steps is not missed.
    if (m_source.m_connect)
        m_disconnect = m_source.m_connect(this, [this] { update(); });
    update();
}

Binding::~Binding()
{
    if (m_disconnect)
        m_disconnect();
}

QVariant Binding::transformedValue() const
{
    const QVariant value = m_source.value();
    return m_transformer ? m_transformer->transformedValue(value) : value;
}

void Binding::update()
{
    const QVariant value = transformedValue();
    // "hidden" is a widget state without a property of its own.
    if (m_property == "hidden") {
        // On a target that is not a widget, "hidden" has no effect.
        if (auto *widget = qobject_cast<QWidget *>(m_target))
            widget->setHidden(value.toBool());
        return;
    }
    const QMetaObject *meta = m_target->metaObject();
    const int index = meta->indexOfProperty(m_property.constData());
    // A bool property gets a real bool: an empty value becomes false, the number 2 becomes true. A
    // name the class does not declare has index -1 and is set as a dynamic property.
    if (index >= 0 && meta->property(index).metaType().id() == QMetaType::Bool)
        m_target->setProperty(m_property.constData(), value.toBool());
    else
        m_target->setProperty(m_property.constData(), value);
}

Binding *bind(QObject *target, const char *property, const ValueSource &source, const QString &transformerName)
{
    std::shared_ptr<const ValueTransformer> transformer;
    if (!transformerName.isEmpty()) {
        transformer = ValueTransformer::named(transformerName);
        // An unknown transformer name yields no binding at all, rather than one that shows the
        // untransformed value.
        if (!transformer) {
            lw_log_level(LogWarning, QStringLiteral("Warning: no value transformer named %@"), transformerName);
            return nullptr;
        }
    }
    if (!target)
        return nullptr;
    // The target owns the result, so the caller need not delete it.
    return new Binding(target, property, source, std::move(transformer));
}
