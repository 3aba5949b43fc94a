#include "app/Units.h"

#include "controls/CorelButton.h"
#include "controls/ZQVCtrls.h"
#include "controls/ZQVCursors.h"
#include "controls/ZQVUrl.h"
#include "platform/gui/Bevel.h"
#include "platform/gui/DirectoryListBox.h"
#include "platform/gui/DriveComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileListBox.h"
#include "platform/gui/FilterComboBox.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Image.h"
#include "platform/gui/Label.h"
#include "platform/gui/RadioButton.h"
#include "resources/ResourcePaths.h"

#include <QApplication>
#include <QIcon>

namespace {

void InitializeForms()
{
    // Every window of the program shows the main icon, in every size shipped; the About window's picture
    // names the classic icon file.
    QIcon icon;
    for (const QString& path : MainIconThemeResourcePaths())
        icon.addFile(path);
    QApplication::setWindowIcon(icon);
    RegisterStringConstant(QStringLiteral("MainIcon"), MainIconResourcePath());
}

} // namespace

void InitializeUnits()
{
    // The units that do work at start, in the order they initialise; the line stream and mapping, About
    // and Main come between them too, with nothing to do.
    InitializeForms();                                                                   // Forms
    RegisterClasses<TLabel, TEdit, TGroupBox, TRadioButton>();                           // StdCtrls
    RegisterClasses<TBevel, TImage>();                                                   // ExtCtrls
    RegisterClasses<TDriveComboBox, TDirectoryListBox, TFileListBox, TFilterComboBox>(); // FileCtrl
    RegisterClass<TCorelButton>();                                                       // CorelButton
    RegisterClass<TZQVLabel>();                                                          // ZQVCtrls
    RegisterZQVCursors();                                                                // ZQVCursors
    RegisterClass<TZQVUrlLabel>();                                                       // ZQVUrl
}
