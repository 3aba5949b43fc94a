// ZQVGallery <output folder>: renders every control state into PNG files, on the offscreen platform unless
// the environment names another, with the style, palette and fonts the program sets up at start.
#include "gallery/Gallery.h"

#include "platform/gui/Application.h"

#include <QDeadlineTimer>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <exception>

namespace {

using Section = void (*)(const QDir& out);

constexpr Section Sections[] = {
    RenderButtonGallery,
    RenderLabelGallery,
    RenderFileControlsGallery,
};

bool Failed = false;

} // namespace

void SavePicture(const QPixmap& picture, const QDir& out, const QString& name, int scale)
{
    const QString plain = out.filePath(name + QStringLiteral(".png"));
    const QString large = out.filePath(QStringLiteral("%1-%2x.png").arg(name).arg(scale));
    if (!picture.save(plain) || !picture.scaled(picture.size() * scale).save(large)) {
        std::fprintf(stderr, "ZQVGallery: cannot write %s\n", qPrintable(plain));
        Failed = true;
    }
}

void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    const QDeadlineTimer deadline(5000);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: ZQVGallery <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "ZQVGallery: cannot create %s\n", argv[1]);
        return 1;
    }
    // No one is there to close a message box: what goes wrong while a sheet is drawn fails the run.
    const auto fail = [](const QString& message) {
        std::fprintf(stderr, "ZQVGallery: %s\n", qPrintable(message));
        Failed = true;
    };
    app.SetOnException(fail);
    for (Section render : Sections)
        try {
            render(out);
        } catch (const std::exception& e) {
            fail(QString::fromLocal8Bit(e.what()));
        }
    return Failed ? 1 : 0;
}
