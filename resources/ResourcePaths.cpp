#include "resources/ResourcePaths.h"

QString CursorResourcePath(const QString& name)
{
    return QStringLiteral(":/cursors/%1.cur").arg(name);
}

QString MainIconResourcePath()
{
    return QStringLiteral(":/icons/zqvbrantel.ico");
}
