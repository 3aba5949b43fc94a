#pragma once
// The application object: title, forms, message loop, message boxes and the default display of an
// exception that escapes an event handler.

#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <functional>
#include <utility>

class TForm;

class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Sets the classic look (TClassicStyle and the classic palette) for every control.
    TApplication(int& argc, char** argv);
    // Frees the forms it created, the last created first.
    ~TApplication() override;

    // The caption of message boxes. Kept apart from Qt's display name, which the window system would
    // append to every window title ("About ZQV Brantel — ZQV Brantel 1.1").
    QString Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }

    // Creates a form that the application owns from the arguments of its constructor; the first one
    // created becomes the main form.
    template <class T, class... TArguments> T* CreateForm(TArguments&&... arguments)
    {
        T* form = new T(std::forward<TArguments>(arguments)...);
        AddForm(form);
        return form;
    }
    TForm* MainForm() const;

    // Shows the main form and runs the message loop until the main form closes.
    void Run();

    // An application-modal message box over the active window, else the main form; flags and answer as
    // MB_... and ID... of MessageBox.h. A CR, an LF, or a
    // CR LF or LF CR pair in the text is one line break.
    int MessageBox(const QString& text, const QString& caption, unsigned flags);

    // The ANSI code page of the pair in use: file names in messages that are not UTF-8 read in it, as in the
    // file controls (DecodeFileName).
    void SetNameCodePage(unsigned short codePage) { FNameCodePage = codePage; }

    // Shows the message of the exception being handled, followed by the system's reason where it carries
    // one ("Cannot create file x.TMP: File exists"), captioned with the title; EAbort, the user's own stop,
    // shows nothing. Call it from a catch block; the message loop calls it for whatever escapes an
    // event handler.
    void HandleException();
    // Takes the message instead of the box, where no one is there to close one.
    using TExceptionEvent = std::function<void(const QString& message)>;
    void SetOnException(TExceptionEvent handler) { FOnException = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void AddForm(TForm* form);

    QList<QPointer<TForm>> FForms;
    QPointer<TForm> FMainForm;
    QString FTitle;
    unsigned short FNameCodePage;
    TExceptionEvent FOnException;
};

// The one application object.
TApplication& Application();

// Shows a message of the program's start, told on stderr already, in a box captioned `title` where a
// display can be opened and someone looks at it. Where none can be opened, the process ends at once with
// `status` instead of Qt's abort, and without Qt's complaint about the display; on Qt's offscreen platform
// nothing is shown.
void ShowStartMessage(int& argc, char** argv, const QString& title, const QString& message, int status);
