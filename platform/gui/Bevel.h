/*
 * Declares a control whose look follows from two values, a shape and a style. A setter that
 * changes one requests a repaint, and paintEvent draws the result through the control's own
 * canvas.
 */
#pragma once
// A bevelled frame, box or line: the classic etched look in the shadow and highlight colours.

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"

namespace Bevel {
// Gives the namespace the meta-object that Q_ENUM_NS needs to register the enums.
Q_NAMESPACE

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
Q_ENUM_NS(TBevelShape)

enum TBevelStyle { bsLowered, bsRaised };
Q_ENUM_NS(TBevelStyle)

} // namespace Bevel

using Bevel::bsBottomLine;
using Bevel::bsBox;
using Bevel::bsFrame;
using Bevel::bsLeftLine;
using Bevel::bsRightLine;
using Bevel::bsSpacer;
using Bevel::bsTopLine;
using Bevel::TBevelShape;

using Bevel::bsLowered;
using Bevel::bsRaised;
using Bevel::TBevelStyle;

class TBevel : public TWinControl<QWidget>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    Q_PROPERTY(Bevel::TBevelShape Shape READ Shape WRITE SetShape)
    Q_PROPERTY(Bevel::TBevelStyle Style READ Style WRITE SetStyle)

public:
    explicit TBevel(QWidget* parent = nullptr);

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Has a painter only while paintEvent runs, which lends it one and clears the handle at its
    // end.
    TCanvas FCanvas;
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};
