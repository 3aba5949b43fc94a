#pragma once
// The form: a top-level window whose controls and layout come from a form description.
//
// A form class declares its controls with ZQV_COMPONENT and its event handlers as slots taking
// (TObject* Sender); its constructor calls ReadForm("TFRMXXX"), which creates the controls, fills the
// fields, binds the handlers, applies the tab order and runs OnCreate (inside the constructor, after the
// controls are loaded).

#include "platform/gui/Control.h"

#include <QDialog>

#include <QMargins>
#include <QPoint>
#include <QRect>

class QAbstractButton;
class QKeyEvent;
class QMoveEvent;

// A control of a form: ZQV_COMPONENT(TEdit, FileNameEdit); declares the field `TEdit* FileNameEdit` and
// publishes it under the same name, which the form description's object of that name fills. One
// declaration serves the compiler and moc, so the field and its published name cannot drift apart.
#define ZQV_COMPONENT(Class, Name)                                                                           \
    Q_PROPERTY(Class* Name MEMBER Name)                                                                      \
    Class* Name = nullptr

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// Where a window goes (the top left of its frame, as QWidget::move takes it) to stand centred in `area`,
// given its client size and the margins of its frame (none where no frame is known).
QPoint CentredWindowPosition(const QRect& area, const QSize& client, const QMargins& frame);

namespace Form {
Q_NAMESPACE

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
Q_ENUM_NS(TFormBorderStyle)

enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_FLAG_NS(TBorderIcons)

enum TPosition { poDesigned, poScreenCenter };
Q_ENUM_NS(TPosition)

} // namespace Form
Q_DECLARE_OPERATORS_FOR_FLAGS(Form::TBorderIcons)

using Form::bsDialog;
using Form::bsNone;
using Form::bsSingle;
using Form::bsSizeable;
using Form::TFormBorderStyle;

using Form::biMaximize;
using Form::biMinimize;
using Form::biSystemMenu;
using Form::TBorderIcon;
using Form::TBorderIcons;

using Form::poDesigned;
using Form::poScreenCenter;
using Form::TPosition;

class TForm : public TWinControl<QDialog>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FORM_PROPERTIES
    Q_PROPERTY(Form::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(Form::TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_PROPERTY(Form::TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(TNotifyEvent OnCreate READ OnCreate WRITE SetOnCreate)

public:
    // The owner's window, if any, is the form's parent window; the form stays a window of its own.
    explicit TForm(QWidget* owner = nullptr);

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle style) { FBorderStyle = style; }
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons icons) { FBorderIcons = icons; }
    // Applied when the form is first shown.
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position) { FPosition = position; }

    TNotifyEvent OnCreate() const { return FOnCreate; }
    void SetOnCreate(const TNotifyEvent& handler) { FOnCreate = handler; }

    void Show();
    // Shows the form application-modal and returns its modal result once it closes; the close box
    // and Close() give mrCancel.
    int ShowModal();
    int ModalResult() const { return FModalResult; }
    // A result other than mrNone ends ShowModal with that result.
    void SetModalResult(int result);
    void Close() { close(); }

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    // Reads the form description resource of that name (":/forms/TFRMXXX") into this form. Called from the
    // constructor of the form class, where its meta-object is complete.
    void ReadForm(const QString& name);
    // The same with the description given as text.
    void ReadForm(const QString& name, const QString& description);

    void ApplyCaption(const QString& caption) override { setWindowTitle(caption); }
    void keyPressEvent(QKeyEvent* event) override;
    // A window manager makes the frame known only once the window is on screen; the centring then
    // takes it into account.
    void moveEvent(QMoveEvent* event) override;
    // A form of fixed size asks for no maximise button; where the window system draws one all the same
    // (Qt's own Wayland decoration), the form does not take the maximised state.
    void changeEvent(QEvent* event) override;

private:
    void ApplyTabOrder();
    // A form shown without a focused control gives the focus to the first of its tab order.
    void FocusFirstControl();
    void ApplyBorder();
    void ApplyPosition();
    // The button Enter clicks: the focused push button, else the one whose Default property is true.
    QAbstractButton* EnterButton() const;
    QAbstractButton* ButtonWhere(const char* property) const;

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = {biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDesigned;
    TNotifyEvent FOnCreate;
    int FModalResult = mrNone;
    bool FInModalLoop = false;
    bool FPositioned = false;
    // Centred before the frame was known: centred again once it is.
    bool FCentreAwaitsFrame = false;
};
