// The drive box, directory list, file list and file-type box as the main window places them, over a
// directory of sample files; and the drive box and file-type box opened.
#include "gallery/Gallery.h"

#include "platform/gui/DriveComboBox.h"
#include "platform/gui/FilterComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// The files are opened for writing only to create them, so each stays empty; the listings need
// just names and permissions.
void MakeSamples(const QDir& root)
{
    for (const char* name : {"Borland", "Projects", "Windows", ".config"})
        root.mkdir(QString::fromLatin1(name));
    for (const char* name :
         {"AUTOEXEC.BAT", "readme.txt", "convert.pas", "main.cpp", "notes.txt", ".profile"})
        QFile(root.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    // Kept in a named object because the file must exist before its permissions are changed. The
    // owner's execute bit is added to those it was created with, which gives the listing a program
    // beside the plain files.
    QFile program(root.filePath(QStringLiteral("install")));
    program.open(QIODevice::WriteOnly);
    program.setPermissions(program.permissions() | QFile::ExeOwner);
    // A Latin-1 name, which does not decode as UTF-8.
    QFile(QFile::decodeName(root.path().toLocal8Bit() + "/caf\xe9.txt")).open(QIODevice::WriteOnly);
}

// An opened list is a window of its own, so a grab of the panel would not contain it.
void SavePopup(QComboBox& box, const QDir& out, const QString& name)
{
    box.showPopup();
    QApplication::processEvents();
    // The view sits inside the popup's container; its window is grabbed so that the frame comes
    // with the rows.
    QWidget* popup = box.view()->window();
    SavePicture(popup->grab(), out, name);
    box.hidePopup();
}

} // namespace

void RenderFileControlsGallery(const QDir& out)
{
    // Declared before the panel, so it is destroyed after it: the sample directory is removed only
    // once the controls that list it are gone.
    QTemporaryDir samples;
    MakeSamples(QDir(samples.path()));

    QWidget panel;
    panel.setFixedSize(337, 300);
    auto* files = new TFileListBox(&panel);
    files->SetBounds(173, 83, 139, 160);
    files->SetItemHeight(16);
    files->SetMultiSelect(true);
    files->SetShowGlyphs(true);
    auto* dirs = new TDirectoryListBox(&panel);
    dirs->SetBounds(25, 83, 135, 160);
    dirs->SetItemHeight(16);
    dirs->SetDirectory(samples.path());
    dirs->SetFileList(files);
    auto* drives = new TDriveComboBox(&panel);
    drives->SetBounds(25, 266, 135, 19);
    drives->SetDirList(dirs);
    auto* filter = new TFilterComboBox(&panel);
    filter->SetBounds(173, 266, 139, 21);
    filter->SetFilter(
        QStringLiteral("All files (*.*)|*.*|Pascal files (*.PAS)|*.pas|Text files (*.TXT)|*.txt"));
    filter->SetFileList(files);
    // Selected only after the directory and filter are linked, so the indices refer to the list as
    // those leave it; two rows at once need the multi-select set above.
    files->SetSelected(2, true);
    files->SetSelected(4, true);

    ShowActive(panel);
    // Focus is given once the window is active, and the events processed next let it be painted
    // before the grab.
    dirs->setFocus();
    QApplication::processEvents();
    SavePicture(panel.grab(), out, QStringLiteral("file-controls"));
    SavePopup(*drives, out, QStringLiteral("file-controls-drives"));
    SavePopup(*filter, out, QStringLiteral("file-controls-filter"));
}
