// WindowBatch FOLDER: converts every file of FOLDER through the main window as a user would (all files
// selected, no confirmation, Convert pressed) on the offscreen platform, and prints the seconds the batch
// took. The code pages come as for the program (ZQV_CODE_PAGES, else the locale). A message the batch
// would show fails the run with it; a question is answered No and fails the run too, as no one is there.

#include "app/Main.h"
#include "app/Program.h"
#include "app/Units.h"

#include "platform/gui/Application.h"
#include "platform/runtime/CodePages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: WindowBatch FOLDER\n");
        return 2;
    }
    bool failed = false;
    application.SetOnException([&failed](const QString& message) {
        std::fprintf(stderr, "WindowBatch: %s\n", qPrintable(message));
        failed = true;
    });
    QTimer questions;
    QObject::connect(&questions, &QTimer::timeout, [&failed] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        std::fprintf(stderr, "WindowBatch: asked: %s\n", qPrintable(box->text()));
        failed = true;
        if (QAbstractButton* no = box->button(QMessageBox::No))
            no->click();
        else
            box->reject();
    });
    questions.start(50);
    InitializeUnits();
    Application().SetTitle(ApplicationTitle());
    std::filesystem::current_path(argv[1]);

    TFrmMain form(ChooseCodePagePair(""));
    form.Show();
    form.OptNo->SetChecked(true);
    form.LbxFiles->selectAll();
    const int files = form.LbxFiles->SelCount();
    QElapsedTimer clock;
    clock.start();
    CallFromQt([&form] { form.BtnConvert->Click(); });
    while (form.Converting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (failed || form.LbxFiles->SelCount() != 0)
        return 1;
    std::printf("%.3f %d\n", seconds, files);
    return 0;
}
