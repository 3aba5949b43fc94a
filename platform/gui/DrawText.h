#pragma once
// Text and focus-rectangle drawing with the classic DrawText format flags.

#include "platform/gui/Canvas.h"

#include <QString>

constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;

// Draws text with the canvas font and font colour into rect, or with DT_CALCRECT only measures it and
// leaves in rect the rectangle the text needs (same Left and Top). Unless DT_NOPREFIX is given, "&"
// underlines the next character and "&&" draws one "&". A solid canvas brush fills the text's
// background first. Returns the height of the text. `shift` moves the text by whole pixels, each as many
// device lines as the scale has whole steps, so that copies of one text (raised, pressed, embossed) stand
// evenly apart at any scale.
int DrawText(TCanvas& canvas, const QString& text, TRect& rect, unsigned format, TPoint shift = {});

// The text as DrawText shows it without DT_NOPREFIX, and as it is read: "&&" is one "&", and the "&" that
// marks the next character is left out.
QString WithoutPrefix(const QString& text);

// The dotted focus rectangle, drawn by inverting every other pixel of its outline, so that drawing it
// twice removes it.
void DrawFocusRect(QPainter& painter, const TRect& rect);
