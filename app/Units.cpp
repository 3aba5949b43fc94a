#include "Units.h"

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

void InitializeUnits()
{
    RegisterClasses<TLabel, TEdit, TGroupBox, TRadioButton, TBevel, TImage, TDriveComboBox, TDirectoryListBox,
                    TFileListBox, TFilterComboBox, TCorelButton, TZQVLabel, TZQVUrlLabel>();
    RegisterZQVCursors();
    // Every window of the program shows the main icon.
    QApplication::setWindowIcon(QIcon(MainIconResourcePath()));
}
