#pragma once
// The sections of the gallery program; each renders the states of some controls into PNG files.

#include <QDir>
#include <QString>

class QWidget;

// Saves a picture as <name>.png and, enlarged by scale without smoothing, as <name>-<scale>x.png.
void SavePicture(const QPixmap& picture, const QDir& out, const QString& name, int scale = 3);

// Shows a top-level widget, makes it the active window (so that focus shows) and waits until it is.
void ShowActive(QWidget& window);

void RenderButtonGallery(const QDir& out);
void RenderLabelGallery(const QDir& out);
void RenderFileControlsGallery(const QDir& out);
