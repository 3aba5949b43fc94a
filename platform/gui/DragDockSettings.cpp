#include "platform/gui/DragDockSettings.h"

TBiDiMode TDragDockSettings::BiDiMode() const
{
    if (FParentBiDiMode)
        if (const TDragDockSettings* parent = ParentSettings())
            return parent->BiDiMode();
    return FBiDiMode;
}

void TDragDockSettings::SetBiDiMode(TBiDiMode mode)
{
    FBiDiMode = mode;
    FParentBiDiMode = false;
}

void TDragDockSettings::SetParentBiDiMode(bool parent)
{
    if (FParentBiDiMode == parent)
        return;
    // Turned off, the control keeps the mode it had from its parent.
    if (!parent)
        FBiDiMode = BiDiMode();
    FParentBiDiMode = parent;
}
