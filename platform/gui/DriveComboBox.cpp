/*
 * Keeps the box, the drive list and a linked directory list in step. A choice goes through
 * SetDriveBytes to the directory list, whose DirectoryChanged signal comes back to Follow, and
 * there the shown drive and its remembered directory are updated. Without a linked list the choice
 * changes the box alone. Items carry the drive's bytes as data, and lookups use those rather than
 * the decoded text.
 */
#include "platform/gui/DriveComboBox.h"

#include "platform/gui/CrispImages.h"
#include "platform/gui/FileGlyphs.h"

#include "platform/runtime/FileSystem.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>

namespace {

TDriveComboBox::TDriveSource& DriveSource()
{
    // Shared by all boxes and created on first use, so a source can be set before the first box
    // exists.
    static TDriveComboBox::TDriveSource source;
    return source;
}

} // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent) : TWinControl<QComboBox>(parent)
{
    setIconSize(DriveGlyph().size());
    UpdateDrives();
    // Qt emits activated for the user's choices and not for setCurrentIndex, so ShowDrive and
    // refilling the box never move the directory list.
    connect(this, &QComboBox::activated, this, [this](int index) {
        CallFromQt([this, index] { SetDriveBytes(itemData(index).toByteArray().toStdString()); });
    });
}

void TDriveComboBox::SetDriveSource(TDriveSource source)
{
    DriveSource() = std::move(source);
}

void TDriveComboBox::UpdateDrives()
{
    FDrives = DriveSource() ? DriveSource()() : GetDrives();
    const QIcon icon = CrispIcon(DriveGlyph());
    clear();
    for (const AnsiString& drive : FDrives)
        addItem(icon, DecodeFileName(drive, FNameCodePage), QByteArray::fromStdString(drive));
    // A linked list decides the drive. Without one the box keeps its drive while that is still
    // listed, and otherwise falls back to that of the process's current directory.
    if (FDirList)
        Follow(FDirList->DirectoryBytes());
    else if (std::find(FDrives.begin(), FDrives.end(), FDrive) == FDrives.end())
        Follow(CurrentDirectory());
    else
        ShowDrive();
}

void TDriveComboBox::SetNameCodePage(unsigned short codePage)
{
    if (codePage == FNameCodePage)
        return;
    FNameCodePage = codePage;
    for (int i = 0; i < count(); ++i)
        setItemText(i, DecodeFileName(itemData(i).toByteArray().toStdString(), codePage));
}

void TDriveComboBox::SetDriveBytes(const AnsiString& drive)
{
    const AnsiString chosen = DriveOfDirectory(NormalizeDirectory(drive), FDrives);
    if (chosen == FDrive) {
        ShowDrive();
        return;
    }
    if (!FDirList) {
        FDrive = chosen;
        ShowDrive();
        return;
    }
    try {
        OpenDrive(chosen);
    } catch (...) {
        // Qt has already made the user's choice the current item, so the box must be set back to
        // FDrive.
        ShowDrive();
        throw;
    }
    ShowDrive();
}

void TDriveComboBox::OpenDrive(const AnsiString& drive)
{
    // The directory list's change of directory comes back through Follow.
    const auto remembered = FDirectories.find(drive);
    // Where the remembered directory is the root itself, a failure is not tried a second time.
    if (remembered != FDirectories.end() && remembered->second != drive) {
        try {
            FDirList->SetDirectoryBytes(remembered->second);
            return;
        } catch (const EDirectoryError&) {
            // That directory has gone; the drive's root may still be there.
        }
    }
    FDirList->SetDirectoryBytes(drive);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList)
{
    disconnect(FDirListConnection);
    FDirList = dirList;
    if (!FDirList)
        return;
    FDirListConnection = connect(FDirList, &TDirectoryListBox::DirectoryChanged, this,
                                 [this] { Follow(FDirList->DirectoryBytes()); });
    Follow(FDirList->DirectoryBytes());
}

void TDriveComboBox::showPopup()
{
    UpdateDrives();
    TWinControl<QComboBox>::showPopup();
}

void TDriveComboBox::Follow(const AnsiString& directory)
{
    FDrive = DriveOfDirectory(directory, FDrives);
    FDirectories[FDrive] = directory;
    ShowDrive();
}

void TDriveComboBox::ShowDrive()
{
    // A drive that is not listed gives index -1, which leaves the box without a current item.
    setCurrentIndex(findData(QByteArray::fromStdString(FDrive)));
}
