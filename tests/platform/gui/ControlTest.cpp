// The two interfaces of a control: Qt's setters of what the control part holds cannot be called on a
// control from outside, and the form-facing names that replace them reach the Qt widget. Controls aligned
// to one side of their parent keep their order along it.
#include "platform/gui/Control.h"

#include "platform/gui/Bevel.h"
#include "platform/gui/Button.h"
#include "platform/gui/DirectoryListBox.h"
#include "platform/gui/DriveComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileListBox.h"
#include "platform/gui/FilterComboBox.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Image.h"
#include "platform/gui/Label.h"
#include "platform/gui/RadioButton.h"

#include <QCursor>
#include <QFont>
#include <QPalette>
#include <gtest/gtest.h>
#include <type_traits>
#include <utility>

namespace {

// Can<T>::setFont ... : whether code outside the class may call that member on a T with those arguments.
#define ZQV_CALLABLE(Member, ...)                                                                            \
    template <class T, class = void> struct Can_##Member : std::false_type                                   \
    {                                                                                                        \
    };                                                                                                       \
    template <class T>                                                                                       \
    struct Can_##Member<T, std::void_t<decltype(std::declval<T&>().Member(__VA_ARGS__))>> : std::true_type   \
    {                                                                                                        \
    };

ZQV_CALLABLE(setFont, QFont())
ZQV_CALLABLE(setPalette, QPalette())
ZQV_CALLABLE(setCursor, QCursor())
ZQV_CALLABLE(unsetCursor)
ZQV_CALLABLE(setToolTip, QString())
ZQV_CALLABLE(setEnabled, true)
ZQV_CALLABLE(setDisabled, true)
ZQV_CALLABLE(setWindowTitle, QString())
ZQV_CALLABLE(setText, QString())
ZQV_CALLABLE(setTitle, QString())
ZQV_CALLABLE(setDefault, true)
ZQV_CALLABLE(SetFont, nullptr)
ZQV_CALLABLE(SetCursor, crDefault)
ZQV_CALLABLE(SetHint, QString())
ZQV_CALLABLE(SetEnabled, true)
ZQV_CALLABLE(SetColor, clBtnFace)
ZQV_CALLABLE(SetCaption, QString())

template <class T> constexpr bool HidesQtSetters()
{
    return !Can_setFont<T>::value && !Can_setPalette<T>::value && !Can_setCursor<T>::value &&
           !Can_unsetCursor<T>::value && !Can_setToolTip<T>::value && !Can_setEnabled<T>::value &&
           !Can_setDisabled<T>::value && !Can_setWindowTitle<T>::value && !Can_setText<T>::value &&
           !Can_setTitle<T>::value;
}

template <class T> constexpr bool HasFormFacingSetters()
{
    return Can_SetFont<T>::value && Can_SetCursor<T>::value && Can_SetHint<T>::value &&
           Can_SetEnabled<T>::value && Can_SetColor<T>::value && Can_SetCaption<T>::value;
}

template <class... T> constexpr bool AllControls()
{
    const bool each[] = {HidesQtSetters<T>() && HasFormFacingSetters<T>()...};
    for (bool ok : each)
        if (!ok)
            return false;
    return true;
}

// The detector sees the members where Qt gives them, so that its "no" above means hidden.
static_assert(Can_setFont<QWidget>::value && Can_setPalette<QWidget>::value &&
              Can_setCursor<QWidget>::value && Can_unsetCursor<QWidget>::value &&
              Can_setToolTip<QWidget>::value && Can_setEnabled<QWidget>::value &&
              Can_setDisabled<QWidget>::value && Can_setWindowTitle<QWidget>::value);
static_assert(Can_setText<QPushButton>::value && Can_setText<QRadioButton>::value &&
              Can_setText<QLabel>::value && Can_setText<QLineEdit>::value && Can_setTitle<QGroupBox>::value &&
              Can_setDefault<QPushButton>::value);

static_assert(AllControls<TBevel, TButton, TCustomListBox, TDirectoryListBox, TDriveComboBox, TEdit,
                          TFileListBox, TFilterComboBox, TForm, TGroupBox, TImage, TLabel, TRadioButton>());
// A button's Default is its own, which the window's Enter follows.
static_assert(!Can_setDefault<TButton>::value);

// What the form-facing setters give the Qt widget: Qt's machinery (painting, tooltips, the pointer,
// accelerators) reads it there.
TEST(Control, FormFacingSettersReachTheQtWidget)
{
    TForm form;
    auto* button = new TButton(&form);
    auto* label = new TLabel(&form);
    auto* box = new TGroupBox(&form);

    button->SetCaption("&Convert");
    EXPECT_EQ(button->text(), "&Convert");
    form.SetCaption("ZQV Brantel 1.1");
    EXPECT_EQ(form.windowTitle(), "ZQV Brantel 1.1");
    box->SetCaption("Confirmation:");
    EXPECT_EQ(box->title(), "Confirmation:");
    // A label draws its caption itself; Qt keeps it for the accelerator.
    label->SetCaption("&Files:");
    EXPECT_EQ(label->text(), "&Files:");

    button->SetEnabled(false);
    EXPECT_FALSE(button->isEnabled());

    button->SetHint("Converts the selected files");
    button->SetShowHint(true);
    EXPECT_EQ(button->toolTip(), "Converts the selected files");

    EXPECT_FALSE(button->testAttribute(Qt::WA_SetCursor));
    button->SetCursor(crHandPoint);
    EXPECT_TRUE(button->testAttribute(Qt::WA_SetCursor));

    button->Font()->SetSize(14);
    EXPECT_EQ(button->font(), button->Font()->ToQFont());
    EXPECT_NE(button->font(), form.font());

    label->SetColor(clWhite);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::white));
}

