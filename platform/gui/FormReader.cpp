/*
 * Builds a form's controls from the text of its description by recursive descent.
 * RegisterComponentClass fills a table of factories by class name, which must hold a class before
 * a description using it is read. TFormReader takes the tokens in one pass, creating each
 * component as its header is met and applying properties as they come, while references to
 * components wait until the whole text is read. A context travels along with place, object and
 * property for the error messages.
 */
#include "platform/gui/FormReader.h"

#include "platform/gui/forms/Properties.h"
#include "platform/gui/forms/References.h"
#include "platform/gui/forms/Tokens.h"
#include "platform/gui/forms/Values.h"

#include <QFile>
#include <QHash>
#include <QWidget>

namespace {

QHash<QString, TComponentFactory>& Classes()
{
    // Constructed on the first call, so a registration made during static initialisation finds the
    // table ready.
    static QHash<QString, TComponentFactory> classes;
    return classes;
}

// Reads the objects of a description in turn: each creates its component, then takes its properties and
// its own objects up to its end.
class TFormReader
{
public:
    TFormReader(QWidget& form, const QString& name, const QString& description)
        : FForm(form), FTokens(name, description), FReferences(form)
    {}

    void Read()
    {
        ReadObject(nullptr);
        FTokens.SkipSpace();
        if (!FTokens.AtEnd())
            FailAt(FTokens.Here(), QStringLiteral("text after the end of the form"));
        // Runs after every object exists, so a property may refer to a component that stands later
        // in the description.
        FReferences.Resolve(FFormContext);
    }

private:
    void ReadObject(QWidget* parent)
    {
        TFormContext context = FTokens.Here();
        if (!FTokens.TakeWord(QLatin1String("object")))
            FailAt(context, QStringLiteral("'object' is expected"));
        const QString name = FTokens.ReadIdentifier(context);
        context.Object = name;
        FTokens.Expect(u':', context);
        const QString className = FTokens.ReadIdentifier(context);

        // Only the root comes without a parent: it is the form that already exists, so its class
        // is checked and nothing is created.
        QWidget* widget =
            parent ? CreateComponent(*parent, name, className, context) : &RootObject(className, context);
        widget->setObjectName(name);

        for (;;) {
            // Each nested object consumes its own "end" and returns to the loop of the enclosing
            // one. Both "end" and "object" are tested before the property branch, so neither can
            // start a property.
            if (FTokens.TakeWord(QLatin1String("end")))
                return;
            const QString word = FTokens.PeekWord();
            if (word == QLatin1String("object"))
                ReadObject(widget);
            else if (word.isEmpty())
                FailAt(FTokens.Here(name), QStringLiteral("a property, 'object' or 'end' is expected"));
            else
                ReadProperty(*widget, name, !parent);
        }
    }

    QWidget& RootObject(const QString& className, const TFormContext& context)
    {
        const QLatin1String formClass(FForm.metaObject()->className());
        if (className != formClass)
            FailAt(context, QStringLiteral("class %1 is not the form's class %2").arg(className, formClass));
        // Kept for Resolve, which runs when the context of the root object is gone.
        FFormContext = context;
        FReferences.Add(context.Object, FForm, context);
        return FForm;
    }

    QWidget* CreateComponent(QWidget& parent, const QString& name, const QString& className,
                             const TFormContext& context)
    {
        // An unknown class name yields a null factory, reported before anything is created.
        const TComponentFactory factory = Classes().value(className);
        if (!factory)
            FailAt(context, QStringLiteral("class %1 is not registered").arg(className));
        QWidget* component = factory(&parent);
        FReferences.Add(name, *component, context);
        FReferences.AssignField(name, *component, context);
        return component;
    }

    void ReadProperty(QObject& object, const QString& objectName, bool isForm)
    {
        TFormContext context = FTokens.Here(objectName);
        QString path = FTokens.ReadIdentifier(context);
        // Joins a dotted name such as Font.Style into one path for ApplyProperty.
        while (FTokens.Take(u'.'))
            path += u'.' + FTokens.ReadIdentifier(context);
        context.Property = path;
        FTokens.Expect(u'=', context);
        const TFormValue value = ReadValue(FTokens, context);
        // The value has been read by now, so skipping the property leaves the tokens at the next
        // one. On a component inside the form the same name is an ordinary property.
        if (isForm && IsDesignTimeFormProperty(path))
            return;
        if (const auto reference = ApplyProperty(object, path, value, context, FForm))
            FReferences.Defer(*reference->Target, reference->Property, context);
    }

    QWidget& FForm;
    TFormTokens FTokens;
    TFormReferences FReferences;
    TFormContext FFormContext;
};

} // namespace

void RegisterComponentClass(const QMetaObject& metaObject, TComponentFactory factory)
{
    // Registering a class name again replaces its earlier factory.
    Classes().insert(QLatin1String(metaObject.className()), factory);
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
