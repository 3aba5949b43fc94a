#pragma once
// The types of the properties and events that the control base gives every control: its place in the
// parent (Align, Anchors, Constraints), its drag-and-drop and docking settings, its reading order, and the
// signatures of the notify, mouse, drag and dock events.

#include "platform/gui/Cursors.h"

#include <QMetaType>
#include <QObject>
#include <functional>

using TObject = QObject;

// An event property of a control or form: called with the object that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;
Q_DECLARE_METATYPE(TNotifyEvent)

namespace ControlTypes {
Q_NAMESPACE

enum TAlign : quint8 { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_FLAG_NS(TAnchors)

enum TDragMode : quint8 { dmManual, dmAutomatic };
Q_ENUM_NS(TDragMode)

enum TDragKind : quint8 { dkDrag, dkDock };
Q_ENUM_NS(TDragKind)

enum TBiDiMode : quint8 { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
Q_ENUM_NS(TBiDiMode)

enum TDragState : quint8 { dsDragEnter, dsDragLeave, dsDragMove };
Q_ENUM_NS(TDragState)

} // namespace ControlTypes
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlTypes::TAnchors)

using ControlTypes::alBottom;
using ControlTypes::alClient;
using ControlTypes::alLeft;
using ControlTypes::alNone;
using ControlTypes::alRight;
using ControlTypes::alTop;
using ControlTypes::TAlign;

using ControlTypes::akBottom;
using ControlTypes::akLeft;
using ControlTypes::akRight;
using ControlTypes::akTop;
using ControlTypes::TAnchorKind;
using ControlTypes::TAnchors;

using ControlTypes::dmAutomatic;
using ControlTypes::dmManual;
using ControlTypes::TDragMode;

using ControlTypes::dkDock;
using ControlTypes::dkDrag;
using ControlTypes::TDragKind;

using ControlTypes::bdLeftToRight;
using ControlTypes::bdRightToLeft;
using ControlTypes::bdRightToLeftNoAlign;
using ControlTypes::bdRightToLeftReadingOnly;
using ControlTypes::TBiDiMode;

using ControlTypes::dsDragEnter;
using ControlTypes::dsDragLeave;
using ControlTypes::dsDragMove;
using ControlTypes::TDragState;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = Qt::KeyboardModifiers;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// The drag and dock events have the classic signatures; a handler may hand back a drag object, and
// Accept says whether the control over which something is dragged takes it.
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
// The same type as TDragDropEvent, with the target in place of the source.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;
Q_DECLARE_METATYPE(TMouseEvent)
Q_DECLARE_METATYPE(TMouseMoveEvent)
Q_DECLARE_METATYPE(TDragDropEvent)
Q_DECLARE_METATYPE(TDragOverEvent)
Q_DECLARE_METATYPE(TStartDragEvent)

// The limits of a control's size; 0 is no limit.
class TSizeConstraints : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int MinWidth READ MinWidth WRITE SetMinWidth)
    Q_PROPERTY(int MinHeight READ MinHeight WRITE SetMinHeight)
    Q_PROPERTY(int MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(int MaxHeight READ MaxHeight WRITE SetMaxHeight)

public:
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int value) { Set(FMinWidth, value); }
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int value) { Set(FMinHeight, value); }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int value) { Set(FMaxWidth, value); }
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int value) { Set(FMaxHeight, value); }

signals:
    void Changed();

private:
    void Set(int& field, int value);

    int FMinWidth = 0;
    int FMinHeight = 0;
    int FMaxWidth = 0;
    int FMaxHeight = 0;
};
