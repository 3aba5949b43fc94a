#pragma once
// Form descriptions: a small text format naming each component, its class and its properties.
//
//   object FrmMain: TFrmMain
//     Caption = 'ZQV Brantel 1.1'
//     Font.Style = [fsBold]
//     OnCreate = FormCreate
//     object Bevel: TBevel
//       Shape = bsFrame
//     end
//   end
//
// Values are integers, 'strings' ('' is a quote, #13 a character by code, + joins), identifiers and
// sets [a, b]. An identifier is read by the property's type: an enumeration value, True or False, a
// colour name or registered constant for an integer, a registered constant for a string, a component of
// the form for a component reference, or a handler of the form (a slot taking TObject* Sender) for an
// event.

#include "platform/gui/forms/NamedValues.h"
#include "platform/runtime/Exceptions.h"

#include <QMetaObject>
#include <QString>

class QWidget;

// A description that cannot be read raises EReadError; the message names the form, the object, the property
// and the value.

using TComponentFactory = QWidget* (*)(QWidget* parent);

// Makes a class known to form descriptions under its class name.
void RegisterComponentClass(const QMetaObject& metaObject, TComponentFactory factory);
template <class T> void RegisterClass()
{
    RegisterComponentClass(T::staticMetaObject, [](QWidget* parent) -> QWidget* { return new T(parent); });
}
template <class... T> void RegisterClasses()
{
    (RegisterClass<T>(), ...);
}

// RegisterIntegerConstant and RegisterStringConstant (forms/NamedValues.h) add named values.

// The text of the form description resource ":/forms/<name>".
QString FormDescription(const QString& name);

// Reads a description into the form: the root object is the form itself and must name its class; every
// other object is created through the class registry as a child of the enclosing one and assigned to the
// form's field of its name, if the form has one. Every control field of the form (ZQV_COMPONENT) must be
// filled so. The designer's own values of the form (OldCreateOrder, PixelsPerInch, TextHeight) are read
// past.
void ReadFormDescription(QWidget& form, const QString& name, const QString& description);
