/*
 * Builds the resource paths of cursors and icons; the theme icons are found by listing their size
 * folders, so a new size needs no change here.
 */
#include "resources/ResourcePaths.h"

#include <QDir>

#include <algorithm>

QString CursorResourcePath(const QString& name)
{
    return QStringLiteral(":/cursors/%1.cur").arg(name);
}

QString MainIconResourcePath()
{
    return QStringLiteral(":/icons/zqvbrantel.ico");
}

QStringList MainIconThemeResourcePaths()
{
    const QString theme = QStringLiteral(":/icons/hicolor");
    QStringList sizes = QDir(theme).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // "16x16" before "128x128".
    std::sort(sizes.begin(), sizes.end(), [](const QString& a, const QString& b) {
        // Compared as numbers, since text order would put "128x128" first. A folder name without a
        // leading number counts as 0.
        return a.section(QLatin1Char('x'), 0, 0).toInt() < b.section(QLatin1Char('x'), 0, 0).toInt();
    });
    QStringList paths;
    for (const QString& size : sizes)
        paths << QStringLiteral("%1/%2/apps/zqvbrantel.png").arg(theme, size);
    return paths;
}
