/*
 * Builds one message from the known parts of the context and throws it as EReadError.
 */
#include "platform/gui/forms/Context.h"

#include "platform/runtime/Exceptions.h"

void FailAt(const TFormContext& context, const QString& reason)
{
    QString message = QStringLiteral("Form %1, line %2").arg(context.Form).arg(context.Line);
    if (!context.Object.isEmpty())
        message += QStringLiteral(", object ") + context.Object;
    if (!context.Property.isEmpty())
        message += QStringLiteral(", property ") + context.Property;
    if (!context.Value.isEmpty())
        message += QStringLiteral(" = ") + context.Value;
    message += QStringLiteral(": ") + reason;
    throw EReadError(message.toStdString());
}
