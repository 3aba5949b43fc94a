/*
 * Checks the routines that take file names apart, the test for existing files and the text of
 * system errors. The name routines work on text alone and run from one table, where each row gives
 * a name and the result expected from all four of them. FileExists is tried on real entries in a
 * temporary directory.
 */
#include "platform/runtime/SysUtils.h"

#include "tests/support/CaseTables.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CaseTables::operator<<;

// One row: a file name and what each of the four routines makes of it.
struct TNameCase
{
    const char* FileName;
    const char* Extension;
    const char* WithNewExtension; // ChangeFileExt(FileName, ".new")
    const char* Directory;
    const char* LastPart; // ExtractFileName(FileName)
};

using FileNameTest = testing::TestWithParam<TNameCase>;

TEST_P(FileNameTest, ExtensionAndDirectory)
{
    const TNameCase& c = GetParam();
    EXPECT_EQ(ExtractFileExt(c.FileName), c.Extension);
    EXPECT_EQ(ChangeFileExt(c.FileName, ".new"), c.WithNewExtension);
    EXPECT_EQ(ExtractFileName(c.FileName), c.LastPart);
    EXPECT_EQ(ExtractFileDir(c.FileName), c.Directory);
}

// Only the last component can supply an extension, so the dot in "/my.dir" does not count. A
// leading dot does count: ".profile" is all extension and becomes ".new". A colon separates
// nothing. The directory comes without its final slash, except for the root, where "/x.txt" gives
// "/".
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    testing::Values(TNameCase{"main.pas", ".pas", "main.new", "", "main.pas"},
                    TNameCase{"archive.tar.gz", ".gz", "archive.tar.new", "", "archive.tar.gz"},
                    TNameCase{"README", "", "README.new", "", "README"},
                    TNameCase{"notes.", ".", "notes.new", "", "notes."},
                    TNameCase{"/my.dir/README", "", "/my.dir/README.new", "/my.dir", "README"},
                    TNameCase{"/home/u/a.b/c.txt", ".txt", "/home/u/a.b/c.new", "/home/u/a.b", "c.txt"},
                    TNameCase{"dir/.profile", ".profile", "dir/.new", "dir", ".profile"},
                    TNameCase{"a:b.c", ".c", "a:b.new", "", "a:b.c"},
                    TNameCase{"/x.txt", ".txt", "/x.new", "/", "x.txt"}, TNameCase{"", "", ".new", "", ""}),
    CaseTables::CaseName());

TEST(FileRoutinesTest, FileExistsOnlyForRegularFiles)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("file"), "x");
    ASSERT_EQ(mkdir(dir.Path("dir").c_str(), 0700), 0);
    // FileExists goes by the target of a link: this one counts as a file, the dangling one does
    // not.
    ASSERT_EQ(symlink(dir.Path("file").c_str(), dir.Path("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("none").c_str(), dir.Path("dangling").c_str()), 0);

    EXPECT_TRUE(FileExists(dir.Path("file")));
    EXPECT_TRUE(FileExists(dir.Path("link")));
    EXPECT_FALSE(FileExists(dir.Path("dir")));
    EXPECT_FALSE(FileExists(dir.Path("dangling")));
    EXPECT_FALSE(FileExists(dir.Path("none")));
}

TEST(FileRoutinesTest, SysErrorMessageIsTheSystemText)
{
    // The English wording holds where system messages are not translated.
    EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
}

} // namespace
