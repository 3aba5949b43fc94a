#include "ZQVCursors.h"

#include <QHash>

namespace {

struct TZQVCursorInfo
{
    TCursor Number;
    const char* Name;
};

// In the order of registration.
constexpr TZQVCursorInfo ZQVCursors[] = {
    {crZQVHandPoint, "crZQVHandPoint"}, {crZQVSmallHandPoint, "crZQVSmallHandPoint"},
    {crZQVGrabHand, "crZQVGrabHand"},   {crZQVGrabHandArrow, "crZQVGrabHandArrow"},
    {crZQVDragHand, "crZQVDragHand"},
};

} // namespace

bool IdentToZQVCursor(const QString& ident, TCursor& cursor)
{
    for (const auto& info : ZQVCursors)
        if (ident == QLatin1String(info.Name)) {
            cursor = info.Number;
            return true;
        }
    return false;
}
