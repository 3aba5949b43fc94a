/*
 * Finds a property by its path, converts the description's value to the property's type and writes
 * it. ApplyProperty walks the path to the object that owns the property; TypedValue then chooses
 * the conversion, events first, enumerations next and plain types last, and WriteProperty stores
 * the result. A property holding an object is not written here but handed back as a
 * TComponentReference. Failures leave through FailAt, so each error carries the context of the
 * value being read.
 */
#include "platform/gui/forms/Properties.h"

#include "platform/gui/forms/Events.h"
#include "platform/gui/forms/NamedValues.h"

#include <QMetaEnum>
#include <QObject>
#include <exception>

namespace {

// The enumeration of a property. A property declared with an alias of a namespace's enumeration is not an
// enumeration to its own class; the enumeration is then found in the namespace that registered it.
QMetaEnum EnumerationOf(const QMetaProperty& property)
{
    if (property.isEnumType())
        return property.enumerator();
    // For an enumeration, the type's meta-object is that of the class or namespace around it, not
    // of the property's owner.
    const QMetaType type = property.metaType();
    const QMetaObject* scope = type.metaObject();
    if (!type.flags().testFlag(QMetaType::IsEnumeration) || !scope)
        return QMetaEnum();
    // A set is found by its element's name too: QFlags<Scope::TAnchorKind> is the set TAnchors.
    QByteArray name = QByteArray(type.name()).split(':').last();
    // A set's name still ends in the template's bracket: "QFlags<Scope::TAnchorKind>" is split to
    // "TAnchorKind>" and becomes "TAnchorKind".
    if (name.endsWith('>'))
        name.chop(1);
    const int index = scope->indexOfEnumerator(name);
    return index < 0 ? QMetaEnum() : scope->enumerator(index);
}

// Returns a reference into value, so the result must not outlive it.
const QString& Identifier(const TFormValue& value, const TFormContext& context)
{
    if (value.Kind != TFormValue::Identifier)
        FailAt(context, QStringLiteral("an identifier is expected"));
    return value.Text;
}

// Only the exact spellings pass; "true" is an error rather than false.
bool BooleanValue(const TFormValue& value, const TFormContext& context)
{
    const QString& word = Identifier(value, context);
    if (word != QLatin1String("True") && word != QLatin1String("False"))
        FailAt(context, QStringLiteral("True or False is expected"));
    return word == QLatin1String("True");
}

// A literal number is taken as it is, and an identifier such as clRed is looked up with
// NamedInteger.
int IntegerValue(const TFormValue& value, const TFormContext& context)
{
    if (value.Kind == TFormValue::Integer)
        return value.Number;
    if (value.Kind != TFormValue::Identifier)
        FailAt(context, QStringLiteral("an integer is expected"));
    const std::optional<int> named = NamedInteger(value.Text);
    if (!named)
        FailAt(context, QStringLiteral("unknown identifier"));
    return *named;
}

// The text of an identifier is never used as the string itself: a name that is not registered is
// an error.
QString StringValue(const TFormValue& value, const TFormContext& context)
{
    if (value.Kind == TFormValue::String)
        return value.Text;
    if (value.Kind != TFormValue::Identifier)
        FailAt(context, QStringLiteral("a string is expected"));
    const std::optional<QString> named = NamedString(value.Text);
    if (!named)
        FailAt(context, QStringLiteral("unknown identifier"));
    return *named;
}

// A plain enumeration takes one identifier, a flag type a set. The names in a set are combined bit
// by bit: two with the values 1 and 4 give 5, and an empty set gives 0.
int EnumValue(const QMetaEnum& enumeration, const TFormValue& value, const TFormContext& context)
{
    const auto valueOf = [&](const QString& key) {
        bool ok = false;
        const int result = enumeration.keyToValue(key.toUtf8(), &ok);
        if (!ok)
            FailAt(context,
                   QStringLiteral("%1 is not a value of %2").arg(key, QLatin1String(enumeration.name())));
        return result;
    };
    if (!enumeration.isFlag())
        return valueOf(Identifier(value, context));
    // A single flag must stand in brackets too; a bare identifier is refused here.
    if (value.Kind != TFormValue::Set)
        FailAt(context, QStringLiteral("a set [...] is expected"));
    int result = 0;
    for (const QString& key : value.Items)
        result |= valueOf(key);
    return result;
}

// The value for the property's type.
QVariant TypedValue(const QMetaProperty& property, const TFormValue& value, const TFormContext& context,
                    QObject& form)
{
    const QMetaType type = property.metaType();
    // Event and enumeration types have type ids of their own, so both must be handled before the
    // switch, whose default would refuse them.
    if (IsEventType(type))
        return BindEvent(type, form, Identifier(value, context), context);
    if (const QMetaEnum enumeration = EnumerationOf(property); enumeration.isValid())
        return EnumValue(enumeration, value, context);
    switch (type.id()) {
    case QMetaType::Bool:
        return BooleanValue(value, context);
    case QMetaType::Int:
        return IntegerValue(value, context);
    case QMetaType::UInt: {
        const int number = IntegerValue(value, context);
        // Without this check the conversion would wrap, and -1 would be written as 4294967295.
        if (number < 0)
            FailAt(context, QStringLiteral("a number of 0 or more is expected"));
        return uint(number);
    }
    case QMetaType::QString:
        return StringValue(value, context);
    default:
        // FailAt does not return, so no path leaves the function without a value.
        FailAt(context,
               QStringLiteral("properties of type %1 cannot be read").arg(QLatin1String(type.name())));
    }
}

} // namespace

