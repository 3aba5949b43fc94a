// The standard controls' frames and edges in whole device pixels: at 2 and 3 device pixels per logical
// pixel each line of a text box, a push button and a list is as many device lines, in its own colour, as at
// 1 it is one.
#include "platform/gui/ClassicStyle.h"

#include "platform/gui/Edit.h"
#include "tests/support/CaseTables.h"
#include "tests/support/Pictures.h"

#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using CaseTables::operator<<;

struct TEdgeCase
{
    const char* Name;
    std::function<QWidget*()> Create;
};

using StandardEdges = ::testing::TestWithParam<TEdgeCase>;

TEST_P(StandardEdges, AreWholeDevicePixelsAtTwoAndThree)
{
    const Pictures::TDistinctColors colours;
    ASSERT_NE(qobject_cast<TClassicStyle*>(QApplication::style()), nullptr) << "the application's look";
    const std::unique_ptr<QWidget> control(GetParam().Create());
    control->resize(60, 24);
    const QImage logical = Pictures::RenderAt(*control, 1);
    for (const qreal scale : {2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "at " << scale);
        EXPECT_EQ(
            Pictures::Difference(Pictures::RenderAt(*control, scale), Pictures::AtScale(logical, scale)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, StandardEdges,
                         ::testing::Values(TEdgeCase{"ReadOnlyBox",
                                                     [] {
                                                         auto* box = new TEdit;
                                                         box->SetReadOnly(true);
                                                         return box;
                                                     }},
                                           TEdgeCase{"PushButton", [] { return new QPushButton; }},
                                           TEdgeCase{"DefaultPushButton",
                                                     [] {
                                                         auto* button = new QPushButton;
                                                         button->setDefault(true);
                                                         return button;
                                                     }},
                                           TEdgeCase{"List", [] { return new QListWidget; }}),
                         CaseTables::CaseName());

} // namespace
