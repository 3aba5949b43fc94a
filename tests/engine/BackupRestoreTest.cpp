#include "engine/BackupRestore.h"

#include "engine/FileConversion.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/FaultInjection.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

const std::string kOriginal = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string kConverted = "\x8F\xE0\xA8\xA2\xA5\xE2\r\n";

class BackupRestoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteFileBytes(FFile, kOriginal);
        ConvertFileInPlace(FFile, true, CodePagePairForLocale("ru_RU"));
    }
    void TearDown() override { SetFileFaultHook(nullptr); }

    TTempDir FDir;
    const std::string FFile = FDir.Path("readme.txt");
    const std::string FBackup = FDir.Path("readme.~tx");
};

TEST_F(BackupRestoreTest, SwapsTheFileAndItsBackupSoThatNothingIsLost)
{
    RestoreBackup(FFile);
    EXPECT_EQ(ReadFileBytes(FFile), kOriginal);
    EXPECT_EQ(ReadFileBytes(FBackup), kConverted);
    RestoreBackup(FFile);
    EXPECT_EQ(ReadFileBytes(FFile), kConverted);
    EXPECT_EQ(ReadFileBytes(FBackup), kOriginal);
}

TEST_F(BackupRestoreTest, ABackupWithoutItsFileTakesTheFilesName)
{
    ASSERT_TRUE(DeleteFile(FFile));
    RestoreBackup(FFile);
    EXPECT_EQ(ReadFileBytes(FFile), kOriginal);
    EXPECT_FALSE(ReadFileBytes(FBackup));
}

TEST_F(BackupRestoreTest, WithoutABackupNothingChanges)
{
    ASSERT_TRUE(DeleteFile(FBackup));
    try {
        RestoreBackup(FFile);
        FAIL() << "no exception";
    } catch (const EConversionError& e) {
        EXPECT_EQ(e.Message(), "Cannot restore file " + FFile + ": there is no backup " + FBackup);
    }
    EXPECT_EQ(ReadFileBytes(FFile), kConverted);
    EXPECT_THROW(RestoreBackup(FDir.Path("x.~~~")), EConversionError);
}

TEST_F(BackupRestoreTest, AFileHeldByAConversionIsLeftAlone)
{
    {
        TFileStream held(FFile, fmOpenRead);
        EXPECT_THROW(RestoreBackup(FFile), EFOpenError);
    }
    EXPECT_EQ(ReadFileBytes(FFile), kConverted);
    EXPECT_EQ(ReadFileBytes(FBackup), kOriginal);
}

TEST_F(BackupRestoreTest, AFileSystemThatCannotSwapNamesChangesNothing)
{
    SetFileFaultHook([](TFileOperation operation, const AnsiString&) {
        return operation == TFileOperation::Rename ? EINVAL : 0;
    });
    try {
        RestoreBackup(FFile);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Cannot restore file " + FFile + " from " + FBackup +
                                   ": the file system cannot swap two names. Nothing was changed");
    }
    EXPECT_EQ(ReadFileBytes(FFile), kConverted);
    EXPECT_EQ(ReadFileBytes(FBackup), kOriginal);
}

} // namespace
