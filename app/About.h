#pragma once
// The About window: the product name in raised lettering beside the icon, the version, the copyright
// line and the two links, above OK.

#include "controls/CorelButton.h"
#include "controls/ZQVCtrls.h"
#include "controls/ZQVUrl.h"
#include "platform/gui/Bevel.h"
#include "platform/gui/Form.h"
#include "platform/gui/Image.h"
#include "platform/gui/Label.h"

// Its accessible description holds every text it shows, and its two links take the focus after OK.
class TFrmAbout : public TForm
{
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget* owner = nullptr);

    // The controls, created and filled in by the form description.
    ZQV_COMPONENT(TBevel, BvlFrame);
    ZQV_COMPONENT(TZQVLabel, LblProductName);
    ZQV_COMPONENT(TImage, ImgLogoIcon);
    ZQV_COMPONENT(TLabel, LblVersion);
    ZQV_COMPONENT(TLabel, LblCopyright);
    ZQV_COMPONENT(TLabel, LblHomePage);
    ZQV_COMPONENT(TLabel, LblEMail);
    ZQV_COMPONENT(TZQVUrlLabel, LblUrlHomePage);
    ZQV_COMPONENT(TZQVUrlLabel, LblUrlEMail);
    ZQV_COMPONENT(TCorelButton, BtnOk);

public slots:
    void FormCreate(TObject* Sender);
};
