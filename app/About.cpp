#include "About.h"

#include "platform/gui/Screen.h"

namespace {

const QString PreferredFont = QStringLiteral("Tahoma");
constexpr int PreferredFontSize = 8;

} // namespace

TFrmAbout::TFrmAbout(QWidget* owner) : TForm(owner)
{
    ReadForm(QStringLiteral("TFRMABOUT"));
}

// Tahoma where it is installed; otherwise the fonts of the form description stay.
void TFrmAbout::FormCreate(TObject*)
{
    if (Screen().Fonts().indexOf(PreferredFont) == -1)
        return;
    for (TFont* font : {Font(), LblUrlHomePage->Font(), LblUrlEMail->Font()}) {
        font->SetName(PreferredFont);
        font->SetSize(PreferredFontSize);
    }
}
