// Tests app/Main.h and app/About.h with their form descriptions.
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

#include "tests/support/Pictures.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QtMath>

#include <algorithm>
#include <vector>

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

// The columns, in logical pixels, from the first to the last that `draw` inks on a white device of `scale`
// device pixels per logical pixel.
template <class F> double InkExtent(qreal scale, QSize size, F draw)
{
    QImage image(qCeil(size.width() * scale), qCeil(size.height() * scale), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        draw(painter);
    }
    int left = image.width();
    int right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    return right > left ? (right - left) / scale : 0;
}

// How wide `text` is as drawn with `font`, unbounded, in logical pixels.
double DrawnWidth(const QString& text, const QFont& font, qreal scale)
{
    const QFontMetrics metrics(font);
    return InkExtent(scale, QSize(metrics.horizontalAdvance(text) * 2 + 20, metrics.height() * 2),
                     [&](QPainter& p) {
                         p.setFont(font);
                         p.drawText(QPoint(10, metrics.ascent() + 2), text);
                     });
}

// At every scale from 1 to 3 in steps of a quarter, each caption as drawn with the font of that scale fits
// the room its control leaves it; a group box's title, drawn by the style in the place it keeps for it on
// the frame, shows whole (at 1.25 its colon used to fall away).
TEST_F(CaptionFitTest, CaptionsFitAtEveryScale)
{
    TFrmAbout about(&Form());
    for (QWidget* form : {static_cast<QWidget*>(&Form()), static_cast<QWidget*>(&about)})
        for (QWidget* control : form->findChildren<QWidget*>()) {
            TControl* asControl = TControl::From(control);
            if (asControl == nullptr || asControl->Caption().isEmpty() || qobject_cast<TForm*>(control))
                continue;
            const QString caption = asControl->Caption();
            const QString drawn = DrawnText(caption);
            for (qreal scale = 1; scale <= 3; scale += 0.25) {
                SCOPED_TRACE(testing::Message() << control->objectName().toStdString() << " at " << scale);
                const QFont font = asControl->Font()->ToQFont(scale);
                const double width = DrawnWidth(drawn, font, scale);
                auto* box = qobject_cast<TGroupBox*>(control);
                if (!box) {
                    EXPECT_LE(width, CaptionRoom(control).width()) << drawn.toStdString();
                    continue;
                }
                QStyleOptionGroupBox option;
                option.initFrom(box);
                option.fontMetrics = QFontMetrics(font);
                option.text = caption;
                option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                const QRect place =
                    box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
                EXPECT_LE(width, place.width()) << drawn.toStdString();
                const double shown = InkExtent(scale, box->size(), [&](QPainter& p) {
                    p.setFont(font);
                    box->style()->drawItemText(&p, place,
                                               Qt::TextShowMnemonic | Qt::AlignHCenter | Qt::AlignLeft,
                                               box->palette(), true, caption, QPalette::WindowText);
                });
                EXPECT_GE(shown, width - 1.5) << drawn.toStdString() << " lost letters";
            }
        }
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

// The columns between the first and the last ink of `colour` that hold none, as runs (first, last).
std::vector<std::pair<int, int>> EmptyColumnRuns(const QImage& image, QRgb colour)
{
    std::vector<bool> inked(image.width());
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            inked[x] = inked[x] || image.pixel(x, y) == colour;
    const auto first = std::find(inked.begin(), inked.end(), true);
    const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
    std::vector<std::pair<int, int>> runs;
    for (auto it = first; it < last; ++it)
        if (!*it) {
            const int start = int(it - inked.begin());
            while (it < last && !*it)
                ++it;
            runs.push_back({start, int(it - inked.begin()) - 1});
        }
    return runs;
}

// The two word spaces: the widest runs of empty columns, left to right.
std::vector<double> WordSpaceCentres(const QImage& image, QRgb colour)
{
    auto runs = EmptyColumnRuns(image, colour);
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });
    std::vector<double> centres;
    for (size_t i = 0; i < std::min<size_t>(runs.size(), 2); ++i)
        centres.push_back((runs[i].first + runs[i].second) / 2.0);
    std::sort(centres.begin(), centres.end());
    return centres;
}

// At 2 and at 1.5 device pixels per logical pixel the caption's letters are as large as at 1x, scaled, and
// evenly spaced: its ink is the 1x ink scaled within a pixel per letter, and the word spaces stand where the
// 1x spaces stand, scaled.
TEST_F(CaptionFitTest, CaptionTextScalesWithTheScreen)
{
    TLabel& label = *Form().LblFileName;
    const QString text = DrawnText(label.Caption());
    ASSERT_EQ(text, QStringLiteral("Files to convert:"));
    const QRgb ink = label.palette().color(QPalette::WindowText).rgb();
    const QImage plain = Pictures::RenderAt(label, 1);
    const QRect plainBox = Pictures::BoundingBox(plain, QColor(ink));
    const std::vector<double> plainSpaces = WordSpaceCentres(plain, ink);
    ASSERT_EQ(plainSpaces.size(), 2u);
    for (const qreal scale : {2.0, 1.5}) {
        SCOPED_TRACE(testing::Message() << "at " << scale);
        const QImage image = Pictures::RenderAt(label, scale);
        const QRect box = Pictures::BoundingBox(image, QColor(ink));
        EXPECT_LE(std::abs(box.left() - plainBox.left() * scale), scale + 1);
        EXPECT_LE(std::abs(box.width() - plainBox.width() * scale), text.size());
        EXPECT_LE(std::abs(box.height() - plainBox.height() * scale), scale + 1);
        const std::vector<double> spaces = WordSpaceCentres(image, ink);
        ASSERT_EQ(spaces.size(), 2u);
        // "Files" and "Files to" lie before the two spaces.
        EXPECT_LE(std::abs(spaces[0] - plainSpaces[0] * scale), 5);
        EXPECT_LE(std::abs(spaces[1] - plainSpaces[1] * scale), 8);
        EXPECT_GE(EmptyColumnRuns(image, ink).size(), EmptyColumnRuns(plain, ink).size() / 2)
            << "the letters stand apart";
        EXPECT_LE(EmptyColumnRuns(image, ink).size(), EmptyColumnRuns(plain, ink).size() + 2)
            << "no letter stands alone between wide gaps";
    }
}

} // namespace
