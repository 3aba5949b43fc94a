#pragma once
// The application's message boxes: the classic flags and answers, and the box that shows them.

#include <QMessageBox>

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

// The box of TApplication::MessageBox. Qt breaks lines at LF only, so the box shows each CR, LF, CR LF or
// LF CR of the text as one line break. A long line wraps after a path separator, else anywhere (the box's
// text marks those places with zero width spaces), so the box stays on the screen and a long path is read
// whole.
class TMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    TMessageBox(const QString& text, const QString& caption, Icon icon, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows an application-modal box over `parent` and waits for the answer: flags and answer as MB_... and
// ID... above. A CR, an LF, or a CR LF or LF CR pair in the text is one line break.
int ShowMessageBox(const QString& text, const QString& caption, unsigned flags, QWidget* parent);
