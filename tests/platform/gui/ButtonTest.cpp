/*
 * Exercises TButton through its own setters and its Qt base class: the initial state, properties
 * by name, what a click sets off and in which order, and which buttons a change of focus or
 * Default reaches. The modal cases run a real QDialog loop and steer it with zero timers. The
 * focus test records the calls of a virtual method in a subclass and needs an active window before
 * it moves the focus.
 */
#include "platform/gui/Button.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TEST(ButtonTest, NewButtonHasTheClassicDefaults)
{
    TButton button;
    EXPECT_EQ(button.size(), QSize(75, 25));
    EXPECT_FALSE(button.Default());
    EXPECT_FALSE(button.Cancel());
    EXPECT_EQ(button.ModalResult(), 0);
    EXPECT_FALSE(button.autoDefault());
    EXPECT_TRUE(button.TabStop());
}

// Form descriptions set these by name.
TEST(ButtonTest, PropertiesAreSetAndReadByName)
{
    struct TPropertyCase
    {
        const char* Name;
        QVariant Value;
    };
    const TPropertyCase Cases[] = {
        {"Caption", QStringLiteral("Con&vert")},
        {"Default", true},
        {"Cancel", true},
        {"ModalResult", 2},
    };
    TButton button;
    for (const TPropertyCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        // setProperty returns true only for a property the class declares; a misspelt or
        // undeclared name would become a dynamic property, which reads back the same value but
        // returns false here.
        EXPECT_TRUE(button.setProperty(c.Name, c.Value));
        EXPECT_EQ(button.property(c.Name), c.Value);
    }
    EXPECT_EQ(button.text(), QStringLiteral("Con&vert"));
    EXPECT_TRUE(button.isDefault());
}

TEST(ButtonTest, OnClickRunsOncePerClick)
{
    struct TClickCase
    {
        const char* Name;
        std::function<void(TButton&)> Click;
    };
    const TClickCase Cases[] = {
        {"mouse", [](TButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }},
        {"space", [](TButton& b) { QTest::keyClick(&b, Qt::Key_Space); }},
        {"program", [](TButton& b) { b.click(); }},
    };
    // Each way of clicking gets a new button and a count from zero, so a double call in one cannot
    // hide behind another.
    for (const TClickCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TButton button;
        int clicks = 0;
        TObject* sender = nullptr;
        button.SetOnClick([&](TObject* s) {
            ++clicks;
            sender = s;
        });
        c.Click(button);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(sender, &button);
    }
}

// A click runs OnClick first, while the window is still up, then ends the modal loop with a non-zero
// ModalResult; with ModalResult 0 the window stays.
TEST(ButtonTest, ModalResultEndsTheWindowsModalLoop)
{
    struct TModalResultCase
    {
        int ModalResult;
        bool Ends;
    };
    const TModalResultCase Cases[] = {{1, true}, {2, true}, {0, false}};
    // Differs from every ModalResult in the table, so the result of exec() tells whether the
    // button or the test ended the loop.
    constexpr int EndedByTest = 42;
    for (const TModalResultCase& c : Cases) {
        SCOPED_TRACE(c.ModalResult);
        QDialog dialog;
        auto* button = new TButton(&dialog);
        button->SetModalResult(c.ModalResult);
        bool visibleInHandler = false;
        button->SetOnClick([&](TObject*) { visibleInHandler = dialog.isVisible(); });
        bool stillOpen = false;
        // The click has to wait for a zero timer because exec() blocks until the dialog ends. With
        // ModalResult 2 the click ends the loop, exec() returns 2 and stillOpen stays false. With
        // 0 the inner timer finds the dialog still visible, sets stillOpen and ends it with 42;
        // without that the loop would never return.
        QTimer::singleShot(0, button, [&] {
            button->click();
            QTimer::singleShot(0, &dialog, [&] {
                stillOpen = dialog.isVisible();
                dialog.done(EndedByTest);
            });
        });

        const int result = dialog.exec();

        EXPECT_TRUE(visibleInHandler);
        EXPECT_EQ(result, c.Ends ? c.ModalResult : EndedByTest);
        EXPECT_EQ(stillOpen, !c.Ends);
    }
}

TEST(ButtonTest, ModalResultLeavesAWindowThatIsNotModalOpen)
{
    QDialog dialog;
    auto* button = new TButton(&dialog);
    button->SetModalResult(1);
    // Shown with show(), not exec(), so there is no modal loop for the non-zero result to end.
    dialog.show();
    button->click();
    EXPECT_TRUE(dialog.isVisible());
}

class TRecordingButton : public TButton
{
public:
    using TButton::TButton;
    std::vector<bool> Calls;

protected:
    // The base runs first, so the button behaves as usual and the list holds one entry for each
    // call, in order.
    void SetButtonStyle(bool ADefault) override
    {
        TButton::SetButtonStyle(ADefault);
        Calls.push_back(ADefault);
    }
};

// A widget takes the keyboard focus only while its window is active, so setFocus() before this
// would cause no focus change. The ASSERT leaves this function only; the caller goes on after a
// failure.
void Activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// True for the newly focused button, and for a Default button while the focus is on anything but a
// TButton; every button of the window hears of each focus change in it and of each change of Default.
TEST(ButtonTest, SetButtonStyleFollowsTheFocusAndDefault)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* a = new TRecordingButton(&form);
    auto* b = new TRecordingButton(&form);
    auto* plain = new QPushButton(&form);
    a->SetDefault(true);
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);
    Activate(form);

    struct TFocusStepCase
    {
        const char* Name;
        std::function<void()> Act;
        std::vector<bool> A;
        std::vector<bool> B;
    };
    // The steps build on each other and must keep their order. After "b made default" both buttons
    // are Default and the focus is on the plain button, so both hear true; once a is focused
    // again, b hears false although it is still Default. An empty list means no call at all.
    const TFocusStepCase Steps[] = {
        {"focus on a", [&] { a->setFocus(); }, {true}, {false}},
        {"focus on b", [&] { b->setFocus(); }, {false}, {true}},
        {"focus on an edit box", [&] { edit->setFocus(); }, {true}, {false}},
        {"focus on a plain push button", [&] { plain->setFocus(); }, {true}, {false}},
        {"b made default", [&] { b->SetDefault(true); }, {true}, {true}},
        {"b made default again", [&] { b->SetDefault(true); }, {}, {}},
        {"a no longer default", [&] { a->SetDefault(false); }, {false}, {true}},
        {"focus on a", [&] { a->setFocus(); }, {true}, {false}},
        {"focus in another window",
         [&] {
             Activate(other);
             otherEdit->setFocus();
         },
         {},
         {}},
    };
    for (const TFocusStepCase& s : Steps) {
        SCOPED_TRACE(s.Name);
        a->Calls.clear();
        b->Calls.clear();
        s.Act();
        // Lets queued events run before the check, so that a late extra call counts against the
        // step that caused it.
        QApplication::processEvents();
        EXPECT_EQ(a->Calls, s.A);
        EXPECT_EQ(b->Calls, s.B);
    }
}

} // namespace
