/*
 * Turns a handler name from a form description into a callable kept in a QVariant. FindEventType
 * picks the table row for the property's type; the row's Takes compares a form method's parameters
 * with the event's, and its Bind wraps the method in a std::function. BindEvent tries the form's
 * methods in turn and raises an error if none fits. Callers ask IsEventType first, as BindEvent
 * needs a type that has a row.
 */
#include "platform/gui/forms/Events.h"

#include "platform/gui/ControlTypes.h"

#include <QMetaMethod>
#include <QPointer>
#include <functional>
#include <memory>

namespace {

// Qt keeps no type of a reference parameter, only its name; "TObject*" is the name of QObject* here.
QMetaType ParameterType(const QMetaMethod& method, int index)
{
    if (const QMetaType type = method.parameterMetaType(index); type.isValid())
        return type;
    // The static's initialiser registers the alias once, before the fromName below can need it.
    static const bool aliasKnown = [] {
        QMetaType::registerNormalizedTypedef("TObject*", QMetaType::fromType<TObject*>());
        return true;
    }();
    Q_UNUSED(aliasKnown);
    QByteArray name = method.parameterTypeName(index);
    if (!name.endsWith('&'))
        return {};
    name.chop(1);
    return QMetaType::fromName(name);
}

// An event property of type std::function<void(Args...)> is bound to the form's slot of the handler's name
// taking the same parameters.
template <class E> struct TEventBinding;
template <class... Args> struct TEventBinding<std::function<void(Args...)>>
{
    static bool Takes(const QMetaMethod& method)
    {
        // References are stripped because ParameterType drops the & too, so both sides compare as
        // plain types.
        const QMetaType types[] = {QMetaType::fromType<std::remove_reference_t<Args>>()...};
        if (method.parameterCount() != int(sizeof...(Args)))
            return false;
        for (int i = 0; i < method.parameterCount(); ++i)
            if (ParameterType(method, i) != types[i])
                return false;
        return true;
    }

    static QVariant Bind(QObject& form, const QMetaMethod& method)
    {
        // The control holding the event may outlive the form; the QPointer then turns null and the
        // call does nothing.
        QPointer<QObject> target = &form;
        const int index = method.methodIndex();
        return QVariant::fromValue(std::function<void(Args...)>([target, index](Args... args) {
            if (!target)
                return;
            // Slot 0 is for a return value, which is not wanted. The others are addresses of the
            // arguments, so a slot with a reference parameter changes the caller's own variable.
            void* argv[] = {nullptr, const_cast<void*>(static_cast<const void*>(std::addressof(args)))...};
            QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, index, argv);
        }));
    }
};

struct TEventType
{
    QMetaType Type;
    bool (*Takes)(const QMetaMethod&);
    QVariant (*Bind)(QObject&, const QMetaMethod&);
};

template <class E> TEventType EventType()
{
    return {QMetaType::fromType<E>(), &TEventBinding<E>::Takes, &TEventBinding<E>::Bind};
}

// The event types that a description may bind, null when the property is no event.
const TEventType* FindEventType(QMetaType type)
{
    // A type without a row here is no event to IsEventType. A new row needs a std::function type
    // returning void, the only shape TEventBinding covers.
    static const TEventType types[] = {
        EventType<TNotifyEvent>(),   EventType<TMouseEvent>(),    EventType<TMouseMoveEvent>(),
        EventType<TDragDropEvent>(), EventType<TDragOverEvent>(), EventType<TStartDragEvent>(),
    };
    for (const TEventType& event : types)
        if (event.Type == type)
            return &event;
    return nullptr;
}

} // namespace

bool IsEventType(QMetaType type)
{
    return FindEventType(type) != nullptr;
}

QVariant BindEvent(QMetaType type, QObject& form, const QString& handler, const TFormContext& context)
{
    const TEventType* event = FindEventType(type);
    Q_ASSERT(event);
    const QMetaObject& meta = *form.metaObject();
    const QByteArray wanted = handler.toUtf8();
    // The count includes inherited methods, base class first, and the first match wins. Overloads
    // of the name with other parameters are passed over.
    for (int i = 0; i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal && method.name() == wanted && event->Takes(method))
            return event->Bind(form, method);
    }
    FailAt(context, QStringLiteral("the form has no handler of that name taking the event's parameters"));
}
