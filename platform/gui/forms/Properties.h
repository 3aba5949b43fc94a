#pragma once
// Writing a value of a description into a property of the object it describes.

#include "platform/gui/forms/Values.h"

#include <QMetaProperty>
#include <QVariant>
#include <optional>

class QObject;

bool IsObjectPointer(QMetaType type);
QMetaProperty FindProperty(const QObject& object, const QString& name);

// What the form designer stores about a form for itself; the form is laid out in pixels and runs OnCreate
// inside its constructor whatever these say.
bool IsDesignTimeFormProperty(const QString& name);

// A property that names a component of the form: written once all components are read, as a component
// may be named before it is read.
struct TComponentReference
{
    QObject* Target;
    QMetaProperty Property;
};

// Sets the property of the path (Font.Name reaches the Font object) to the value read by the property's
// type: an enumeration value or set, True or False, an integer or a named one, a string or a named one, or
// a handler of the form for an event. A property that holds a component is left for the caller.
std::optional<TComponentReference> ApplyProperty(QObject& object, const QString& path,
                                                 const TFormValue& value, const TFormContext& context,
                                                 QObject& form);

// Writes the value; a refusal, or an exception from the setter, is an error of the description.
void WriteProperty(QObject& target, const QMetaProperty& property, const QVariant& value,
                   const TFormContext& context,
                   const QString& refusal = QStringLiteral("the property does not take this value"));
