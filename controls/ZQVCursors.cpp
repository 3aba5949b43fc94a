#include "controls/ZQVCursors.h"

#include "platform/gui/CursorResource.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Screen.h"
#include "resources/ResourcePaths.h"

namespace {

struct TZQVCursorInfo
{
    TCursor Number;
    const char* Ident;
    const char* Resource;
};

// In the order of registration.
constexpr TZQVCursorInfo ZQVCursors[] = {
    {crZQVHandPoint, "crZQVHandPoint", "ZQV_HANDPOINT"},
    {crZQVSmallHandPoint, "crZQVSmallHandPoint", "ZQV_SMALLHANDPOINT"},
    {crZQVGrabHand, "crZQVGrabHand", "ZQV_GRABHAND"},
    {crZQVGrabHandArrow, "crZQVGrabHandArrow", "ZQV_GRABHANDARROW"},
    {crZQVDragHand, "crZQVDragHand", "ZQV_DRAGHAND"},
};

} // namespace

void RegisterZQVCursors()
{
    for (const auto& info : ZQVCursors) {
        RegisterIntegerConstant(QLatin1String(info.Ident), info.Number);
        const QCursor cursor = EnlargedCursor(
            LoadCursorResource(CursorResourcePath(QLatin1String(info.Resource))), DesktopCursorScale());
        // The loader gives the plain arrow for a resource it cannot read; the number then stays free,
        // and a control set to it shows the screen's default cursor.
        if (cursor.shape() == Qt::BitmapCursor)
            Screen().SetCursor(info.Number, cursor);
    }
}
