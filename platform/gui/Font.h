#pragma once
// The font object of controls and canvases: a face, a height in pixels, a style and a colour.

#include "platform/gui/Colors.h"

#include <QFont>
#include <QObject>
#include <QString>

// Character sets a font description may name; Qt picks glyphs by Unicode, so they are kept as data.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

// Pixels per logical inch the layout is designed for; a font's Size and Height convert through it.
constexpr int PixelsPerInch = 96;

namespace Font {
Q_NAMESPACE

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

} // namespace Font
Q_DECLARE_OPERATORS_FOR_FLAGS(Font::TFontStyles)

using Font::fsBold;
using Font::fsItalic;
using Font::fsStrikeOut;
using Font::fsUnderline;
using Font::TFontStyle;
using Font::TFontStyles;

class TFont : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
    Q_PROPERTY(Font::TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)

public:
    explicit TFont(QObject* parent = nullptr);

    QString Name() const { return FName; }
    void SetName(const QString& name);
    // Negative: character height in pixels; positive: cell height in pixels.
    int Height() const { return FHeight; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    int Charset() const { return FCharset; }
    void SetCharset(int charset);

    // Copies every attribute, with one change notification at most.
    void Assign(const TFont& source);
    bool operator==(const TFont& other) const;

    // The Qt font that draws this one on a device of `scale` device pixels per logical pixel.
    QFont ToQFont(qreal scale = 1) const;

signals:
    void Changed();

private:
    void Change();

    QString FName = QStringLiteral("MS Sans Serif");
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    int FCharset = DEFAULT_CHARSET;
};
