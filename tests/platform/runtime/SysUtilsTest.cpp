#include "platform/runtime/SysUtils.h"

#include "tests/support/CaseTables.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CaseTables::operator<<;

struct TNameCase
{
    const char* FileName;
    const char* Extension;
    const char* WithNewExtension; // ChangeFileExt(FileName, ".new")
    const char* Directory;
};

using FileNameTest = testing::TestWithParam<TNameCase>;

TEST_P(FileNameTest, ExtensionAndDirectory)
{
    const TNameCase& c = GetParam();
    EXPECT_EQ(ExtractFileExt(c.FileName), c.Extension);
    EXPECT_EQ(ChangeFileExt(c.FileName, ".new"), c.WithNewExtension);
    EXPECT_EQ(ExtractFileDir(c.FileName), c.Directory);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    testing::Values(TNameCase{"main.pas", ".pas", "main.new", ""},
                    TNameCase{"archive.tar.gz", ".gz", "archive.tar.new", ""},
                    TNameCase{"README", "", "README.new", ""}, TNameCase{"notes.", ".", "notes.new", ""},
                    TNameCase{"/my.dir/README", "", "/my.dir/README.new", "/my.dir"},
                    TNameCase{"/home/u/a.b/c.txt", ".txt", "/home/u/a.b/c.new", "/home/u/a.b"},
                    TNameCase{"dir/.profile", ".profile", "dir/.new", "dir"},
                    TNameCase{"a:b.c", ".c", "a:b.new", ""}, TNameCase{"/x.txt", ".txt", "/x.new", "/"},
                    TNameCase{"", "", ".new", ""}),
    CaseTables::CaseName());

TEST(FileRoutinesTest, FileExistsOnlyForRegularFiles)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("file"), "x");
    ASSERT_EQ(mkdir(dir.Path("dir").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.Path("file").c_str(), dir.Path("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("none").c_str(), dir.Path("dangling").c_str()), 0);

    EXPECT_TRUE(FileExists(dir.Path("file")));
    EXPECT_TRUE(FileExists(dir.Path("link")));
    EXPECT_FALSE(FileExists(dir.Path("dir")));
    EXPECT_FALSE(FileExists(dir.Path("dangling")));
    EXPECT_FALSE(FileExists(dir.Path("none")));
}

TEST(FileRoutinesTest, DeleteFileRemovesFilesButNotDirectories)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("file"), "x");
    ASSERT_EQ(mkdir(dir.Path("dir").c_str(), 0700), 0);

    EXPECT_TRUE(DeleteFile(dir.Path("file")));
    EXPECT_FALSE(ReadFileBytes(dir.Path("file")));
    EXPECT_FALSE(DeleteFile(dir.Path("dir")));
    struct stat status;
    EXPECT_EQ(stat(dir.Path("dir").c_str(), &status), 0);
    EXPECT_FALSE(DeleteFile(dir.Path("none")));
}

TEST(FileRoutinesTest, RenameFileNeverReplacesATarget)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("a"), "A");
    WriteFileBytes(dir.Path("b"), "B");
    ASSERT_EQ(mkdir(dir.Path("dir").c_str(), 0700), 0);

    EXPECT_FALSE(RenameFile(dir.Path("a"), dir.Path("b")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(RenameFile(dir.Path("a"), dir.Path("dir")));
    EXPECT_EQ(ReadFileBytes(dir.Path("a")), "A");
    EXPECT_EQ(ReadFileBytes(dir.Path("b")), "B");

    EXPECT_TRUE(RenameFile(dir.Path("a"), dir.Path("c")));
    EXPECT_FALSE(ReadFileBytes(dir.Path("a")));
    EXPECT_EQ(ReadFileBytes(dir.Path("c")), "A");
    EXPECT_FALSE(RenameFile(dir.Path("a"), dir.Path("d")));
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileRoutinesTest, ReplaceFileReplacesAndCreateHardLinkNeverDoes)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("old"), "old");
    WriteFileBytes(dir.Path("new"), "new");
    EXPECT_FALSE(CreateHardLink(dir.Path("old"), dir.Path("new")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(CreateHardLink(dir.Path("old"), dir.Path("second")));
    EXPECT_TRUE(ReplaceFile(dir.Path("new"), dir.Path("old")));
    EXPECT_EQ(ReadFileBytes(dir.Path("old")), "new");
    EXPECT_EQ(ReadFileBytes(dir.Path("second")), "old");
    EXPECT_FALSE(ReadFileBytes(dir.Path("new")));
}

TEST(FileRoutinesTest, SyncDirectoryReportsAMissingDirectory)
{
    TTempDir dir;
    EXPECT_TRUE(SyncDirectory(dir.Dir()));
    EXPECT_FALSE(SyncDirectory(dir.Path("none")));
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileRoutinesTest, SysErrorMessageIsTheSystemText)
{
    EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
}

} // namespace
