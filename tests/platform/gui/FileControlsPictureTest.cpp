// Tests platform/gui/FileListBox.h, DirectoryListBox.h, DriveComboBox.h and FilterComboBox.h drawn together.
// The four controls drawn as the main window places them, in the classic look: pictures, indentation and
// selection where they belong. The gallery renders the same for a person to look at.

#include "tests/support/CaseTables.h"
#include "tests/support/FileControlsFixture.h"

#include "platform/gui/DriveComboBox.h"
#include "platform/gui/FileGlyphs.h"
#include "platform/gui/FilterComboBox.h"

#include <QSet>
#include <QStyle>
#include <QStyleFactory>

namespace {

using CaseTables::operator<<;

// Where a picture is drawn inside an area of an image: the left edge of the first place where all its
// opaque pixels match, or -1.
int GlyphLeft(const QImage& image, const QRect& area, const QImage& glyph)
{
    for (int top = area.top(); top + glyph.height() <= area.bottom() + 1; ++top)
        for (int left = area.left(); left + glyph.width() <= area.right() + 1; ++left) {
            bool matches = true;
            for (int y = 0; y < glyph.height() && matches; ++y)
                for (int x = 0; x < glyph.width() && matches; ++x)
                    if (qAlpha(glyph.pixel(x, y)) == 255)
                        matches =
                            (image.pixel(left + x, top + y) & 0xFFFFFF) == (glyph.pixel(x, y) & 0xFFFFFF);
            if (matches)
                return left;
        }
    return -1;
}

struct TGlyphCase
{
    const char* Name;
    const QImage& (*Glyph)();
};

const TGlyphCase Glyphs[] = {
    {"Drive", DriveGlyph},
    {"OpenFolder", OpenFolderGlyph},
    {"ClosedFolder", ClosedFolderGlyph},
    {"Program", ProgramGlyph},
    {"File", FileGlyph},
};

using FileSystemPicture = testing::TestWithParam<TGlyphCase>;

// The pictures come from resources: one missing or unreadable would leave an empty picture, which the
// controls would draw as nothing.
TEST_P(FileSystemPicture, IsASixteenColourPictureOnATransparentGround)
{
    const QImage& glyph = GetParam().Glyph();

    ASSERT_EQ(glyph.size(), QSize(16, 16));
    EXPECT_EQ(glyph.format(), QImage::Format_ARGB32);
    EXPECT_EQ(glyph.pixel(0, 0), qRgba(0, 0, 0, 0));
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb pixel = glyph.pixel(x, y);
            EXPECT_TRUE(qAlpha(pixel) == 0 || qAlpha(pixel) == 255) << "pixel " << x << "," << y;
            if (qAlpha(pixel) == 255)
                colours.insert(pixel);
        }
    EXPECT_GE(colours.size(), 3) << "a picture, not a blot";
    EXPECT_TRUE(colours.contains(qRgb(0, 0, 0))) << "a black outline";
}

INSTANTIATE_TEST_SUITE_P(Pictures, FileSystemPicture, testing::ValuesIn(Glyphs), CaseTables::CaseName());

class FileControlsPictureTest : public FileControlsTest
{
protected:
    void SetUp() override
    {
        FileControlsTest::SetUp();
        FStyleName = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create("Windows"));
        QPalette classic(QColor(0xC0, 0xC0, 0xC0));
        classic.setColor(QPalette::Base, Qt::white);
        classic.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
        classic.setColor(QPalette::HighlightedText, Qt::white);
        Window()->setPalette(classic);
        Window()->setFixedSize(477, 314);
    }
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(FStyleName)); }

    QString FStyleName;
};

TEST_F(FileControlsPictureTest, PicturesIndentationAndSelection)
{
    for (const char* name : {"Borland", "Projects", "Windows"})
        FTemp.Directory(name);
    for (const char* name : {"AUTOEXEC.BAT", "readme.txt", "convert.pas", "main.cpp", "notes.txt"})
        FTemp.File(name);
    FTemp.File("install", fs::perms::owner_all);

    auto* files = new TFileListBox(Window());
    files->SetBounds(173, 83, 139, 160);
    files->SetMultiSelect(true);
    files->SetShowGlyphs(true);
    auto* dirs = new TDirectoryListBox(Window());
    dirs->SetBounds(25, 83, 135, 160);
    dirs->SetDirectory(QString::fromStdString(FTemp.Dir()));
    dirs->SetFileList(files);
    auto* drives = new TDriveComboBox(Window());
    drives->SetBounds(25, 266, 135, 19);
    drives->SetDirList(dirs);
    auto* filter = new TFilterComboBox(Window());
    filter->SetBounds(173, 266, 139, 21);
    filter->SetFilter("All files (*.*)|*.*|Text files (*.TXT)|*.txt");
    filter->SetFileList(files);
    Show();
    ClickItem(*files, 2);
    ClickItem(*files, 4, Qt::ControlModifier);
    dirs->setFocus();

    const QImage picture = Window()->grab().toImage();

    // The directory list: open folders a step further right on each level down to the current one, then
    // closed folders one step further.
    const auto rowArea = [](const QListWidget& list, int row) {
        return list.visualItemRect(list.item(row))
            .translated(list.mapTo(list.window(), list.viewport()->pos()));
    };
    const int own = dirs->currentRow();
    int previous = -1;
    for (int row = 0; row <= own; ++row) {
        const int left = GlyphLeft(picture, rowArea(*dirs, row), OpenFolderGlyph());
        EXPECT_GT(left, previous) << "row " << row;
        previous = left;
    }
    const int closedLeft = GlyphLeft(picture, rowArea(*dirs, own + 1), ClosedFolderGlyph());
    EXPECT_GT(closedLeft, previous);
    EXPECT_EQ(GlyphLeft(picture, rowArea(*dirs, own + 2), ClosedFolderGlyph()), closedLeft);

    // The current directory's row is in the selection colour; the others are not.
    const QRect ownRow = rowArea(*dirs, own);
    EXPECT_EQ(QColor(picture.pixel(ownRow.left() + 1, ownRow.center().y())), QColor(0x00, 0x00, 0x80));
    const QRect nextRow = rowArea(*dirs, own + 1);
    EXPECT_EQ(QColor(picture.pixel(nextRow.left() + 1, nextRow.center().y())), QColor(Qt::white));

    // The file list: a program picture for the batch file and the executable, a file picture for the rest.
    const std::vector<std::string> names = ItemTexts(*files);
    for (int row = 0; row < files->count(); ++row) {
        const bool program = names[row] == "AUTOEXEC.BAT" || names[row] == "install";
        EXPECT_GE(GlyphLeft(picture, rowArea(*files, row), program ? ProgramGlyph() : FileGlyph()), 0)
            << names[row];
    }
    const QRect selectedRow = rowArea(*files, 4);
    EXPECT_EQ(QColor(picture.pixel(selectedRow.left() + 1, selectedRow.center().y())),
              QColor(0x00, 0x00, 0x80));

    // The drive box shows the drive picture.
    EXPECT_GE(GlyphLeft(picture, drives->geometry(), DriveGlyph()), 0);
}

} // namespace
