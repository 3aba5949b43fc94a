// The flat push button in each of its states, side by side on a button-face panel.
#include "gallery/Gallery.h"

#include "controls/CorelButton.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

namespace {

constexpr int Margin = 8;

// A top-level panel holding a row of buttons; a widget placed first takes the start of the row.
class TButtonRow
{
public:
    explicit TButtonRow(QWidget* lead = nullptr)
    {
        FPanel.move(100, 100);
        if (lead) {
            lead->setParent(&FPanel);
            Place(*lead);
        }
    }

    TCorelButton& Add(const QString& caption)
    {
        auto* button = new TCorelButton(&FPanel);
        button->SetCaption(caption);
        Place(*button);
        return *button;
    }

    void Save(const QDir& out, const QString& name)
    {
        FPanel.resize(FRight, 23 + 2 * Margin);
        ShowActive(FPanel);
        QApplication::processEvents();
        SavePicture(FPanel.grab(), out, name);
        FPanel.hide();
    }

private:
    void Place(QWidget& widget)
    {
        widget.move(FRight, Margin);
        FRight += widget.width() + Margin;
    }

    QWidget FPanel;
    int FRight = Margin;
};

QPoint CentreOnScreen(const QWidget& widget)
{
    return widget.mapToGlobal(widget.rect().center());
}

} // namespace

void RenderButtonGallery(const QDir& out)
{
    {
        // The states one at a time: at rest, under the pointer, pressed, focused, disabled.
        TButtonRow row;
        row.Add(QStringLiteral("Con&vert"));
        TCorelButton& hot = row.Add(QStringLiteral("Hot"));
        row.Add(QStringLiteral("Pressed")).setDown(true);
        TCorelButton& focused = row.Add(QStringLiteral("Focused"));
        row.Add(QStringLiteral("Disabled")).SetEnabled(false);
        focused.setFocus();
        QCursor::setPos(CentreOnScreen(hot));
        row.Save(out, QStringLiteral("button-states"));
    }
    {
        // The default button while an edit box has the focus: the frame without the focus rectangle.
        auto* edit = new QLineEdit;
        edit->resize(75, 21);
        TButtonRow row(edit);
        row.Add(QStringLiteral("OK")).SetDefault(true);
        row.Add(QStringLiteral("About"));
        edit->setFocus();
        QCursor::setPos(QPoint(0, 0));
        row.Save(out, QStringLiteral("button-default"));
    }
    {
        // Pressed under the pointer, focused as a click leaves it; and a disabled button under the pointer,
        // which still stands out raised.
        TButtonRow row;
        TCorelButton& pressed = row.Add(QStringLiteral("Pressed"));
        pressed.setDown(true);
        QCursor::setPos(CentreOnScreen(pressed));
        row.Save(out, QStringLiteral("button-pressed-hot"));

        TButtonRow disabledRow;
        TCorelButton& disabled = disabledRow.Add(QStringLiteral("&Disabled"));
        disabled.SetEnabled(false);
        QCursor::setPos(CentreOnScreen(disabled));
        disabledRow.Save(out, QStringLiteral("button-disabled-hot"));
    }
}
