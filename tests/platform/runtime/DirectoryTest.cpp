/*
 * Exercises TDirectory on real entries. Each test fills a fresh TTempDir with files, folders or
 * links, opens a TDirectory on a folder there, calls its operations with bare names, and then
 * mostly reads the outcome back by full path with ReadFileBytes. The operations answer failure
 * with a false, empty or zero result, and errno gives the reason where a test looks at it; opening
 * a folder that cannot be opened raises instead.
 */
#include "platform/runtime/Directory.h"

#include "platform/runtime/Exceptions.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(TDirectoryTest, NamesStayInTheFolderThatWasOpenedWhateverItsPathBecomes)
{
    // Another user swaps the folder for a link to a folder of the victim's while a conversion works.
    TTempDir dir;
    dir.Directory("shared");
    dir.Directory("private");
    WriteFileBytes(dir.Path("shared/a"), "A");
    const TDirectory folder(dir.Path("shared"));
    // The swap must come after the folder is opened: from here on "shared" leads to "private",
    // while the opened folder is called "moved". Without both steps the checks below would prove
    // nothing, hence ASSERT.
    ASSERT_EQ(rename(dir.Path("shared").c_str(), dir.Path("moved").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path("private").c_str(), dir.Path("shared").c_str()), 0);

    EXPECT_TRUE(folder.Link("a", "b"));
    EXPECT_TRUE(folder.Rename("b", "c"));
    EXPECT_EQ(ReadFileBytes(dir.Path("moved/c")), "A");
    EXPECT_FALSE(ReadFileBytes(dir.Path("private/c")));
    // PathOf still builds on the path given at opening, so the text it returns now leads into
    // "private" and does not reach the file just renamed.
    EXPECT_EQ(folder.PathOf("c"), dir.Path("shared/c"));
    EXPECT_TRUE(folder.IdentityOf("c"));
    EXPECT_FALSE(folder.IdentityOf("none"));
}

TEST(TDirectoryTest, DeleteRemovesFilesButNotDirectories)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("file"), "x");
    dir.Directory("dir");
    const TDirectory folder(dir.Dir());

    EXPECT_TRUE(folder.Delete("file"));
    EXPECT_FALSE(ReadFileBytes(dir.Path("file")));
    EXPECT_FALSE(folder.Delete("dir"));
    // KindOf gives the file type bits of the entry, and 0 for a name that does not exist.
    EXPECT_EQ(folder.KindOf("dir"), S_IFDIR);
    EXPECT_FALSE(folder.Delete("none"));
    EXPECT_EQ(folder.KindOf("none"), 0u);
}

TEST(TDirectoryTest, RenameNeverReplacesATarget)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("a"), "A");
    WriteFileBytes(dir.Path("b"), "B");
    dir.Directory("dir");
    const TDirectory folder(dir.Dir());

    EXPECT_FALSE(folder.Rename("a", "b"));
    // errno has to be read straight after the failed call, before another library call can change
    // it.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(folder.Rename("a", "dir"));
    EXPECT_EQ(ReadFileBytes(dir.Path("a")), "A");
    EXPECT_EQ(ReadFileBytes(dir.Path("b")), "B");

    EXPECT_TRUE(folder.Rename("a", "c"));
    EXPECT_FALSE(ReadFileBytes(dir.Path("a")));
    EXPECT_EQ(ReadFileBytes(dir.Path("c")), "A");
    EXPECT_FALSE(folder.Rename("a", "d"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(TDirectoryTest, ReplaceReplacesLinkNeverDoesAndExchangeSwaps)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("old"), "old");
    WriteFileBytes(dir.Path("new"), "new");
    const TDirectory folder(dir.Dir());
    EXPECT_FALSE(folder.Link("old", "new"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(folder.Link("old", "second"));
    // A hard link is a second name for the same file, so both names share one identity.
    EXPECT_EQ(folder.IdentityOf("old"), folder.IdentityOf("second"));
    // Replace takes the name "old" away from the first file, whose content lives on as "second".
    // Exchange then swaps the two names back, so "old" reads "old" again and "second" reads "new".
    EXPECT_TRUE(folder.Replace("new", "old"));
    EXPECT_EQ(ReadFileBytes(dir.Path("old")), "new");
    EXPECT_EQ(ReadFileBytes(dir.Path("second")), "old");
    EXPECT_FALSE(ReadFileBytes(dir.Path("new")));

    EXPECT_TRUE(folder.Exchange("old", "second"));
    EXPECT_EQ(ReadFileBytes(dir.Path("old")), "old");
    EXPECT_EQ(ReadFileBytes(dir.Path("second")), "new");
    EXPECT_FALSE(folder.Exchange("old", "none"));
}

TEST(TDirectoryTest, LinksAreLookedAtNotFollowed)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("file"), "x");
    ASSERT_EQ(symlink("file", dir.Path("link").c_str()), 0);
    const TDirectory folder(dir.Dir());
    EXPECT_EQ(folder.SymbolicLinkTarget("link"), AnsiString("file"));
    EXPECT_FALSE(folder.SymbolicLinkTarget("file"));
    EXPECT_FALSE(folder.SymbolicLinkTarget("none"));
    // A lookup that followed the link would report a regular file here, and the identity of "file"
    // below.
    EXPECT_EQ(folder.KindOf("link"), S_IFLNK);
    EXPECT_NE(folder.IdentityOf("link"), folder.IdentityOf("file"));
}

TEST(TDirectoryTest, AFolderThatCannotBeOpenedRaisesEFOpenError)
{
    TTempDir dir;
    EXPECT_THROW(TDirectory(dir.Path("none")), EFOpenError);
    WriteFileBytes(dir.Path("file"), "x");
    EXPECT_THROW(TDirectory(dir.Path("file")), EFOpenError);
    // Holding takes the path of an entry and opens the folder around it, so it accepts the very
    // path the constructor has just refused.
    EXPECT_EQ(TDirectory::Holding(dir.Path("file")).Identity(), TDirectory(dir.Dir()).Identity());
    EXPECT_TRUE(TDirectory(dir.Dir()).Sync());
    EXPECT_GE(TDirectory(dir.Dir()).NameLimit(), 255);
}

} // namespace
