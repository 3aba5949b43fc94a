#include "app/About.h"

#include "platform/gui/Screen.h"

namespace {

const QString PreferredFont = QStringLiteral("Tahoma");
constexpr int PreferredFontSize = 8;

} // namespace

TFrmAbout::TFrmAbout(QWidget* owner) : TForm(owner)
{
    ReadForm(QStringLiteral("TFRMABOUT"));
    // What a screen reader reads as the window opens, before the focused button: all it shows, line by line.
    const QStringList lines = {
        LblProductName->ReadCaption(),
        LblVersion->ReadCaption(),
        LblCopyright->ReadCaption(),
        LblHomePage->ReadCaption() + u' ' + LblUrlHomePage->ReadCaption(),
        LblEMail->ReadCaption() + u' ' + LblUrlEMail->ReadCaption(),
    };
    setAccessibleDescription(lines.join(u'\n'));
}

// Tahoma where it is installed; otherwise the fonts of the form description stay. Font families are
// looked up ignoring letter case, as font names are.
void TFrmAbout::FormCreate(TObject*)
{
    if (!Screen().Fonts().contains(PreferredFont, Qt::CaseInsensitive))
        return;
    for (TFont* font : {Font(), LblUrlHomePage->Font(), LblUrlEMail->Font()}) {
        font->SetName(PreferredFont);
        font->SetSize(PreferredFontSize);
    }
}
