// The message box's text as the program gives it: copied whole with Ctrl+C or in part after a selection
// with the mouse, read by assistive technology exactly, and wrapped by the text engine alone.
#include "platform/gui/MessageBox.h"

#include "platform/gui/Application.h"
#include "tests/support/CaseTables.h"
#include "tests/support/GuiTestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

using CaseTables::operator<<;

const QString Rule = QStringLiteral("---------------------------\n");

// Something on the clipboard that is not plain text: a copy must replace it, never empty it.
void PutPictureOnTheClipboard()
{
    auto* data = new QMimeData;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    data->setHtml(QStringLiteral("<b>rich</b>"));
    QGuiApplication::clipboard()->setMimeData(data);
}

// Runs `act` on the shown box, then lets TMessageBoxes answer it.
void WithShownBox(TMessageBoxes& boxes, std::function<void(TMessageBox&)> act)
{
    boxes.BeforeAnswer = [act](const TShownBox&) {
        auto* box = qobject_cast<TMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    };
}

QTextEdit& TextOf(TMessageBox& box)
{
    return *box.findChild<QTextEdit*>();
}

struct TCopyCase
{
    const char* Name;
    unsigned Flags;
    QString Text;
    QString Buttons; // as copied
};

using MessageBoxCopy = ::testing::TestWithParam<TCopyCase>;

// Ctrl+C copies the caption, the exact text and the buttons, whatever the clipboard held before.
TEST_P(MessageBoxCopy, CopiesTheWholeBoxOverWhatTheClipboardHeld)
{
    const TCopyCase& c = GetParam();
    for (const bool emptyBefore : {false, true}) {
        SCOPED_TRACE(emptyBefore ? "empty clipboard" : "a picture on the clipboard");
        if (emptyBefore)
            QGuiApplication::clipboard()->clear();
        else
            PutPictureOnTheClipboard();
        TMessageBoxes boxes;
        WithShownBox(boxes, [](TMessageBox& box) {
            QWidget* focused = box.focusWidget() ? box.focusWidget() : &box;
            QTest::keyClick(focused, Qt::Key_C, Qt::ControlModifier);
        });
        Application().MessageBox(c.Text, QStringLiteral("ZQV Brantel 1.1"), c.Flags);
        ASSERT_EQ(boxes.Shown.size(), 1);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  Rule + "ZQV Brantel 1.1\n" + Rule + c.Text + "\n" + Rule + c.Buttons + "\n" + Rule);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxCopy,
    ::testing::Values(TCopyCase{"Plain", MB_OK, "Cannot open file /tmp/a.txt", "OK   "},
                      TCopyCase{"Error", MB_OK | MB_ICONERROR, "Cannot create file /tmp/x.TMP: File exists",
                                "OK   "},
                      TCopyCase{"Question", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
                                "Convert these files form Ansi to Oem character set?\n\rWarning: this "
                                "mapping may be irreversible!",
                                "Yes   No   "}),
    CaseTables::CaseName());

// A box that is only read and answered leaves the clipboard as it was.
TEST(MessageBox, LeavesTheClipboardAloneUnlessAskedToCopy)
{
    PutPictureOnTheClipboard();
    TMessageBoxes boxes({QMessageBox::Yes});
    Application().MessageBox("Convert?", "Title", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    ASSERT_EQ(boxes.Shown.size(), 1);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(data->html(), "<b>rich</b>");
}

// A part of the text selected with the mouse is what Ctrl+C copies then.
TEST(MessageBox, CopiesWhatTheMouseSelected)
{
    TMessageBoxes boxes;
    QString selected;
    WithShownBox(boxes, [&selected](TMessageBox& box) {
        QTextEdit& text = TextOf(box);
        const QRect first = text.cursorRect(QTextCursor(text.document()));
        QTest::mousePress(text.viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseMove(text.viewport(), first.center() + QPoint(60, 0));
        QTest::mouseRelease(text.viewport(), Qt::LeftButton, {}, first.center() + QPoint(60, 0));
        selected = text.textCursor().selectedText();
        QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    });
    Application().MessageBox("Cannot open file /tmp/a.txt", "Title", MB_OK);
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_TRUE(QStringLiteral("Cannot open file /tmp/a.txt").startsWith(selected)) << selected.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
}

// Assistive technology reads the text exactly as given.
TEST(MessageBox, IsDescribedByItsExactText)
{
    const QString given = QStringLiteral("Convert /tmp/a.txt?\n\rWarning: this mapping may be irreversible!");
    TMessageBoxes boxes;
    QString heard;
    WithShownBox(boxes, [&heard](TMessageBox& box) {
        heard = QAccessible::queryAccessibleInterface(&box)->text(QAccessible::Description);
    });
    Application().MessageBox(given, "Title", MB_OK);
    EXPECT_EQ(heard, given);
}

struct TWrapCase
{
    const char* Name;
    QString Text;
    bool BreaksAfterSlashes; // every line but the last ends with "/"
};

using MessageBoxWrap = ::testing::TestWithParam<TWrapCase>;

// A long line wraps inside the box, at "/" in a path and between graphemes in a long name (never inside an
// emoji or a letter with its combining mark), and the box shows the text without a character added.
TEST_P(MessageBoxWrap, WrapsLongLinesByTheTextsOwnBreaks)
{
    const TWrapCase& c = GetParam();
    TMessageBoxes boxes;
    WithShownBox(boxes, [&c](TMessageBox& box) {
        QTextEdit& text = TextOf(box);
        EXPECT_EQ(text.toPlainText(), c.Text);
        EXPECT_LE(box.width(), box.screen()->availableGeometry().width());
        const QTextBlock block = text.document()->firstBlock();
        const QTextLayout& layout = *block.layout();
        ASSERT_GT(layout.lineCount(), 1) << "the line wraps";
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, block.text());
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            SCOPED_TRACE(block.text().mid(line.textStart(), line.textLength()).toStdString());
            EXPECT_LE(line.naturalTextWidth(), text.viewport()->width());
            graphemes.setPosition(line.textStart());
            EXPECT_TRUE(graphemes.isAtBoundary());
            if (c.BreaksAfterSlashes && i + 1 < layout.lineCount()) {
                EXPECT_TRUE(block.text().mid(line.textStart(), line.textLength()).endsWith(u'/'));
            }
        }
    });
    Application().MessageBox(c.Text, "Title", MB_OK);
    ASSERT_EQ(boxes.Shown.size(), 1);
}

QString LongName()
{
    // An emoji and a letter with a combining acute accent where a fixed run of characters would end.
    QString name;
    for (int i = 0; i < 6; ++i)
        name += QStringLiteral("abcdefghi") + QString::fromUtf8("\xF0\x9F\x98\x80") +
                QStringLiteral("abcdefghijklmnopqrstuvwxyzabc") + QString::fromUtf8("e\xCC\x81");
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MessageBoxWrap,
    ::testing::Values(
        TWrapCase{"Path", "/home/user/" + QStringLiteral("aratherlongfoldername/").repeated(12) + "notes.txt",
                  true},
        TWrapCase{"NameWithoutBreaks", LongName(), false}),
    CaseTables::CaseName());

} // namespace
