#include "platform/gui/Shell.h"

#include "platform/runtime/Exceptions.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString& target)
{
    // A bare path is a local file; anything with a scheme (http:, mailto: ...) goes as it stands.
    QUrl url(target, QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(target);
    if (!QDesktopServices::openUrl(url))
        throw Exception(
            QStringLiteral("Cannot open %1: no program of this desktop opens it.").arg(target).toStdString());
}
