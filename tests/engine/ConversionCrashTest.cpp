// Tests engine/FileConversion.h against crashes and races.
// A conversion killed at every step, and two processes converting one file at the same time: what stays
// on disk must always hold the original content somewhere, and the file's name the whole old or the whole
// new content (save between the two renames where the file system can neither link nor rename over a
// file).

#include "engine/FileConversion.h"

#include "engine/BackupRestore.h"
#include "engine/CharSetMapping.h"
#include "platform/runtime/FaultInjection.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using CaseTables::operator<<;

// Runs `body` in a child process and answers how it ended (as waitpid reports it).
template <class Body> int InChild(Body body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

struct TFileSystemCase
{
    const char* Name;
    bool HardLinks;
    bool ReplacingRename;
};

const auto FileSystems = testing::Values(TFileSystemCase{"WithHardLinks", true, true},
                                         TFileSystemCase{"WithoutHardLinks", false, true},
                                         TFileSystemCase{"WithoutReplacingRename", false, false});

// The errno value with which the file system of the case refuses an operation, or 0.
int Refusal(const TFileSystemCase& c, TFileOperation operation)
{
    if (!c.HardLinks && operation == TFileOperation::Link)
        return EPERM;
    // A file system that cannot rename over a file cannot swap two names either.
    if (!c.ReplacingRename && operation == TFileOperation::Replace)
        return EEXIST;
    if (!c.ReplacingRename && operation == TFileOperation::Exchange)
        return EINVAL;
    return 0;
}

using TConversionKilledTest = testing::TestWithParam<TFileSystemCase>;

TEST_P(TConversionKilledTest, LeavesTheOldOrTheNewContentAtEveryStep)
{
    const TFileSystemCase& c = GetParam();
    const std::string original = "\xCF\xF0\xE8\xE2\xE5\xF2\r\n" + std::string(300000, '\xE0') + "\r\nend";
    const std::string converted = AnsiToOemStr(original, Russian()) + "\r\n";
    const std::string earlier = "earlier backup";
    bool finished = false;
    int nameMissing = 0;
    for (int step = 1; !finished; ++step) {
        SCOPED_TRACE("killed before file operation " + std::to_string(step));
        ASSERT_LT(step, 100) << "the conversion never finished";
        TTempDir dir;
        const std::string file = dir.Path("doc.txt");
        const std::string backup = dir.Path("doc.~tx");
        const std::string temporary = dir.Path("doc.TMP");
        WriteFileBytes(file, original);
        WriteFileBytes(backup, earlier);
        const int status = InChild([&] {
            int count = 0;
            SetFileFaultHook([&](TFileOperation operation, const AnsiString&) {
                if (++count == step)
                    raise(SIGKILL);
                return Refusal(c, operation);
            });
            try {
                ConvertFileInPlace(file, true, Russian());
            } catch (...) {
                _exit(1);
            }
        });
        finished = WIFEXITED(status);
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }

        const auto now = ReadFileBytes(file);
        const auto kept = ReadFileBytes(backup);
        // The previous content waits under a fresh name beside the backup until it takes the backup
        // name; a kill while it is copied (without hard links) leaves part of it there.
        std::optional<std::string> freshName;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Dir()))
            if (entry.path().string().rfind(backup + ".", 0) == 0)
                freshName = entry.path().string();
        const auto fresh = freshName ? ReadFileBytes(*freshName) : std::nullopt;
        if (now == converted) {
            // Killed between the two renames, the earlier backup is still there (or, where no rename
            // replaces a file, just removed), the previous content under its fresh name.
            EXPECT_TRUE(kept == original ||
                        ((kept == earlier || (!kept && !c.ReplacingRename)) && fresh == original));
        } else if (now == original) {
            // Nothing costs the earlier backup before the file is replaced.
            EXPECT_EQ(kept, earlier);
            EXPECT_TRUE(!fresh || original.compare(0, fresh->size(), *fresh) == 0);
        } else {
            ASSERT_FALSE(now) << "a half-written or empty file under the file's name";
            EXPECT_FALSE(c.ReplacingRename) << "no file under the file's name";
            ++nameMissing;
            EXPECT_EQ(kept, earlier);
            EXPECT_EQ(fresh, original);
            EXPECT_EQ(ReadFileBytes(temporary), converted);
            // The next conversion tells where the content is.
            try {
                ConvertFileInPlace(file, true, Russian());
                ADD_FAILURE() << "no exception";
            } catch (const EFOpenError& e) {
                EXPECT_EQ(e.Message(),
                          "Cannot open file " + file + ": it is missing, but its previous content is in " +
                              freshName.value_or("") + " (a conversion may have been interrupted)");
            }
            continue;
        }
        // A restore instead finds the original the kill left under a fresh name, never the earlier backup.
        if (now == converted) {
            TTempDir other;
            std::filesystem::copy(dir.Dir(), other.Dir());
            ASSERT_NO_THROW(RestoreBackup(other.Path("doc.txt"), &Russian()));
            EXPECT_EQ(ReadFileBytes(other.Path("doc.txt")), original);
            EXPECT_EQ(ReadFileBytes(other.Path("doc.~tx")), converted);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.Dir()), {}), 2);
        }
        // The next conversion finishes what the kill interrupted, or names what stands in its way.
        const auto leftTemporary = ReadFileBytes(temporary);
        std::string refusal;
        try {
            ConvertFileInPlace(file, true, Russian());
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        if (now == converted) {
            // The original takes the backup name, and the file, converted, is not converted again.
            EXPECT_NE(refusal.find("is already converted from its backup"), std::string::npos) << refusal;
        } else if (leftTemporary) {
            // A temporary file left by the kill is named and kept.
            EXPECT_NE(refusal.find("the name is taken"), std::string::npos) << refusal;
            EXPECT_EQ(ReadFileBytes(temporary), leftTemporary);
            EXPECT_EQ(ReadFileBytes(file), original);
            EXPECT_EQ(ReadFileBytes(backup), earlier);
            continue;
        } else {
            EXPECT_EQ(refusal, "");
        }
        EXPECT_EQ(ReadFileBytes(file), converted);
        EXPECT_EQ(ReadFileBytes(backup), original);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 2) << "names left over";
    }
    // Only with two renames was the name ever missing, and then the kill between them was met.
    EXPECT_EQ(nameMissing > 0, !c.ReplacingRename);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, TConversionKilledTest, FileSystems, CaseTables::CaseName());

