#pragma once
// Writing a value of a description into a property of the object it describes.

#include "platform/gui/forms/References.h"
#include "platform/gui/forms/Values.h"

#include <QMetaProperty>
#include <QVariant>

class QObject;

bool IsObjectPointer(QMetaType type);
QMetaProperty FindProperty(const QObject& object, const QString& name);

// What the form designer stores about a form for itself; the form is laid out in pixels and runs OnCreate
// inside its constructor whatever these say.
bool IsDesignTimeFormProperty(const QString& name);

// Sets the property of the path (Font.Name reaches the Font object) to the value read by the property's
// type: an enumeration value or set, True or False, an integer or a named one, a string or a named one, a
// handler of the form for an event, or a component of the form (written once all are read).
void ApplyProperty(QObject& object, const QString& path, const TFormValue& value, const TFormContext& context,
                   QObject& form, TFormReferences& references);

// Writes the value; a refusal, or an exception from the setter, is an error of the description.
void WriteProperty(QObject& target, const QMetaProperty& property, const QVariant& value,
                   const TFormContext& context,
                   const QString& refusal = QStringLiteral("the property does not take this value"));
