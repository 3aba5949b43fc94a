#pragma once
// The drag, dock and reading-order settings of a control. Form descriptions may set them, so they keep
// their classic types and defaults; but this program never drags, docks or reads right to left: they are
// only kept, and the events never fire.

#include "platform/gui/ControlTypes.h"
#include "platform/gui/Cursors.h"

class TDragDockSettings
{
public:
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor cursor) { FDragCursor = cursor; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode mode) { FDragMode = mode; }
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind kind) { FDragKind = kind; }

    // With ParentBiDiMode the parent's mode; setting a mode turns ParentBiDiMode off.
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode mode);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool parent);

    TDragDropEvent OnDragDrop() const { return FOnDragDrop; }
    void SetOnDragDrop(const TDragDropEvent& handler) { FOnDragDrop = handler; }
    TDragOverEvent OnDragOver() const { return FOnDragOver; }
    void SetOnDragOver(const TDragOverEvent& handler) { FOnDragOver = handler; }
    TStartDragEvent OnStartDrag() const { return FOnStartDrag; }
    void SetOnStartDrag(const TStartDragEvent& handler) { FOnStartDrag = handler; }
    TEndDragEvent OnEndDrag() const { return FOnEndDrag; }
    void SetOnEndDrag(const TEndDragEvent& handler) { FOnEndDrag = handler; }
    TStartDragEvent OnStartDock() const { return FOnStartDock; }
    void SetOnStartDock(const TStartDragEvent& handler) { FOnStartDock = handler; }
    TEndDragEvent OnEndDock() const { return FOnEndDock; }
    void SetOnEndDock(const TEndDragEvent& handler) { FOnEndDock = handler; }

protected:
    TDragDockSettings() = default;
    virtual ~TDragDockSettings() = default;

    // The settings of the parent control, whose reading order a control follows; null for none.
    virtual const TDragDockSettings* ParentSettings() const = 0;

private:
    TCursor FDragCursor = crDrag;
    TDragMode FDragMode = dmManual;
    TDragKind FDragKind = dkDrag;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    TDragDropEvent FOnDragDrop;
    TDragOverEvent FOnDragOver;
    TStartDragEvent FOnStartDrag;
    TEndDragEvent FOnEndDrag;
    TStartDragEvent FOnStartDock;
    TEndDragEvent FOnEndDock;
};
