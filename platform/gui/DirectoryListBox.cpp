#include "platform/gui/DirectoryListBox.h"

#include "platform/gui/FileGlyphs.h"

#include <QKeyEvent>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// For a directory the list shows whether or not it can be read: then the path shows without
// subdirectories.
std::vector<TFileEntry> SubdirectoriesIfReadable(const AnsiString& directory)
{
    try {
        return ReadDirectory(directory, TEntryKind::Directories);
    } catch (const EDirectoryError&) {
        return {};
    }
}

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : TCustomListBox(parent)
{
    // No one to tell yet of a directory that cannot be read.
    const AnsiString start = CurrentDirectory();
    Fill(start, SubdirectoriesIfReadable(start));
}

void TDirectoryListBox::SetDirectoryBytes(const AnsiString& directory)
{
    const AnsiString normal = NormalizeDirectory(directory);
    if (normal == FDirectory)
        return;
    Fill(normal, ReadDirectory(normal, TEntryKind::Directories));
    emit DirectoryChanged();
    if (FFileList)
        FFileList->SetDirectoryBytes(FDirectory);
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList)
{
    disconnect(FFileListConnection);
    FFileList = fileList;
    if (!FFileList)
        return;
    FFileListConnection =
        connect(FFileList, &TFileListBox::VanishedDirectoryLeft, this, &TDirectoryListBox::FollowFileList);
    FFileList->SetDirectoryBytes(FDirectory);
}

void TDirectoryListBox::FollowFileList(const AnsiString& gone)
{
    if (gone != FDirectory)
        return;
    // The file list has read that directory and tells of the move; should it not be read here all the
    // same, the path shows without subdirectories rather than the two lists apart.
    const AnsiString shown = FFileList->DirectoryBytes();
    Fill(shown, SubdirectoriesIfReadable(shown));
    emit DirectoryChanged();
}

void TDirectoryListBox::ReadAgain()
{
    LeaveVanishedDirectory();
    Fill(FDirectory, ReadDirectory(FDirectory, TEntryKind::Directories));
}

void TDirectoryListBox::LeaveVanishedDirectory()
{
    const AnsiString existing = NearestExistingDirectory(FDirectory);
    if (existing == FDirectory)
        return;
    const AnsiString gone = FDirectory;
    SetDirectoryBytes(existing);
    throw VanishedDirectoryError(gone, existing);
}

void TDirectoryListBox::OpenCurrent()
{
    QListWidgetItem* entry = currentItem();
    if (!entry)
        return;
    const AnsiString directory = ItemBytes(*entry);
    // A folder removed since it was listed gives way to its nearest parent, as the open one does.
    const AnsiString existing = NearestExistingDirectory(directory);
    if (existing == directory) {
        SetDirectoryBytes(directory);
        return;
    }
    if (existing == FDirectory)
        ReadAgain();
    else
        SetDirectoryBytes(existing);
    throw VanishedDirectoryError(directory, existing);
}

void TDirectoryListBox::DblClick()
{
    TCustomListBox::DblClick();
    OpenCurrent();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CallFromQt([this] { OpenCurrent(); });
        return;
    }
    TCustomListBox::keyPressEvent(event);
}

void TDirectoryListBox::resizeEvent(QResizeEvent* event)
{
    TCustomListBox::resizeEvent(event);
    if (QListWidgetItem* open = item(FOpenRow))
        ScrollIntoView(*open);
}

void TDirectoryListBox::Fill(const AnsiString& directory, const std::vector<TFileEntry>& subdirectories)
{
    const auto change = ProgramChange();
    FDirectory = directory;
    clear();
    // The path, one open folder per level: "/", then each name on the way down.
    fs::path path;
    int level = 0;
    for (const fs::path& part : fs::path(directory)) {
        path /= part;
        AddItem(part.native(), path.native(), OpenFolderGlyph(), level++);
    }
    FOpenRow = count() - 1;
    QListWidgetItem* current = item(FOpenRow);
    for (const TFileEntry& subdirectory : subdirectories)
        if (!subdirectory.Hidden)
            AddItem(subdirectory.Name, (path / subdirectory.Name).native(), ClosedFolderGlyph(), level);
    setCurrentItem(current);
    ScrollIntoView(*current);
}