// Letters that are letters in both code pages, so that converting either way and back gives them again:
// whatever order two conversions in opposite directions take, the original comes back.
std::string RoundTripText()
{
    std::string text;
    while (text.size() < 64 * 1024) {
        for (char c = '\xE0'; c != '\xF0'; ++c)
            text += c;
        text += " ABC\r\n";
    }
    return text;
}

using TConcurrentConversionTest = testing::TestWithParam<TFileSystemCase>;

// After two conversions of shared.txt in opposite directions, `converted` of them done and the other
// refused as a file held open: the original is under the file's name or its backup's.
void ExpectTheOriginalSurvives(const TTempDir& dir, const std::string& original, int converted)
{
    ASSERT_GE(converted, 1);
    // Either order of the two gives the original back (compared whole: a dump would be too long).
    if (converted == 2)
        EXPECT_TRUE(ReadFileBytes(dir.Path("shared.txt")) == original) << "the original is lost";
    else
        EXPECT_TRUE(ReadFileBytes(dir.Path("shared.~tx")) == original) << "the original is lost";
    EXPECT_FALSE(ReadFileBytes(dir.Path("shared.TMP")));
}

TEST_P(TConcurrentConversionTest, TwoProcessesConvertingOneFileNeverLoseTheOriginal)
{
    const TFileSystemCase& c = GetParam();
    const std::string original = RoundTripText();
    ASSERT_EQ(OemToAnsiStr(AnsiToOemStr(original, Russian()), Russian()), original);
    ASSERT_EQ(AnsiToOemStr(OemToAnsiStr(original, Russian()), Russian()), original);
    TTempDir dir;
    const std::string file = dir.Path("shared.txt");
    const std::string backup = dir.Path("shared.~tx");
    int bothConverted = 0;
    int oneRefused = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriteFileBytes(file, original);
        unlink(backup.c_str());
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = fork();
            if (children[i] != 0)
                continue;
            close(start[1]);
            char go;
            if (read(start[0], &go, 1) < 0)
                _exit(3);
            // Short pauses at random steps try many interleavings.
            std::minstd_rand random(static_cast<unsigned>(round * 2 + i));
            SetFileFaultHook([&](TFileOperation operation, const AnsiString&) {
                usleep(static_cast<useconds_t>(random() % 400));
                return Refusal(c, operation);
            });
            try {
                ConvertFileInPlace(file, i == 0, Russian());
            } catch (const EFOpenError& e) {
                _exit(e.Message() == "Cannot open file " + file ? 1 : 2);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        close(start[0]);
        close(start[1]);
        int converted = 0;
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_LE(WEXITSTATUS(status), 1) << "a conversion failed otherwise than as a file held open";
            converted += WEXITSTATUS(status) == 0;
        }
        ExpectTheOriginalSurvives(dir, original, converted);
        ++(converted == 2 ? bothConverted : oneRefused);
    }
    RecordProperty("BothConverted", bothConverted);
    RecordProperty("OneRefused", oneRefused);
}

// The same with two threads of one process, as the window's conversion beside a second one.
TEST_P(TConcurrentConversionTest, TwoThreadsConvertingOneFileNeverLoseTheOriginal)
{
    const TFileSystemCase& c = GetParam();
    const std::string original = RoundTripText();
    TTempDir dir;
    const std::string file = dir.Path("shared.txt");
    const TFaultHook hook([&](TFileOperation operation, const AnsiString&) {
        thread_local std::minstd_rand random(
            static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())));
        usleep(static_cast<useconds_t>(random() % 400));
        return Refusal(c, operation);
    });
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriteFileBytes(file, original);
        unlink(dir.Path("shared.~tx").c_str());
        std::atomic<int> converted{0};
        std::atomic<int> failedOtherwise{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                try {
                    ConvertFileInPlace(file, i == 0, Russian());
                    ++converted;
                } catch (const EFOpenError& e) {
                    failedOtherwise += e.Message() != "Cannot open file " + file;
                } catch (...) {
                    ++failedOtherwise;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(failedOtherwise, 0) << "a conversion failed otherwise than as a file held open";
        ExpectTheOriginalSurvives(dir, original, converted);
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, TConcurrentConversionTest, FileSystems, CaseTables::CaseName());

} // namespace
