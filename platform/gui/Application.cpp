/*
 * Provides the program's single application object, which gives Qt the classic look, owns the
 * forms and turns exceptions into messages. The constructor publishes the object for Application()
 * and the destructor withdraws it. The first form added becomes the main form; Run shows it and
 * stays in the event loop until it finishes or is destroyed. Exceptions that leave an event
 * handler are caught in notify and reported by HandleException. ShowStartMessage builds a
 * short-lived application of its own, for a message with no main form.
 */
#include "platform/gui/Application.h"

#include "platform/gui/CallFromQt.h"
#include "platform/gui/ClassicFonts.h"
#include "platform/gui/ClassicStyle.h"
#include "platform/gui/FileNames.h"
#include "platform/gui/Form.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"

#include <QScreen>

#include <cstdlib>
#include <exception>

namespace {

TApplication* TheApplication = nullptr;

// The classic grey desktop: one look for the standard controls and the owner-drawn ones.
QPalette ClassicPalette()
{
    const QColor face(0xd4, 0xd0, 0xc8);
    const QColor shadow(0x80, 0x80, 0x80);
    const QColor mid(0xa0, 0xa0, 0xa0);
    QPalette palette(Qt::black, face, Qt::white, shadow, mid, Qt::black, Qt::white, Qt::white, face);
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Midlight, face);
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x24, 0x6a));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, shadow);
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    return palette;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), FNameCodePage(Utf8CodePage)
{
    TheApplication = this;
    setStyle(new TClassicStyle);
    setPalette(ClassicPalette());
    InstallClassicFonts();
    setFont(TFont().ToQFont(primaryScreen() ? primaryScreen()->devicePixelRatio() : 1));
    // The loop ends with the main form, not with whatever window happens to close last.
    setQuitOnLastWindowClosed(false);
    // The callback holds this object's address, so the destructor has to clear it.
    SetExceptionDisplay([this] { HandleException(); });
}

TApplication::~TApplication()
{
    // Forms go in reverse order of adding, while the application that widgets depend on still
    // exists. Deleting a null entry does nothing.
    for (auto it = FForms.crbegin(); it != FForms.crend(); ++it)
        delete it->data();
    SetExceptionDisplay(nullptr);
    TheApplication = nullptr;
}

TForm* TApplication::MainForm() const
{
    return FMainForm;
}

void TApplication::AddForm(TForm* form)
{
    FForms.append(form);
    if (FMainForm)
        return;
    FMainForm = form;
    // Quitting on the last closed window is off, so these connections end the loop: one for a form
    // that finishes, one for a form deleted without finishing.
    connect(form, &QDialog::finished, this, &QCoreApplication::quit);
    connect(form, &QObject::destroyed, this, &QCoreApplication::quit);
}

void TApplication::Run()
{
    if (!FMainForm)
        return;
    FMainForm->Show();
    exec();
}

int TApplication::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    // The box belongs to the window in use, else to the main form, which may still be null.
    QWidget* parent = activeWindow();
    if (!parent)
        parent = FMainForm;
    return ShowMessageBox(text, caption, flags, parent);
}

// Must be called while an exception is being handled: the bare throw below raises it again to find
// its type, and with none in flight it would end the program.
void TApplication::HandleException()
{
    QString message;
    try {
        throw;
    } catch (const EAbort&) {
        return; // the user stopped the operation and needs no message
    } catch (const Exception& e) {
        // Messages name files by their bytes.
        message = DecodeFileName(e.MessageWithReason(), FNameCodePage);
    } catch (const std::exception& e) {
        message = DecodeFileName(e.what(), FNameCodePage);
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    // A handler set by the program replaces the message box, which suits a run with nobody there
    // to close one.
    if (FOnException)
        FOnException(message);
    else
        MessageBox(message, Title(), MB_OK | MB_ICONERROR);
}

// Events are delivered through here, so an exception stops at this point instead of unwinding
// through Qt's loop; the event counts as unhandled and the program goes on.
bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

namespace {

// Held outside the handler because Qt takes a plain function, which cannot carry the status
// itself.
int StatusWithoutDisplay = 0;

// Qt reports a display it cannot open in warnings and then a fatal message, after which it aborts.
void EndWithoutDisplay(QtMsgType type, const QMessageLogContext&, const QString&)
{
    // Leaves at once with the chosen status, before Qt reaches its abort; messages of other types
    // are dropped.
    if (type == QtFatalMsg)
        std::_Exit(StatusWithoutDisplay);
}

} // namespace

void ShowStartMessage(int& argc, char** argv, const QString& title, const QString& message, int status)
{
    StatusWithoutDisplay = status;
    // The handler is in place only while the application is constructed, which is when the display
    // is opened.
    const QtMessageHandler previous = qInstallMessageHandler(EndWithoutDisplay);
    TApplication application(argc, argv);
    qInstallMessageHandler(previous);
    // Offscreen, nobody could see or close the box, and waiting for an answer would never end.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    application.SetTitle(title);
    application.MessageBox(message, title, MB_OK | MB_ICONERROR);
}

TApplication& Application()
{
    // Valid only between the construction and destruction of a TApplication; the check runs only
    // in builds with Qt's assertions on.
    Q_ASSERT_X(TheApplication, "Application", "no application object");
    return *TheApplication;
}
