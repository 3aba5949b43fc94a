#pragma once
// The classic command button.

#include "platform/gui/Control.h"

#include <QPushButton>

// A push button with the classic properties. A click raises OnClick and then, with a non-zero ModalResult,
// ends the modal loop of the button's window with that result. Enter and Esc are handled by the window,
// which finds its buttons through the Default and Cancel properties.
class TButton : public TWinControl<QPushButton>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FOCUS_PROPERTIES
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
    explicit TButton(QWidget* parent = nullptr);

    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }

    void Click() override;

protected:
    using QPushButton::setDefault; // Default
    using QPushButton::setText;    // Caption

    void ApplyCaption(const QString& caption) override { setText(caption); }

    // Whether the button is to look like the window's active button. Called whenever the focus moves to
    // another widget of the button's window and whenever a button of the window changes Default: true
    // for the newly focused button, and for a Default button while the focus is on something that is not
    // a TButton; false otherwise.
    virtual void SetButtonStyle(bool active);

private:
    void FocusChanged(QWidget* focused);

    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = 0;
};
