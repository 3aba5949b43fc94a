#pragma once
// What the tests of the file-system controls share: a temporary directory of real files, the user's
// mouse and keyboard on a list or a combo box, and the failure a user action reports.

#include "platform/gui/CustomListBox.h"
#include "tests/support/FileFixture.h"
#include "tests/support/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace fs = std::filesystem;

// A window of the test's own that holds the controls, shown so that they receive the mouse and keys.
class FileControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(480, 320);
    }
    void Show()
    {
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    }
    QWidget* Window() const { return FWindow.get(); }

    TTempDir FTemp;

private:
    std::unique_ptr<QWidget> FWindow;
};

inline QPoint ItemCenter(const QListWidget& list, int row)
{
    return list.visualItemRect(list.item(row)).center();
}

inline void ClickItem(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, ItemCenter(list, row));
}

inline void DoubleClickItem(QListWidget& list, int row)
{
    // A user's double-click: press and release, then the double-click press and its release.
    ClickItem(list, row);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, ItemCenter(list, row));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, ItemCenter(list, row));
}

// Opens the box's list, moves to an entry with the keys and takes it with Enter, as a user does.
inline void ChooseEntry(QComboBox& box, int index)
{
    box.showPopup();
    QAbstractItemView* view = box.view();
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
}

// A failed user action reaches the application: as an exception out of the event dispatch, or, where the
// application object shows escaped exceptions itself, as its message box. Either way this returns the
// message (empty when nothing failed).
// The same, every one of them in order: one action that reports a failure twice shows it here twice.
inline std::vector<std::string> FailuresOf(const std::function<void()>& action)
{
    TMessageBoxes boxes;
    std::optional<std::string> thrown;
    try {
        action();
    } catch (const std::exception& e) {
        thrown = e.what();
    }
    std::vector<std::string> messages;
    for (const TShownBox& box : boxes.Shown)
        messages.push_back(box.Text.toStdString());
    if (thrown)
        messages.push_back(*thrown);
    return messages;
}

inline std::string FailureOf(const std::function<void()>& action)
{
    const std::vector<std::string> messages = FailuresOf(action);
    return messages.empty() ? std::string() : messages.back();
}

inline std::vector<std::string> ItemTexts(const QListWidget& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text().toStdString());
    return texts;
}
