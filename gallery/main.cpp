// ZQVGallery <output folder>: renders every control state into PNG files, on the offscreen platform unless
// the environment names another.
#include "Gallery.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QStyleFactory>
#include <QWidget>
#include <cstdio>

namespace {

using Section = void (*)(const QDir& out);

// Run in this order by main; a section that is not listed here is not rendered.
constexpr Section Sections[] = {
    RenderButtonGallery,
    RenderLabelGallery,
    RenderFileControlsGallery,
};

// Set by SavePicture and not cleared again, so one failed picture lets the rest be drawn and still
// fails the run.
bool SaveFailed = false;

// The classic look the program runs with: Qt's "Windows" style and the classic system colours.
void ApplyClassicLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    const QColor face(0xD4, 0xD0, 0xC8), shadow(0x80, 0x80, 0x80);
    // The order is window text, button, light, dark, mid, text, bright text, base, window: the
    // face colour thus fills both buttons and window backgrounds.
    QPalette palette(Qt::black, face, Qt::white, shadow, QColor(0xA0, 0xA0, 0xA0), Qt::black, Qt::white,
                     Qt::white, face);
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, shadow);
    QApplication::setPalette(palette);
}

} // namespace

void SavePicture(const QPixmap& picture, const QDir& out, const QString& name, int scale)
{
    const QString plain = out.filePath(name + QStringLiteral(".png"));
    // For example, "button-states" at scale 3 gives "button-states-3x.png".
    const QString large = out.filePath(QStringLiteral("%1-%2x.png").arg(name).arg(scale));
    if (!picture.save(plain) || !picture.scaled(picture.size() * scale).save(large)) {
        std::fprintf(stderr, "ZQVGallery: cannot write %s\n", qPrintable(plain));
        SaveFailed = true;
    }
}

void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    const QDeadlineTimer deadline(5000);
    // Activation arrives as an event, so events must be processed while waiting. After five
    // seconds the wait ends and the picture is taken with the window as it is.
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

int main(int argc, char** argv)
{
    // Must come before the application object, whose constructor picks the platform; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before the arguments are counted, because Qt takes its own options out of argc and
    // argv.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: ZQVGallery <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders too, and succeeds when the folder already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "ZQVGallery: cannot create %s\n", argv[1]);
        return 1;
    }
    ApplyClassicLook();
    for (Section render : Sections)
        render(out);
    return SaveFailed ? 1 : 0;
}
