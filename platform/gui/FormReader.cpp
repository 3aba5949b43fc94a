#include "platform/gui/FormReader.h"

#include "platform/gui/Colors.h"
#include "platform/gui/ControlTypes.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Font.h"

#include <QFile>
#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QWidget>
#include <limits>

namespace {

QHash<QString, TComponentFactory>& Classes()
{
    static QHash<QString, TComponentFactory> classes;
    return classes;
}

QHash<QString, int>& Constants()
{
    static QHash<QString, int> constants = {
        {"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET},
        {"crDefault", crDefault},       {"crArrow", crArrow},
        {"crIBeam", crIBeam},           {"crHourGlass", crHourGlass},
        {"crHandPoint", crHandPoint},   {"crDrag", crDrag},
    };
    return constants;
}

// Qt keeps no type of a reference parameter, only its name; "TObject*" is the name of QObject* here.
QMetaType ParameterType(const QMetaMethod& method, int index)
{
    if (const QMetaType type = method.parameterMetaType(index); type.isValid())
        return type;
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
// taking the same parameters; a reference parameter reaches the slot as the reference.
template <class E> struct TEventBinding;
template <class... Args> struct TEventBinding<std::function<void(Args...)>>
{
    static bool Takes(const QMetaMethod& method)
    {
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
        QPointer<QObject> target = &form;
        const int index = method.methodIndex();
        return QVariant::fromValue(std::function<void(Args...)>([target, index](Args... args) {
            if (!target)
                return;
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
    static const TEventType types[] = {
        EventType<TNotifyEvent>(),   EventType<TMouseEvent>(),    EventType<TMouseMoveEvent>(),
        EventType<TDragDropEvent>(), EventType<TDragOverEvent>(), EventType<TStartDragEvent>(),
    };
    for (const TEventType& event : types)
        if (event.Type == type)
            return &event;
    return nullptr;
}

QHash<QString, QString>& StringConstants()
{
    static QHash<QString, QString> constants;
    return constants;
}

bool IsObjectPointer(QMetaType type)
{
    return type.flags().testFlag(QMetaType::PointerToQObject);
}

// A property holding a control: a field of the form that its description fills.
bool IsComponentField(const QMetaProperty& property)
{
    const QMetaType type = property.metaType();
    return IsObjectPointer(type) && type.metaObject() &&
           type.metaObject()->inherits(&QWidget::staticMetaObject);
}

// What the form designer stores about a form for itself; the form is laid out in pixels and runs OnCreate
// inside its constructor whatever these say.
bool IsDesignTimeFormProperty(const QString& name)
{
    return name == QLatin1String("OldCreateOrder") || name == QLatin1String("PixelsPerInch") ||
           name == QLatin1String("TextHeight");
}

// The enumeration of a property. A property declared with an alias of a namespace's enumeration is not an
// enumeration to its own class; the enumeration is then found in the namespace that registered it.
QMetaEnum EnumerationOf(const QMetaProperty& property)
{
    if (property.isEnumType())
        return property.enumerator();
    const QMetaType type = property.metaType();
    const QMetaObject* scope = type.metaObject();
    if (!type.flags().testFlag(QMetaType::IsEnumeration) || !scope)
        return QMetaEnum();
    // A set is found by its element's name too: QFlags<Scope::TAnchorKind> is the set TAnchors.
    QByteArray name = QByteArray(type.name()).split(':').last();
    if (name.endsWith('>'))
        name.chop(1);
    const int index = scope->indexOfEnumerator(name);
    return index < 0 ? QMetaEnum() : scope->enumerator(index);
}

// Where a value was read, for messages.
struct TContext
{
    explicit TContext(int line, const QString& object = {}) : Line(line), Object(object) {}
    TContext(int line, const QString& object, const QString& property, const QString& value)
        : Line(line), Object(object), Property(property), Value(value)
    {}

    int Line;
    QString Object;
    QString Property;
    QString Value;
};

struct TValue
{
    enum TKind { Integer, String, Identifier, Set } Kind = Integer;
    int Number = 0;
    QString Text;
    QStringList Items;
};

class TFormReader
{
public:
    TFormReader(QWidget& form, const QString& name, const QString& description)
        : FForm(form), FName(name), FText(description)
    {}

    void Read()
    {
        ReadObject(nullptr);
        SkipSpace();
        if (FPos < FText.size())
            Fail(TContext(FLine), QStringLiteral("text after the end of the form"));
        ResolveReferences();
        CheckFields();
    }

private:
    struct TReference
    {
        QObject* Target;
        QMetaProperty Property;
        TContext Context;
    };

    [[noreturn]] void Fail(const TContext& context, const QString& reason) const
    {
        QString message = QStringLiteral("Form %1, line %2").arg(FName).arg(context.Line);
        if (!context.Object.isEmpty())
            message += QStringLiteral(", object ") + context.Object;
        if (!context.Property.isEmpty())
            message += QStringLiteral(", property ") + context.Property;
        if (!context.Value.isEmpty())
            message += QStringLiteral(" = ") + context.Value;
        message += QStringLiteral(": ") + reason;
        throw EReadError(message.toStdString());
    }

    void SkipSpace()
    {
        while (FPos < FText.size() && FText[FPos].isSpace()) {
            if (FText[FPos] == u'\n')
                ++FLine;
            ++FPos;
        }
    }

    QChar Peek() const { return FPos < FText.size() ? FText[FPos] : QChar(); }

    static bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }

    QString PeekWord()
    {
        SkipSpace();
        qsizetype end = FPos;
        while (end < FText.size() && (FText[end].isLetterOrNumber() || FText[end] == u'_'))
            ++end;
        return FText.mid(FPos, end - FPos);
    }

    QString ReadIdentifier(const TContext& context)
    {
        SkipSpace();
        if (!IsIdentStart(Peek()))
            Fail(context, QStringLiteral("an identifier is expected"));
        const QString word = PeekWord();
        FPos += word.size();
        return word;
    }

    void Expect(QChar c, const TContext& context)
    {
        SkipSpace();
        if (Peek() != c)
            Fail(context, QStringLiteral("'%1' is expected").arg(c));
        ++FPos;
    }

    int ReadInteger(const TContext& context)
    {
        qsizetype start = FPos;
        bool negative = false;
        if (Peek() == u'-' || Peek() == u'+')
            negative = FText[FPos++] == u'-';
        int base = 10;
        if (Peek() == u'$') {
            base = 16;
            ++FPos;
        }
        const qsizetype digits = FPos;
        while (FPos < FText.size() && FText[FPos].isLetterOrNumber())
            ++FPos;
        bool ok = false;
        const qlonglong value = FText.mid(digits, FPos - digits).toLongLong(&ok, base);
        // A 32-bit value, signed or not (colours are often written as unsigned hex).
        if (!ok || value > std::numeric_limits<quint32>::max())
            Fail(TContext(context.Line, context.Object, context.Property, FText.mid(start, FPos - start)),
                 QStringLiteral("not a valid integer"));
        return static_cast<int>(static_cast<quint32>(negative ? -value : value));
    }

    // 'text' parts with '' for a quote, #13 or #$0D character codes, and + between pieces.
    QString ReadString(const TContext& context)
    {
        QString result;
        for (;;) {
            if (Peek() == u'\'') {
                for (++FPos;; ++FPos) {
                    if (FPos >= FText.size() || FText[FPos] == u'\n')
                        Fail(context, QStringLiteral("the string is not closed"));
                    if (FText[FPos] == u'\'') {
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'')
                            ++FPos;
                        else
                            break;
                    }
                    result += FText[FPos];
                }
                ++FPos;
            } else if (Peek() == u'#') {
                ++FPos;
                const char32_t code = static_cast<char32_t>(ReadInteger(context));
                result += QString::fromUcs4(&code, 1);
            } else {
                break;
            }
            if (Peek() == u'\'' || Peek() == u'#')
                continue;
            const qsizetype before = FPos;
            const int line = FLine;
            SkipSpace();
            if (Peek() != u'+') {
                FPos = before;
                FLine = line;
                break;
            }
            ++FPos;
            SkipSpace();
            if (Peek() != u'\'' && Peek() != u'#')
                Fail(context, QStringLiteral("a string is expected after '+'"));
        }
        return result;
    }

    TValue ReadValue(TContext& context)
    {
        SkipSpace();
        context.Line = FLine;
        const qsizetype start = FPos;
        TValue value;
        const QChar c = Peek();
        if (c == u'\'' || c == u'#') {
            value.Kind = TValue::String;
            value.Text = ReadString(context);
        } else if (c.isDigit() || c == u'-' || c == u'+' || c == u'$') {
            value.Kind = TValue::Integer;
            value.Number = ReadInteger(context);
        } else if (c == u'[') {
            value.Kind = TValue::Set;
            ++FPos;
            SkipSpace();
            if (Peek() == u']')
                ++FPos;
            else
                for (;;) {
                    value.Items.append(ReadIdentifier(context));
                    SkipSpace();
                    if (Peek() == u']') {
                        ++FPos;
                        break;
                    }
                    Expect(u',', context);
                }
        } else if (IsIdentStart(c)) {
            value.Kind = TValue::Identifier;
            value.Text = ReadIdentifier(context);
        } else {
            Fail(context, QStringLiteral("a value is expected"));
        }
        context.Value = FText.mid(start, FPos - start);
        return value;
    }

    void ReadObject(QWidget* parent)
    {
        TContext context(FLine);
        if (PeekWord() != QLatin1String("object"))
            Fail(context, QStringLiteral("'object' is expected"));
        FPos += 6;
        const QString name = ReadIdentifier(context);
        context.Object = name;
        Expect(u':', context);
        const QString className = ReadIdentifier(context);

        QWidget* widget = nullptr;
        if (!parent) {
            if (className != QLatin1String(FForm.metaObject()->className()))
                Fail(context, QStringLiteral("class %1 is not the form's class %2")
                                  .arg(className, QLatin1String(FForm.metaObject()->className())));
            widget = &FForm;
            FFormContext = context;
        } else {
            const TComponentFactory factory = Classes().value(className);
            if (!factory)
                Fail(context, QStringLiteral("class %1 is not registered").arg(className));
            if (FComponents.contains(name))
                Fail(context, QStringLiteral("a component of that name already exists"));
            widget = factory(parent);
            AssignField(name, *widget, context);
        }
        widget->setObjectName(name);
        FComponents.insert(name, widget);

        for (;;) {
            const QString word = PeekWord();
            if (word == QLatin1String("end")) {
                FPos += 3;
                return;
            }
            if (word == QLatin1String("object"))
                ReadObject(widget);
            else if (word.isEmpty())
                Fail(TContext(FLine, name), QStringLiteral("a property, 'object' or 'end' is expected"));
            else
                ReadProperty(*widget, name, !parent);
        }
    }

    void AssignField(const QString& name, QWidget& component, const TContext& context)
    {
        const QMetaObject& form = *FForm.metaObject();
        const int index = form.indexOfProperty(name.toUtf8());
        if (index < 0)
            return;
        const QMetaProperty field = form.property(index);
        if (!IsObjectPointer(field.metaType()) ||
            !field.write(&FForm, QVariant::fromValue<QObject*>(&component)))
            Fail(context, QStringLiteral("the form's field %1 is of type %2, not %3")
                              .arg(name, QLatin1String(field.typeName()),
                                   QLatin1String(component.metaObject()->className())));
    }

    void ReadProperty(QObject& object, const QString& objectName, bool isForm)
    {
        TContext context(FLine, objectName);
        QString path = ReadIdentifier(context);
        while (Peek() == u'.') {
            ++FPos;
            path += u'.' + ReadIdentifier(context);
        }
        context.Property = path;
        Expect(u'=', context);
        const TValue value = ReadValue(context);
        if (isForm && IsDesignTimeFormProperty(path))
            return;

        // Dotted names reach sub-objects, such as Font.Name.
        const QStringList parts = path.split(u'.');
        QObject* target = &object;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const QMetaProperty sub = FindProperty(*target, parts[i]);
            target = sub.isValid() && IsObjectPointer(sub.metaType())
                         ? qvariant_cast<QObject*>(sub.read(target))
                         : nullptr;
            if (!target)
                Fail(context, QStringLiteral("unknown property"));
        }
        const QMetaProperty property = FindProperty(*target, parts.last());
        if (!property.isValid())
            Fail(context, QStringLiteral("unknown property"));
        if (!property.isWritable())
            Fail(context, QStringLiteral("the property is read-only"));
        Assign(*target, property, value, context);
    }

    static QMetaProperty FindProperty(const QObject& object, const QString& name)
    {
        const QMetaObject& meta = *object.metaObject();
        const int index = meta.indexOfProperty(name.toUtf8());
        return index < 0 ? QMetaProperty() : meta.property(index);
    }

    void Assign(QObject& target, const QMetaProperty& property, const TValue& value, const TContext& context)
    {
        const QMetaType type = property.metaType();
        if (const TEventType* event = FindEventType(type)) {
            Write(target, property, Handler(*event, Identifier(value, context), context), context);
        } else if (IsObjectPointer(type)) {
            Identifier(value, context);
            // Components may be named before they are read: resolved once the whole form is read.
            FReferences.append({&target, property, context});
        } else if (const QMetaEnum enumeration = EnumerationOf(property); enumeration.isValid()) {
            Write(target, property, EnumValue(enumeration, value, context), context);
        } else if (type.id() == QMetaType::Bool) {
            const QString& word = Identifier(value, context);
            if (word != QLatin1String("True") && word != QLatin1String("False"))
                Fail(context, QStringLiteral("True or False is expected"));
            Write(target, property, word == QLatin1String("True"), context);
        } else if (type.id() == QMetaType::Int) {
            Write(target, property, IntegerValue(value, context), context);
        } else if (type.id() == QMetaType::UInt) {
            const int number = IntegerValue(value, context);
            if (number < 0)
                Fail(context, QStringLiteral("a number of 0 or more is expected"));
            Write(target, property, uint(number), context);
        } else if (type.id() == QMetaType::QString) {
            Write(target, property, StringValue(value, context), context);
        } else {
            Fail(context,
                 QStringLiteral("properties of type %1 cannot be read").arg(QLatin1String(type.name())));
        }
    }

    void Write(QObject& target, const QMetaProperty& property, const QVariant& value, const TContext& context,
               const QString& refusal = QStringLiteral("the property does not take this value"))
    {
        bool written = false;
        try {
            written = property.write(&target, value);
        } catch (const std::exception& e) {
            Fail(context, QString::fromLocal8Bit(e.what()));
        }
        if (!written)
            Fail(context, refusal);
    }

    const QString& Identifier(const TValue& value, const TContext& context) const
    {
        if (value.Kind != TValue::Identifier)
            Fail(context, QStringLiteral("an identifier is expected"));
        return value.Text;
    }

    int IntegerValue(const TValue& value, const TContext& context) const
    {
        if (value.Kind == TValue::Integer)
            return value.Number;
        if (value.Kind != TValue::Identifier)
            Fail(context, QStringLiteral("an integer is expected"));
        TColor color = 0;
        if (IdentToColor(value.Text, color))
            return color;
        const auto constant = Constants().constFind(value.Text);
        if (constant == Constants().constEnd())
            Fail(context, QStringLiteral("unknown identifier"));
        return *constant;
    }

    QString StringValue(const TValue& value, const TContext& context) const
    {
        if (value.Kind == TValue::String)
            return value.Text;
        if (value.Kind != TValue::Identifier)
            Fail(context, QStringLiteral("a string is expected"));
        const auto constant = StringConstants().constFind(value.Text);
        if (constant == StringConstants().constEnd())
            Fail(context, QStringLiteral("unknown identifier"));
        return *constant;
    }

    int EnumValue(const QMetaEnum& enumeration, const TValue& value, const TContext& context) const
    {
        const auto valueOf = [&](const QString& key) {
            bool ok = false;
            const int result = enumeration.keyToValue(key.toUtf8(), &ok);
            if (!ok)
                Fail(context,
                     QStringLiteral("%1 is not a value of %2").arg(key, QLatin1String(enumeration.name())));
            return result;
        };
        if (!enumeration.isFlag())
            return valueOf(Identifier(value, context));
        if (value.Kind != TValue::Set)
            Fail(context, QStringLiteral("a set [...] is expected"));
        int result = 0;
        for (const QString& key : value.Items)
            result |= valueOf(key);
        return result;
    }

    // An event is bound to the form's slot of that name taking the event's parameters.
    QVariant Handler(const TEventType& event, const QString& name, const TContext& context) const
    {
        const QMetaObject& meta = *FForm.metaObject();
        const QByteArray wanted = name.toUtf8();
        for (int i = 0; i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Signal && method.name() == wanted && event.Takes(method))
                return event.Bind(FForm, method);
        }
        Fail(context, QStringLiteral("the form has no handler of that name taking the event's parameters"));
    }

    // Qt converts a QObject* into the property's pointer type when the object is of that class (or derived
    // from it) and refuses the write otherwise, which is reported here.
    void ResolveReferences()
    {
        for (const TReference& reference : FReferences) {
            QObject* component = FComponents.value(reference.Context.Value);
            if (!component)
                Fail(reference.Context, QStringLiteral("the form has no component of that name"));
            Write(*reference.Target, reference.Property, QVariant::fromValue(component), reference.Context,
                  QStringLiteral("a %1 does not fit a property of type %2")
                      .arg(QLatin1String(component->metaObject()->className()),
                           QLatin1String(reference.Property.typeName())));
        }
    }

    // Every control field of the form names an object of the description: a field left empty would be a
    // misspelt or missing object, found only when the program first touches that control.
    void CheckFields() const
    {
        const QMetaObject& form = *FForm.metaObject();
        for (int i = 0; i < form.propertyCount(); ++i) {
            const QMetaProperty field = form.property(i);
            if (IsComponentField(field) && !FComponents.contains(QLatin1String(field.name())))
                Fail(FFormContext, QStringLiteral("the description has no object for the form's field %1")
                                       .arg(QLatin1String(field.name())));
        }
    }

    QWidget& FForm;
    TContext FFormContext{1};
    const QString FName;
    const QString FText;
    qsizetype FPos = 0;
    int FLine = 1;
    QHash<QString, QObject*> FComponents;
    QList<TReference> FReferences;
};

} // namespace

void RegisterComponentClass(const QMetaObject& metaObject, TComponentFactory factory)
{
    Classes().insert(QLatin1String(metaObject.className()), factory);
}

void RegisterIntegerConstant(const QString& name, int value)
{
    Constants().insert(name, value);
}

void RegisterStringConstant(const QString& name, const QString& value)
{
    StringConstants().insert(name, value);
}

QString FormDescription(const QString& name)
{
    QFile file(QStringLiteral(":/forms/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Form %1: no form description resource %2")
                             .arg(name, file.fileName())
                             .toStdString());
    return QString::fromUtf8(file.readAll());
}

void ReadFormDescription(QWidget& form, const QString& name, const QString& description)
{
    TFormReader(form, name, description).Read();
}
