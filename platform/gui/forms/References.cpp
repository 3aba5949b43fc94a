#include "platform/gui/forms/References.h"

#include "platform/gui/forms/Properties.h"

#include <QWidget>

namespace {

// A property holding a control: a field of the form that its description fills.
bool IsComponentField(const QMetaProperty& property)
{
    const QMetaType type = property.metaType();
    return IsObjectPointer(type) && type.metaObject() &&
           type.metaObject()->inherits(&QWidget::staticMetaObject);
}

} // namespace

void TFormReferences::Add(const QString& name, QWidget& component, const TFormContext& context)
{
    if (FComponents.contains(name))
        FailAt(context, QStringLiteral("a component of that name already exists"));
    FComponents.insert(name, &component);
}

void TFormReferences::AssignField(const QString& name, QWidget& component, const TFormContext& context)
{
    const QMetaProperty field = FindProperty(FForm, name);
    if (!field.isValid())
        return;
    if (!IsObjectPointer(field.metaType()) || !field.write(&FForm, QVariant::fromValue<QObject*>(&component)))
        FailAt(context, QStringLiteral("the form's field %1 is of type %2, not %3")
                            .arg(name, QLatin1String(field.typeName()),
                                 QLatin1String(component.metaObject()->className())));
}

void TFormReferences::Defer(QObject& target, const QMetaProperty& property, const TFormContext& context)
{
    FReferences.append({&target, property, context});
}

void TFormReferences::Resolve(const TFormContext& formContext) const
{
    // Qt converts a QObject* into the property's pointer type when the object is of that class (or derived
    // from it) and refuses the write otherwise, which is reported here.
    for (const TReference& reference : FReferences) {
        QObject* component = FComponents.value(reference.Context.Value);
        if (!component)
            FailAt(reference.Context, QStringLiteral("the form has no component of that name"));
        WriteProperty(*reference.Target, reference.Property, QVariant::fromValue(component),
                      reference.Context,
                      QStringLiteral("a %1 does not fit a property of type %2")
                          .arg(QLatin1String(component->metaObject()->className()),
                               QLatin1String(reference.Property.typeName())));
    }
    // A field left empty would be a misspelt or missing object, found only when the program first touches
    // that control.
    const QMetaObject& form = *FForm.metaObject();
    for (int i = 0; i < form.propertyCount(); ++i) {
        const QMetaProperty field = form.property(i);
        if (IsComponentField(field) && !FComponents.contains(QLatin1String(field.name())))
            FailAt(formContext, QStringLiteral("the description has no object for the form's field %1")
                                    .arg(QLatin1String(field.name())));
    }
}
