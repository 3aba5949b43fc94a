#pragma once
// A bevelled frame, box or line: the classic etched look in the shadow and highlight colours.

#include "Canvas.h"
#include "Control.h"

class TBevel : public TWinControl<QWidget>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    Q_PROPERTY(TBevelShape Shape READ Shape WRITE SetShape)
    Q_PROPERTY(TBevelStyle Style READ Style WRITE SetStyle)

public:
    enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
    Q_ENUM(TBevelShape)
    enum TBevelStyle { bsLowered, bsRaised };
    Q_ENUM(TBevelStyle)

    explicit TBevel(QWidget* parent = nullptr);

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TCanvas FCanvas;
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

using TBevelShape = TBevel::TBevelShape;
using TBevelStyle = TBevel::TBevelStyle;
constexpr auto bsBox = TBevel::bsBox;
constexpr auto bsFrame = TBevel::bsFrame;
constexpr auto bsTopLine = TBevel::bsTopLine;
constexpr auto bsBottomLine = TBevel::bsBottomLine;
constexpr auto bsLeftLine = TBevel::bsLeftLine;
constexpr auto bsRightLine = TBevel::bsRightLine;
constexpr auto bsSpacer = TBevel::bsSpacer;
constexpr auto bsLowered = TBevel::bsLowered;
constexpr auto bsRaised = TBevel::bsRaised;
