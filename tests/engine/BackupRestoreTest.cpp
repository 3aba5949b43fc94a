/*
 * Checks that restoring a backup exchanges a file with its backup, and that a refused or failing
 * restore loses no content. The fixture makes the starting state by a real conversion, so each
 * test begins with the converted bytes under readme.txt and the original ones under readme.~tx.
 * Tests then remove or hold one of the two names, or fail file operations through a hook, call
 * RestoreBackup, and compare what stands under each name.
 */
#include "engine/BackupRestore.h"

#include "engine/FileConversion.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/FaultInjection.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace {

using CaseTables::operator<<;

const std::string Original = "\xCF\xF0\xE8\xE2\xE5\xF2";
// Longer than the original by CR LF, which the conversion adds because the original's last line
// has no line end.
const std::string Converted = "\x8F\xE0\xA8\xA2\xA5\xE2\r\n";

class BackupRestoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteFileBytes(FFile, Original);
        ConvertFileInPlace(FFile, true, CodePagePairForLocale("ru_RU"));
    }

    // Must stay declared before the two names below, whose initializers call its Path.
    TTempDir FDir;
    const std::string FFile = FDir.Path("readme.txt");
    const std::string FBackup = FDir.Path("readme.~tx");
};

TEST_F(BackupRestoreTest, SwapsTheFileAndItsBackupSoThatNothingIsLost)
{
    RestoreBackup(FFile, &Russian());
    EXPECT_EQ(ReadFileBytes(FFile), Original);
    EXPECT_EQ(ReadFileBytes(FBackup), Converted);
    // A second restore undoes the first, which shows that the swap kept both contents.
    RestoreBackup(FFile, &Russian());
    EXPECT_EQ(ReadFileBytes(FFile), Converted);
    EXPECT_EQ(ReadFileBytes(FBackup), Original);
}

TEST_F(BackupRestoreTest, ABackupWithoutItsFileTakesTheFilesName)
{
    ASSERT_EQ(0, std::remove(FFile.c_str()));
    RestoreBackup(FFile, &Russian());
    EXPECT_EQ(ReadFileBytes(FFile), Original);
    // No value means no file: the backup was moved, not copied.
    EXPECT_FALSE(ReadFileBytes(FBackup));
}

TEST_F(BackupRestoreTest, WithoutABackupNothingChanges)
{
    ASSERT_EQ(0, std::remove(FBackup.c_str()));
    try {
        RestoreBackup(FFile, &Russian());
        // Leaves the test as failed if the restore returns; without it a silent return would pass.
        FAIL() << "no exception";
    } catch (const EConversionError& e) {
        EXPECT_EQ(e.Message(), "Cannot restore file " + FFile + ": there is no backup " + FBackup);
    }
    EXPECT_EQ(ReadFileBytes(FFile), Converted);
    // By the pattern that turns txt into ~tx, the extension ~~~ gives itself, so the file and its
    // backup would share one name.
    EXPECT_THROW(RestoreBackup(FDir.Path("x.~~~"), &Russian()), EConversionError);
}

TEST_F(BackupRestoreTest, AFileHeldByAConversionIsLeftAlone)
{
    {
        // Held only within this block, so the stream is closed before the contents are compared.
        TFileStream held(FFile, fmOpenRead);
        EXPECT_THROW(RestoreBackup(FFile, &Russian()), EFOpenError);
    }
    EXPECT_EQ(ReadFileBytes(FFile), Converted);
    EXPECT_EQ(ReadFileBytes(FBackup), Original);
}

// Between the two renames of a conversion the file's name is free and its held source has the backup's name.
TEST_F(BackupRestoreTest, ABackupHeldByAConversionIsLeftAlone)
{
    ASSERT_EQ(0, std::remove(FFile.c_str()));
    {
        TFileStream held(FBackup, fmOpenRead);
        EXPECT_THROW(RestoreBackup(FFile, &Russian()), EFOpenError);
    }
    // The name must still be free: the held backup was not moved to it.
    EXPECT_FALSE(ReadFileBytes(FFile));
    EXPECT_EQ(ReadFileBytes(FBackup), Original);
}

