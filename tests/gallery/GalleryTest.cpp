// ZQVGallery DIR: on the offscreen platform, with no one to close a window, it ends by itself within a
// time limit and writes every sheet.

#include "tests/support/FileFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Runs the gallery program as a child process and compares the files it leaves in a temporary
// directory with the sheet names listed here. RunGallery reports in a TRun how the process ended;
// the test looks at the files only if it ended by itself.
constexpr int TimeLimitMs = 120000;

// Every sheet the gallery draws, each written plain and enlarged.
const char* const Sheets[] = {
    "button-states", "button-default", "button-pressed-hot", "button-disabled-hot",  "label-styles",
    "label-links",   "label-cursors",  "file-controls",      "file-controls-drives", "file-controls-filter",
};

struct TRun
{
    bool Ended = false;
    int Status = -1;
    QString Errors;
};

TRun RunGallery(const QStringList& arguments)
{
    QProcess gallery;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    gallery.setProcessEnvironment(environment);
    gallery.start(QStringLiteral(ZQV_GALLERY_PROGRAM), arguments);
    TRun run;
    run.Ended = gallery.waitForFinished(TimeLimitMs);
    // The second wait lets the killed child finish before its exit state and error output are
    // read.
    if (!run.Ended) {
        gallery.kill();
        gallery.waitForFinished();
    }
    // An exit code means something only after a normal exit; a crash or the kill gives -1, which
    // fails the comparison with 0.
    run.Status = gallery.exitStatus() == QProcess::NormalExit ? gallery.exitCode() : -1;
    run.Errors = QString::fromLocal8Bit(gallery.readAllStandardError());
    return run;
}

TEST(Gallery, EndsByItselfAndWritesEverySheet)
{
    TTempDir dir;
    const QDir out(QString::fromStdString(dir.Path("sheets")));
    const TRun run = RunGallery({out.path()});

    ASSERT_TRUE(run.Ended) << "still running after " << TimeLimitMs << " ms";
    EXPECT_EQ(run.Status, 0) << run.Errors.toStdString();
    QStringList expected;
    for (const char* sheet : Sheets) {
        const QString name = QString::fromLatin1(sheet);
        expected << name + QStringLiteral(".png");
        // The anchored pattern keeps longer sheet names out: for file-controls,
        // file-controls-2x.png counts but file-controls-drives-2x.png does not. The factor is left
        // open, and the file found joins the expected list.
        const QStringList enlarged =
            out.entryList(QDir::Files)
                .filter(QRegularExpression(QStringLiteral("^%1-[0-9]+x\\.png$").arg(name)));
        EXPECT_EQ(enlarged.size(), 1) << sheet;
        expected << enlarged;
    }
    expected.sort();
    // Comparing the complete sorted lists also catches a file that belongs to no sheet.
    const QStringList written = out.entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written.join(u' ').toStdString(), expected.join(u' ').toStdString());
    for (const QString& file : written)
        EXPECT_GT(QFileInfo(out.filePath(file)).size(), 0) << file.toStdString();
}

} // namespace
