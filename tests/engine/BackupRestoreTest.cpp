#include "engine/BackupRestore.h"

#include "engine/FileConversion.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/FaultInjection.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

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

// The file system refuses to swap two names (FAT): three renames do it, or put back what they moved.
struct TRenameCase
{
    const char* Name;
    const char* FailingRename; // the old name of the rename that fails, or ""
    const char* Message;       // what follows the error text in the message
    const char* File;          // what then stands under each name: the original, the converted content
    const char* Backup;        // or nothing
    const char* Temporary;
};

void PrintTo(const TRenameCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TRestoreByRenamesTest : public BackupRestoreTest, public testing::WithParamInterface<TRenameCase>
{
};

TEST_P(TRestoreByRenamesTest, LeaveEveryContentUnderAName)
{
    const TRenameCase& c = GetParam();
    const std::string temporary = FDir.Path("readme.TMP");
    const std::string failing = *c.FailingRename == 0 ? "" : FDir.Path(c.FailingRename);
    SetFileFaultHook([&failing](TFileOperation operation, const AnsiString& name) {
        if (operation == TFileOperation::Exchange)
            return EINVAL;
        return operation == TFileOperation::Rename && name == failing ? EIO : 0;
    });
    auto content = [](const char* which) -> std::optional<std::string> {
        if (*which == 0)
            return std::nullopt;
        return std::string(which) == "original" ? kOriginal : kConverted;
    };
    if (failing.empty()) {
        RestoreBackup(FFile);
    } else {
        try {
            RestoreBackup(FFile);
            FAIL() << "no exception";
        } catch (const EInOutError& e) {
            EXPECT_NE(e.Message().find(SysErrorMessage(EIO) + c.Message), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(ReadFileBytes(FFile), content(c.File));
    EXPECT_EQ(ReadFileBytes(FBackup), content(c.Backup));
    EXPECT_EQ(ReadFileBytes(temporary), content(c.Temporary));
}

INSTANTIATE_TEST_SUITE_P(Renames, TRestoreByRenamesTest,
                         testing::Values(TRenameCase{"AllSucceed", "", "", "original", "converted", ""},
                                         TRenameCase{"FileToTemporary", "readme.txt", ". Nothing was changed",
                                                     "converted", "original", ""},
                                         TRenameCase{"BackupToFile", "readme.~tx", ". Nothing was changed",
                                                     "converted", "original", ""},
                                         TRenameCase{"TemporaryToBackup", "readme.TMP",
                                                     ". The backup's content is in ", "original", "",
                                                     "converted"}),
                         [](const testing::TestParamInfo<TRenameCase>& info) { return info.param.Name; });

} // namespace
