#include "controls/ZQVUrl.h"

#include "controls/ZQVCursors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Shell.h"
#include "platform/runtime/Exceptions.h"

#include <utility>

TZQVUrlLabel::TZQVUrlLabel(QWidget* parent) : TZQVLabel(parent)
{
    Font()->SetColor(clBlue);
    Font()->SetStyle(fsUnderline);
    SetCursor(crZQVHandPoint);
}

void TZQVUrlLabel::SetUnvisitedColor(TColor color)
{
    SetStateColor(FUnvisitedColor, !FVisited, color);
}

void TZQVUrlLabel::SetVisitedColor(TColor color)
{
    SetStateColor(FVisitedColor, FVisited, color);
}

void TZQVUrlLabel::SetStateColor(TColor& field, bool shown, TColor color)
{
    if (field == color)
        return;
    // Stored also while a press is under way, when the font shows the activated colour and its change
    // handler stores nothing; the new colour then shows when the press ends.
    field = color;
    if (shown && !FPressed)
        Font()->SetColor(color);
}

void TZQVUrlLabel::CMFontChanged()
{
    TZQVLabel::CMFontChanged();
    // The activated colour of a press is not a state colour.
    if (!FPressed)
        (FVisited ? FVisitedColor : FUnvisitedColor) = Font()->Color();
}

void TZQVUrlLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TZQVLabel::MouseDown(button, shift, x, y);
    FPressed = true;
    Font()->SetColor(FActivatedColor);
}

void TZQVUrlLabel::MouseEnter()
{
    TZQVLabel::MouseEnter();
    if (FPressed)
        Font()->SetColor(FActivatedColor);
}

void TZQVUrlLabel::MouseLeave()
{
    TZQVLabel::MouseLeave();
    if (FPressed)
        Font()->SetColor(StateColor());
}

void TZQVUrlLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TZQVLabel::MouseUp(button, shift, x, y);
    // Both far edges count as inside. The press ends here on every path, also when opening fails.
    const bool inside = x >= 0 && x <= Width() && y >= 0 && y <= Height();
    const bool pressed = std::exchange(FPressed, false);
    if (!inside) {
        Font()->SetColor(StateColor());
        return;
    }
    if (!pressed)
        return;
    FVisited = true;
    Font()->SetColor(FVisitedColor);
    OpenTarget();
}

void TZQVUrlLabel::OpenTarget()
{
    // The parent form is the window the label stands in; a plain widget around it is none.
    if (!qobject_cast<TForm*>(window()))
        throw EInvalidOperation(
            QStringLiteral("Control '%1' has no parent window").arg(Name()).toStdString());
    // The shell's answer is not needed: a target nothing can open leaves the label visited, silently.
    ShellOpen(FURL.isEmpty() ? Caption() : FURL);
}
