#pragma once
// The components of a form by name: the form's fields they fill, and the properties that name them.

#include "platform/gui/forms/Context.h"

#include <QHash>
#include <QList>
#include <QMetaProperty>

class QObject;
class QWidget;

class TFormReferences
{
public:
    explicit TFormReferences(QWidget& form) : FForm(form) {}

    // A component of the description under its name; a name may stand once. The form is the root one.
    void Add(const QString& name, QWidget& component, const TFormContext& context);
    // Fills the form's field of the component's name, if the form has one.
    void AssignField(const QString& name, QWidget& component, const TFormContext& context);
    // A property naming a component, written by Resolve: a component may be named before it is read.
    void Defer(QObject& target, const QMetaProperty& property, const TFormContext& context);

    // Once the whole description is read: writes the deferred properties, and checks that every control
    // field of the form names an object of the description.
    void Resolve(const TFormContext& formContext) const;

private:
    struct TReference
    {
        QObject* Target;
        QMetaProperty Property;
        TFormContext Context;
    };

    QWidget& FForm;
    QHash<QString, QObject*> FComponents;
    QList<TReference> FReferences;
};
