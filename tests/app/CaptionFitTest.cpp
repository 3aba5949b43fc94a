// Every caption of both windows fits its control with the fonts the program ships with (Debian's Wine
// fonts for MS Sans Serif and Tahoma, Liberation for Times New Roman).

#include "tests/app/ProgramFixture.h"

#include "app/About.h"
#include "controls/CorelButton.h"
#include "controls/ZQVCtrls.h"
#include "platform/gui/Bevel.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/RadioButton.h"

#include <QFontInfo>
#include <QStyle>

namespace {

using CaptionFitTest = ProgramWindowTest;

// The caption as drawn: "&&" shows one "&", another "&" only underlines the next letter.
QString DrawnText(const QString& caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

// The width and height left for the caption by what the control draws beside it.
QSize CaptionRoom(QWidget* control)
{
    if (qobject_cast<TRadioButton*>(control)) {
        const QStyle* style = control->style();
        return control->size() -
               QSize(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, control) +
                         style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, control),
                     0);
    }
    if (qobject_cast<TGroupBox*>(control))
        return {control->width() - 2 * 8, control->height()}; // the title stands on the frame, indented
    if (qobject_cast<TButton*>(control))
        return control->size() - QSize(2 * 4, 2 * 3); // bevel and focus rectangle
    if (auto* label = qobject_cast<TZQVLabel*>(control); label && label->LabelStyle() != lsNormal)
        return control->size() - QSize(2, 2); // the raised or sunk copy lies one pixel off
    return control->size();
}

// Fails for each captioned control of `form` whose caption is wider or taller than its room, or that
// sizes itself to its text and so runs past the frame it stands in.
void ExpectCaptionsFit(QWidget& form)
{
    int checked = 0;
    for (QWidget* control : form.findChildren<QWidget*>()) {
        TControl* asControl = TControl::From(control);
        if (asControl == nullptr || asControl->Caption().isEmpty() || qobject_cast<TForm*>(control))
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        const QString text = DrawnText(asControl->Caption());
        const QFontMetrics metrics(control->font());
        const QSize room = CaptionRoom(control);
        EXPECT_LE(metrics.horizontalAdvance(text), room.width()) << text.toStdString();
        EXPECT_LE(metrics.height(), room.height()) << text.toStdString();
        for (auto* frame : control->parentWidget()->findChildren<TBevel*>(Qt::FindDirectChildrenOnly)) {
            if (frame->geometry().contains(control->geometry().topLeft())) {
                EXPECT_TRUE(frame->geometry().contains(control->geometry())) << text.toStdString();
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

TEST_F(CaptionFitTest, TheClassicFacesAreThere)
{
    TFrmAbout about(&Form());
    EXPECT_EQ(QFontInfo(Form().font()).family(), "MS Sans Serif") << "install fonts-wine";
    EXPECT_EQ(QFontInfo(about.LblVersion->font()).family(), "Tahoma") << "install fonts-wine";
    EXPECT_EQ(QFontInfo(about.LblProductName->font()).family(), "Liberation Serif")
        << "install fonts-liberation";
}

TEST_F(CaptionFitTest, MainWindow)
{
    ExpectCaptionsFit(Form());
}

TEST_F(CaptionFitTest, AboutWindow)
{
    TFrmAbout about(&Form());
    about.show();
    ExpectCaptionsFit(about);
}

} // namespace
