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

struct TUnit
{
    const char* Name;
    void (*Initialize)();
};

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

// The units that do work at start, in the order they initialise. The line stream and mapping, About and
// Main come between them too, with nothing to do.
const TUnit Units[] = {
    {"Forms", InitializeForms},
    {"StdCtrls", RegisterClasses<TLabel, TEdit, TGroupBox, TRadioButton>},
    {"ExtCtrls", RegisterClasses<TBevel, TImage>},
    {"FileCtrl", RegisterClasses<TDriveComboBox, TDirectoryListBox, TFileListBox, TFilterComboBox>},
    {"CorelButton", RegisterClass<TCorelButton>},
    {"ZQVCtrls", RegisterClass<TZQVLabel>},
    {"ZQVCursors", RegisterZQVCursors},
    {"ZQVUrl", RegisterClass<TZQVUrlLabel>},
};

QStringList& Initialized()
{
    static QStringList names;
    return names;
}

} // namespace

void InitializeUnits()
{
    for (const TUnit& unit : Units) {
        unit.Initialize();
        Initialized() << QLatin1String(unit.Name);
    }
}

QStringList InitializedUnits()
{
    return Initialized();
}