// The file system refuses to swap two names (FAT): the file is copied to its temporary name, the backup
// renamed over it and the copy to the backup's name; a failing step puts back what it can.
struct TSwapCase
{
    const char* Name;
    TFileOperation Failing;  // the operation that fails
    // For a rename this is the old name, as the hook is given it.
    const char* FailingName; // on this file, or "" when none fails
    const char* Message;     // the message, '@' standing for the directory of the files
    const char* File;        // what then stands under each name: the original, the converted content
    const char* Backup;      // or nothing
    const char* Temporary;
};

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test, which TestWithParam would bring in a second time.
class RestoreByCopyTest : public BackupRestoreTest, public testing::WithParamInterface<TSwapCase>
{
};

TEST_P(RestoreByCopyTest, LeavesEveryContentUnderAName)
{
    const TSwapCase& c = GetParam();
    const std::string temporary = FDir.Path("readme.TMP");
    const std::string failing = *c.FailingName == 0 ? "" : FDir.Path(c.FailingName);
    // Installed after SetUp has run, so the conversion that prepares the files meets no faults.
    const TFaultHook hook([&](TFileOperation operation, const AnsiString& name) {
        // Refused in every case, which forces the restore onto its copying path.
        if (operation == TFileOperation::Exchange)
            return EINVAL;
        // Zero lets the operation go on; EIO is the "Input/output error" of the expected messages.
        return operation == c.Failing && name == failing ? EIO : 0;
    });
    // An empty word becomes nullopt, which equals what ReadFileBytes gives for a missing file, not
    // for an empty one.
    auto content = [](const char* which) -> std::optional<std::string> {
        if (*which == 0)
            return std::nullopt;
        return std::string(which) == "original" ? Original : Converted;
    };
    if (failing.empty()) {
        RestoreBackup(FFile, &Russian());
    } else {
        try {
            RestoreBackup(FFile, &Russian());
            FAIL() << "no exception";
        } catch (const Exception& e) {
            std::string expected = c.Message;
            for (std::size_t at; (at = expected.find('@')) != std::string::npos;)
                expected.replace(at, 1, FDir.Dir());
            EXPECT_EQ(e.Message(), expected);
        }
    }
    EXPECT_EQ(ReadFileBytes(FFile), content(c.File));
    EXPECT_EQ(ReadFileBytes(FBackup), content(c.Backup));
    EXPECT_EQ(ReadFileBytes(temporary), content(c.Temporary));
}

// In TemporaryToBackup the converted content is already copied to readme.TMP and the original
// renamed over readme.txt when the last rename fails, so the backup's name is left empty. The
// failures before that point leave both names as they were and no temporary file.
INSTANTIATE_TEST_SUITE_P(
    Steps, RestoreByCopyTest,
    testing::Values(
        TSwapCase{"AllSucceed", TFileOperation::Rename, "", "", "original", "converted", ""},
        TSwapCase{"CopyCannotBeCreated", TFileOperation::Create, "readme.TMP",
                  "Cannot create file @/readme.TMP", "converted", "original", ""},
        TSwapCase{"CopyCannotBeWritten", TFileOperation::Write, "readme.TMP",
                  "Stream write error in file @/readme.TMP: Input/output error", "converted", "original", ""},
        TSwapCase{"CopyCannotBeFlushed", TFileOperation::Flush, "readme.TMP",
                  "Stream write error in file @/readme.TMP: Input/output error", "converted", "original", ""},
        TSwapCase{"BackupToFile", TFileOperation::Replace, "readme.~tx",
                  "Cannot rename file @/readme.~tx to @/readme.txt: Input/output error. Nothing was changed",
                  "converted", "original", ""},
        TSwapCase{"TemporaryToBackup", TFileOperation::Rename, "readme.TMP",
                  "Cannot rename file @/readme.TMP to @/readme.~tx: Input/output error. The backup's content "
                  "is in @/readme.txt, the file's content in @/readme.TMP",
                  "original", "", "converted"}),
    CaseTables::CaseName());

} // namespace