struct TAlignOrderCase
{
    TAlign Align;
    QRect FirstPlaced, SecondPlaced; // A, 10 x 10, aligned before B, 30 x 20, in a parent of 200 x 100
    QPoint SecondMovedTo;            // past A, nearer the side
    QRect FirstFollowed, SecondFollowed;
};

// The sides take controls in the order of their distance from the side, however they came to be there.
TEST(ControlAlign, ControlsAlignedToOneSideKeepTheirOrderAlongIt)
{
    const TAlignOrderCase Cases[] = {
        {alTop, {0, 0, 200, 10}, {0, 10, 200, 20}, {0, -1}, {0, 20, 200, 10}, {0, 0, 200, 20}},
        {alBottom, {0, 90, 200, 10}, {0, 70, 200, 20}, {0, 85}, {0, 70, 200, 10}, {0, 80, 200, 20}},
        {alLeft, {0, 0, 10, 100}, {10, 0, 30, 100}, {-1, 0}, {30, 0, 10, 100}, {0, 0, 30, 100}},
        {alRight, {190, 0, 10, 100}, {160, 0, 30, 100}, {175, 0}, {160, 0, 10, 100}, {170, 0, 30, 100}},
    };
    for (const TAlignOrderCase& c : Cases) {
        SCOPED_TRACE(int(c.Align));
        TGroupBox parent;
        parent.SetBounds(0, 0, 200, 100);
        auto* first = new TBevel(&parent);
        first->SetBounds(0, 0, 10, 10);
        auto* second = new TBevel(&parent);
        second->SetBounds(0, 0, 30, 20);
        first->SetAlign(c.Align);
        second->SetAlign(c.Align);
        EXPECT_EQ(first->geometry(), c.FirstPlaced);
        EXPECT_EQ(second->geometry(), c.SecondPlaced);

        second->SetBounds(c.SecondMovedTo.x(), c.SecondMovedTo.y(), second->Width(), second->Height());
        EXPECT_EQ(first->geometry(), c.FirstFollowed);
        EXPECT_EQ(second->geometry(), c.SecondFollowed);
    }
}

#undef ZQV_CALLABLE

} // namespace
