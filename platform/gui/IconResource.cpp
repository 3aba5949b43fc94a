#include "platform/gui/IconResource.h"

#include <QImageReader>

QPixmap LoadIconResource(const QString& path)
{
    // The format is named so that an icon is read as one whatever the name of the file.
    QImageReader reader(path, "ico");
    return QPixmap::fromImage(reader.read());
}
