// Tests engine/FileConversion.h and engine/BackupRestore.h while another program changes what their names
// lead to, at each of their file operations in turn: another user swaps the file's folder for a link to a
// folder of the victim's, or an editor saves the file by renaming a new one over it.

#include "engine/BackupRestore.h"
#include "engine/CharSetMapping.h"
#include "engine/FileConversion.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using CaseTables::operator<<;

// ANSI text of the pair 1251/866 ("Привет"), and the editor's text ("Сохранено").
const std::string Original = "\xCF\xF0\xE8\xE2\xE5\xF2\r\n";
const std::string Earlier = "the earlier backup\r\n";
const std::string Private = "the victim's private text\r\n";
const std::string Saved = "\xD1\xEE\xF5\xF0\xE0\xED\xE5\xED\xEE\r\n";

std::string Converted(const std::string& text)
{
    return AnsiToOemStr(text, Russian());
}

// The regular files of a folder, by name, with their contents.
using TContents = std::map<std::string, std::string>;

TContents Contents(const std::string& folder)
{
    TContents contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        contents[entry.path().filename().string()] = ReadFileBytes(entry.path().string()).value_or("?");
    return contents;
}

enum class TWork { Convert, Restore };

struct TRaceCase
{
    const char* Name;
    TWork Work;
    // What the other program does, just before the file operation it is let in at.
    std::function<void(const TTempDir&)> Interfere;
    // What may stand in the folders afterwards, the work's message given where it raised.
    std::function<void(const TTempDir&, const std::string& message)> Check;
};

// The file's folder "d" and a folder of the victim's, "private", which a link "lnk" leads to.
void MakeFolders(const TTempDir& dir, TWork work)
{
    dir.Directory("d");
    dir.Directory("private");
    WriteFileBytes(dir.Path("d/doc.txt"), work == TWork::Convert ? Original : Converted(Original));
    WriteFileBytes(dir.Path("d/doc.~tx"), work == TWork::Convert ? Earlier : Original);
    WriteFileBytes(dir.Path("private/doc.txt"), Private);
    WriteFileBytes(dir.Path("private/doc.~tx"), Private);
    ASSERT_EQ(symlink("private", dir.Path("lnk").c_str()), 0);
}

void SwapFolderForLink(const TTempDir& dir)
{
    ASSERT_EQ(renameat2(AT_FDCWD, dir.Path("d").c_str(), AT_FDCWD, dir.Path("lnk").c_str(), RENAME_EXCHANGE),
              0);
}

void SaveByRename(const TTempDir& dir)
{
    WriteFileBytes(dir.Path("d/doc.txt.new"), Saved);
    ASSERT_EQ(std::rename(dir.Path("d/doc.txt.new").c_str(), dir.Path("d/doc.txt").c_str()), 0);
}

// The victim's folder is as it was, and every name the work made or moved is in the folder it held, now
// under the name "lnk".
void ExpectWorkStayedInItsFolder(const TTempDir& dir, const TContents& done, const TContents& undone)
{
    EXPECT_EQ(Contents(dir.Path("private")), (TContents{{"doc.txt", Private}, {"doc.~tx", Private}}));
    const TContents held = Contents(dir.Path("lnk"));
    EXPECT_TRUE(held == done || held == undone) << testing::PrintToString(held);
}

const TRaceCase RaceCases[] = {
    {"ConversionWhileTheFolderIsSwapped", TWork::Convert, SwapFolderForLink,
     [](const TTempDir& dir, const std::string&) {
         ExpectWorkStayedInItsFolder(dir, {{"doc.txt", Converted(Original)}, {"doc.~tx", Original}},
                                     {{"doc.txt", Original}, {"doc.~tx", Earlier}});
     }},
    {"RestoreWhileTheFolderIsSwapped", TWork::Restore, SwapFolderForLink,
     [](const TTempDir& dir, const std::string&) {
         ExpectWorkStayedInItsFolder(dir, {{"doc.txt", Original}, {"doc.~tx", Converted(Original)}},
                                     {{"doc.txt", Converted(Original)}, {"doc.~tx", Original}});
     }},
    // The save is never lost: refused where it came first, converted where it came before the file was
    // held, replacing the converted file where it came after the conversion put it in place.
    {"ConversionWhileAnEditorSaves", TWork::Convert, SaveByRename,
     [](const TTempDir& dir, const std::string& message) {
         const TContents after = Contents(dir.Path("d"));
         EXPECT_TRUE(after == (TContents{{"doc.txt", Saved}, {"doc.~tx", Earlier}}) ||
                     after == (TContents{{"doc.txt", Saved}, {"doc.~tx", Original}}) ||
                     after == (TContents{{"doc.txt", Converted(Saved)}, {"doc.~tx", Saved}}))
             << testing::PrintToString(after);
         if (!message.empty()) {
             EXPECT_EQ(message, dir.Path("d/doc.txt") + " changed while it was converted");
         }
     }},
    {"RestoreWhileAnEditorSaves", TWork::Restore, SaveByRename,
     [](const TTempDir& dir, const std::string& message) {
         const TContents after = Contents(dir.Path("d"));
         EXPECT_TRUE(after == (TContents{{"doc.txt", Saved}, {"doc.~tx", Original}}) ||
                     after == (TContents{{"doc.txt", Saved}, {"doc.~tx", Converted(Original)}}) ||
                     after == (TContents{{"doc.txt", Original}, {"doc.~tx", Saved}}))
             << testing::PrintToString(after);
         if (!message.empty()) {
             EXPECT_EQ(message,
                       dir.Path("d/doc.txt") + " changed while it was restored. Nothing was changed");
         }
     }},
};

using ConversionRaceTest = testing::TestWithParam<TRaceCase>;

TEST_P(ConversionRaceTest, EveryNameStaysInTheHeldFolderAndNoSaveIsLost)
{
    const TRaceCase& c = GetParam();
    bool passedTheLast = false;
    for (int step = 1; !passedTheLast; ++step) {
        SCOPED_TRACE("another program at file operation " + std::to_string(step));
        ASSERT_LT(step, 100) << "the work never ended";
        TTempDir dir;
        MakeFolders(dir, c.Work);
        int count = 0;
        std::string message;
        {
            const TFaultHook hook([&](TFileOperation, const AnsiString&) {
                if (++count == step)
                    c.Interfere(dir);
                return 0;
            });
            try {
                if (c.Work == TWork::Convert)
                    ConvertFileInPlace(dir.Path("d/doc.txt"), true, Russian());
                else
                    RestoreBackup(dir.Path("d/doc.txt"), &Russian());
            } catch (const Exception& e) {
                message = e.Message();
            }
        }
        passedTheLast = count < step;
        if (passedTheLast)
            c.Interfere(dir);
        c.Check(dir, message);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ConversionRaceTest, testing::ValuesIn(RaceCases), CaseTables::CaseName());

} // namespace
