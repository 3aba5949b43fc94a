#pragma once
// The hyperlink label: blue and underlined with the pointing-hand cursor, red while a mouse button is
// held on it, and released over it it turns navy and hands its URL (or else its caption) to the shell.
// It takes the focus with Tab, shows it with a dotted focus rectangle, and Enter or Space opens it as a
// click does. Assistive technology hears it as a link named by its caption, whose press action opens it
// as a click does, once the action has returned.
//
//   auto* mail = new TZQVUrlLabel(this);
//   mail->SetCaption(QStringLiteral("brantel@example.org"));
//   mail->SetURL(QStringLiteral("mailto:brantel@example.org")); // without it, the caption is opened
//
// In a form description: object LblUrlEMail: TZQVUrlLabel with URL = 'mailto:brantel@example.org'.

#include "controls/ZQVCtrls.h"

class TZQVUrlLabel : public TZQVLabel
{
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(int UnvisitedColor READ UnvisitedColor WRITE SetUnvisitedColor)
    Q_PROPERTY(int ActivatedColor READ ActivatedColor WRITE SetActivatedColor)
    Q_PROPERTY(int VisitedColor READ VisitedColor WRITE SetVisitedColor)

public:
    explicit TZQVUrlLabel(QWidget* parent = nullptr);

    // The target handed to the shell; when empty, the caption as stored.
    QString URL() const { return FURL; }
    void SetURL(const QString& url) { FURL = url; }
    // While no press is under way the font colour is the colour of the state, and a change of the
    // font colour is copied into it.
    TColor UnvisitedColor() const { return FUnvisitedColor; }
    void SetUnvisitedColor(TColor color);
    // Shown from the next press or re-entry on.
    TColor ActivatedColor() const { return FActivatedColor; }
    void SetActivatedColor(TColor color) { FActivatedColor = color; }
    TColor VisitedColor() const { return FVisitedColor; }
    void SetVisitedColor(TColor color);

protected:
    void Paint() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void CMFontChanged() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    friend class TUrlLabelAccessible;

    TColor StateColor() const { return FVisited ? FVisitedColor : FUnvisitedColor; }
    void SetStateColor(TColor& field, bool shown, TColor color);
    // Turns visited and hands the target to the shell; a label that stands in no form raises
    // EInvalidOperation, a target no program opens the shell's Exception.
    void OpenTarget();
    // A click without the mouse: the OnClick handler, then the target opened.
    void Activate();
    QString Target() const { return FURL.isEmpty() ? Caption() : FURL; }

    QString FURL;
    TColor FUnvisitedColor = clBlue;
    TColor FActivatedColor = clRed;
    TColor FVisitedColor = clNavy;
    bool FVisited = false;
    bool FPressed = false;
};
