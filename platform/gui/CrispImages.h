#pragma once
// Small pictures (file glyphs, icons) in whole device pixels at every scale: each picture pixel is as many
// device pixels as the scale has whole steps, copied, never smoothed; at a scale between whole steps the
// picture keeps the size of the nearest step below and stands centred in its place.

#include <QIcon>
#include <QImage>
#include <QRect>

class QPainter;

// `image` enlarged `step` times by copying pixels.
QImage EnlargedImage(const QImage& image, int step);

// Draws `image` centred in `cell`, a logical rectangle, on whole device pixels of the painter's device.
void DrawCrispImage(QPainter& painter, const QRect& cell, const QImage& image);

// An icon of `image` that hands out its pixmaps the same way, for the controls that draw icons through Qt
// (combo boxes, message boxes).
QIcon CrispIcon(const QImage& image);
