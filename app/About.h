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

class TFrmAbout : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TBevel* BvlFrame MEMBER BvlFrame)
    Q_PROPERTY(TZQVLabel* LblProductName MEMBER LblProductName)
    Q_PROPERTY(TImage* ImgLogoIcon MEMBER ImgLogoIcon)
    Q_PROPERTY(TLabel* LblVersion MEMBER LblVersion)
    Q_PROPERTY(TLabel* LblCopyright MEMBER LblCopyright)
    Q_PROPERTY(TLabel* LblHomePage MEMBER LblHomePage)
    Q_PROPERTY(TLabel* LblEMail MEMBER LblEMail)
    Q_PROPERTY(TZQVUrlLabel* LblUrlHomePage MEMBER LblUrlHomePage)
    Q_PROPERTY(TZQVUrlLabel* LblUrlEMail MEMBER LblUrlEMail)
    Q_PROPERTY(TCorelButton* BtnOk MEMBER BtnOk)

public:
    explicit TFrmAbout(QWidget* owner = nullptr);

    TBevel* BvlFrame = nullptr;
    TZQVLabel* LblProductName = nullptr;
    TImage* ImgLogoIcon = nullptr;
    TLabel* LblVersion = nullptr;
    TLabel* LblCopyright = nullptr;
    TLabel* LblHomePage = nullptr;
    TLabel* LblEMail = nullptr;
    TZQVUrlLabel* LblUrlHomePage = nullptr;
    TZQVUrlLabel* LblUrlEMail = nullptr;
    TCorelButton* BtnOk = nullptr;

public slots:
    void FormCreate(TObject* Sender);
};
