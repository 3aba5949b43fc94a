#pragma once
// The application's message boxes: the classic flags and answers, and the box that shows them.

#include <QMessageBox>

class TMessageText;

// Message-box flags and answers, with their classic values: those the program uses.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_DEFBUTTON2 = 0x100;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The box of TApplication::MessageBox. Its text() and accessible description are the text exactly as given;
// on screen each CR, LF, CR LF or LF CR of it is one line break, and a long line wraps after a path
// separator, else between two characters as the reader sees them, so the box stays on the screen and a
// long path is read whole. The text can be selected with the mouse; Ctrl+C copies the selection, or else
// the whole box as desktop message boxes do (CopyText), and nothing else touches the clipboard.
class TMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    TMessageBox(const QString& text, const QString& caption, Icon icon, QWidget* parent);

    // The text as the box shows it.
    QString ShownText() const;
    // The caption, the text and the buttons between rules, one line each:
    //   ---------------------------
    //   ZQV Brantel 1.1
    //   ---------------------------
    //   Convert these files form Ansi to Oem character set? ...
    //   ---------------------------
    //   Yes   No
    //   ---------------------------
    // where each button, in the order shown, is followed by three spaces.
    QString CopyText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The icon in whole device pixels at the box's scale.
    void ShowCrispIcon();

    TMessageText* const FText;
};

// Shows an application-modal box over `parent` and waits for the answer: flags and answer as MB_... and
// ID... above. A CR, an LF, or a CR LF or LF CR pair in the text is one line break.
int ShowMessageBox(const QString& text, const QString& caption, unsigned flags, QWidget* parent);