bool IsObjectPointer(QMetaType type)
{
    return type.flags().testFlag(QMetaType::PointerToQObject);
}

// An unknown name gives an invalid QMetaProperty, which callers must test with isValid before use.
// Inherited properties are found too.
QMetaProperty FindProperty(const QObject& object, const QString& name)
{
    const QMetaObject& meta = *object.metaObject();
    const int index = meta.indexOfProperty(name.toUtf8());
    return index < 0 ? QMetaProperty() : meta.property(index);
}

bool IsDesignTimeFormProperty(const QString& name)
{
    return name == QLatin1String("OldCreateOrder") || name == QLatin1String("PixelsPerInch") ||
           name == QLatin1String("TextHeight");
}

// An empty result means the value is written. Otherwise nothing has been written, and the caller
// must later pass the returned target and property to WriteProperty with the component that the
// value names.
std::optional<TComponentReference> ApplyProperty(QObject& object, const QString& path,
                                                 const TFormValue& value, const TFormContext& context,
                                                 QObject& form)
{
    const QStringList parts = path.split(u'.');
    QObject* target = &object;
    // Steps through all parts but the last. For "Font.Name" the loop runs once and moves target
    // from the object to its Font; Name is then looked up there. A part that is missing, holds no
    // object or holds a null pointer ends in the same error.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QMetaProperty sub = FindProperty(*target, parts[i]);
        target = sub.isValid() && IsObjectPointer(sub.metaType()) ? qvariant_cast<QObject*>(sub.read(target))
                                                                  : nullptr;
        if (!target)
            FailAt(context, QStringLiteral("unknown property"));
    }
    const QMetaProperty property = FindProperty(*target, parts.last());
    if (!property.isValid())
        FailAt(context, QStringLiteral("unknown property"));
    if (!property.isWritable())
        FailAt(context, QStringLiteral("the property is read-only"));
    // Must come before TypedValue, which has no conversion for object pointers.
    if (IsObjectPointer(property.metaType())) {
        // Called only for its check that the value is an identifier; the name is resolved by the
        // caller.
        Identifier(value, context);
        return TComponentReference{target, property};
    }
    WriteProperty(*target, property, TypedValue(property, value, context, form), context);
    return std::nullopt;
}

// The setter runs inside write, so its exception is caught here and raised again with the place in
// the description. A false result means that Qt could not store the value in the property, and is
// reported with the caller's refusal text.
void WriteProperty(QObject& target, const QMetaProperty& property, const QVariant& value,
                   const TFormContext& context, const QString& refusal)
{
    bool written = false;
    try {
        written = property.write(&target, value);
    } catch (const std::exception& e) {
        FailAt(context, QString::fromLocal8Bit(e.what()));
    }
    if (!written)
        FailAt(context, refusal);
}
