#pragma once
// Event properties bound by name to the form's handlers.

#include "platform/gui/forms/Context.h"

#include <QMetaType>
#include <QVariant>

class QObject;

// Whether a property of this type is an event that a description may bind.
bool IsEventType(QMetaType type);

// The value for an event property of the type: a call of the form's slot named handler that takes the
// event's parameters (a reference parameter reaches the slot as the reference).
QVariant BindEvent(QMetaType type, QObject& form, const QString& handler, const TFormContext& context);
