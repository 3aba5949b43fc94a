#pragma once
// The directory list: the current path from the root as open folders, each a level deeper than the one
// before, then the subdirectories of the current directory as closed folders, sorted; the current
// directory's entry is selected. A double-click raises OnDblClick, then opens the directory of the
// selected entry; Enter opens it too. Every change of directory reaches the linked file list.

#include "platform/gui/CustomListBox.h"
#include "platform/gui/FileListBox.h"
#include "platform/gui/FileNames.h"

#include "platform/runtime/FileSystem.h"

#include <QPointer>

class TDirectoryListBox : public TCustomListBox
{
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(TFileListBox* FileList READ FileList WRITE SetFileList)

public:
    // Starts at the process's current directory.
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // Without a trailing "/" except for the root. Setting another directory reads it; one that cannot be
    // read raises EDirectoryError and the list stays where it was.
    QString Directory() const { return DecodeFileName(FDirectory, NameCodePage()); }
    void SetDirectory(const QString& directory)
    {
        SetDirectoryBytes(EncodeFileName(directory, NameCodePage()));
    }
    const AnsiString& DirectoryBytes() const { return FDirectory; }
    void SetDirectoryBytes(const AnsiString& directory);

    // Follows every change of directory; linking it moves it to this list's directory. When it leaves
    // the directory both show because that has gone, this list moves with it.
    TFileListBox* FileList() const { return FFileList; }
    void SetFileList(TFileListBox* fileList);

    // Reads the subdirectories of the directory shown again (leaving it first if it has gone); the file
    // list is not read. (Qt's update() repaints.)
    void ReadAgain();

    // When the directory shown has gone, opens its nearest existing parent (the file list follows) and
    // raises EDirectoryError saying so. The user's next press or key in either list does this first.
    void LeaveVanishedDirectory();

signals:
    void DirectoryChanged();

protected:
    void DblClick() override;
    void BeforeInput() override { LeaveVanishedDirectory(); }
    void keyPressEvent(QKeyEvent* event) override;
    // The open folder's entry stays in view at the list's new width.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Opens the directory of the selected entry; the open directory's own entry changes nothing.
    void OpenCurrent();
    // Shows the linked file list's directory, which it moved to from `gone`, when this list showed `gone`.
    void FollowFileList(const AnsiString& gone);
    void Fill(const AnsiString& directory, const std::vector<TFileEntry>& subdirectories);

    AnsiString FDirectory;
    int FOpenRow = 0; // the open folder's entry
    QPointer<TFileListBox> FFileList;
    QMetaObject::Connection FFileListConnection;
};
