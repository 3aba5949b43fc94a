#include "controls/ZQVUrl.h"

#include "controls/ZQVCursors.h"
#include "platform/gui/DrawText.h"
#include "platform/gui/Form.h"
#include "platform/gui/Shell.h"
#include "platform/runtime/Exceptions.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <utility>

// The link as assistive technology sees it: its role, its caption as read, the target as its value, and
// one action, the click without the mouse.
class TUrlLabelAccessible : public QAccessibleWidget
{
public:
    explicit TUrlLabelAccessible(TZQVUrlLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    static QAccessibleInterface* Create(const QString& className, QObject* object)
    {
        auto* label = qobject_cast<TZQVUrlLabel*>(object);
        return label && className == QLatin1String(TZQVUrlLabel::staticMetaObject.className())
                   ? new TUrlLabelAccessible(label)
                   : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return Label().ReadCaption();
        case QAccessible::Value:
            return Label().Target();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        state.traversed = Label().FVisited;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    // Returns at once: the action runs from the event loop, so that a message it shows never holds up the
    // assistive tool that asked for it.
    void doAction(const QString& action) override
    {
        if (action != pressAction())
            return;
        QMetaObject::invokeMethod(
            &Label(), [label = &Label()] { CallFromQt([label] { label->Activate(); }); },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TZQVUrlLabel& Label() const { return static_cast<TZQVUrlLabel&>(*widget()); }
};

TZQVUrlLabel::TZQVUrlLabel(QWidget* parent) : TZQVLabel(parent)
{
    static const bool heard = [] {
        QAccessible::installFactory(TUrlLabelAccessible::Create);
        return true;
    }();
    (void)heard;
    Font()->SetColor(clBlue);
    Font()->SetStyle(fsUnderline);
    SetCursor(crZQVHandPoint);
    setFocusPolicy(Qt::StrongFocus);
}

void TZQVUrlLabel::Paint()
{
    TZQVLabel::Paint();
    if (hasFocus())
        DrawFocusRect(*Canvas().Handle(), ClientRect());
}

void TZQVUrlLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            CallFromQt([this] { Activate(); });
            return;
        }
        break;
    default:
        break;
    }
    TZQVLabel::keyPressEvent(event);
}

void TZQVUrlLabel::focusInEvent(QFocusEvent* event)
{
    TZQVLabel::focusInEvent(event);
    Invalidate();
}

void TZQVUrlLabel::focusOutEvent(QFocusEvent* event)
{
    TZQVLabel::focusOutEvent(event);
    Invalidate();
}

void TZQVUrlLabel::Activate()
{
    // The OnClick handler first, as with a click.
    Click();
    OpenTarget();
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
    if (pressed)
        OpenTarget();
}

void TZQVUrlLabel::OpenTarget()
{
    FVisited = true;
    Font()->SetColor(FVisitedColor);
    // The parent form is the window the label stands in; a plain widget around it is none.
    if (!qobject_cast<TForm*>(window()))
        throw EInvalidOperation(
            QStringLiteral("Control '%1' has no parent window").arg(Name()).toStdString());
    // A target that nothing opens leaves the label visited; the shell's message says why nothing opened.
    ShellOpen(Target());
}
