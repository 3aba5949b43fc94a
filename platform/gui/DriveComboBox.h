#pragma once
// The drive box: the mounted file systems the user can read, each with a drive picture, listed again
// whenever the box opens. It shows the drive of the linked directory list's directory, and choosing a
// drive moves that list to the directory it last showed on that drive (the drive's root the first time,
// or when that directory has gone).

#include "platform/gui/Control.h"
#include "platform/gui/DirectoryListBox.h"
#include "platform/gui/FileNames.h"

#include "platform/runtime/CodePages.h"

#include <QComboBox>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class TDriveComboBox : public TWinControl<QComboBox>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FOCUS_PROPERTIES
    Q_PROPERTY(QString Drive READ Drive WRITE SetDrive)
    Q_PROPERTY(TDirectoryListBox* DirList READ DirList WRITE SetDirList)

public:
    // Starts at the drive of the process's current directory.
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // A drive's mount point. Setting a path that is no drive chooses the drive that holds it. When the
    // directory list cannot open the drive, EDirectoryError is raised and the box stays at the drive it
    // showed.
    QString Drive() const { return DecodeFileName(FDrive, FNameCodePage); }
    void SetDrive(const QString& drive) { SetDriveBytes(EncodeFileName(drive, FNameCodePage)); }

    // As the lists' NameCodePage: the code page in which a drive's name that is not UTF-8 reads.
    unsigned short NameCodePage() const { return FNameCodePage; }
    void SetNameCodePage(unsigned short codePage);

    TDirectoryListBox* DirList() const { return FDirList; }
    void SetDirList(TDirectoryListBox* dirList);

    // Where the drives come from: the system's mounted file systems, unless another source is set (an
    // empty one restores the system's). Like the system's, another source lists "/" among its drives.
    using TDriveSource = std::function<std::vector<AnsiString>()>;
    static void SetDriveSource(TDriveSource source);

    // Lists the drives again before it opens.
    void showPopup() override;

private:
    void SetDriveBytes(const AnsiString& drive);
    // Lists the mounted file systems again.
    void UpdateDrives();
    // The drive of a directory the list now shows, which that drive remembers.
    void Follow(const AnsiString& directory);
    void OpenDrive(const AnsiString& drive);
    void ShowDrive();

    std::vector<AnsiString> FDrives;
    AnsiString FDrive;
    unsigned short FNameCodePage = Utf8CodePage;
    std::map<AnsiString, AnsiString> FDirectories; // each drive's last directory
    QPointer<TDirectoryListBox> FDirList;
    QMetaObject::Connection FDirListConnection;
};
