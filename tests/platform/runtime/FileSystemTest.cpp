/*
 * Checks file masks, the order of file names, the list of drives, path normalization and directory
 * listings. The text functions are driven by tables of inputs and expected results, the drive list
 * is taken from the running system, and the listings are read from a temporary directory that a
 * fixture fills and removes. CompareFileNames ties these parts together: sorted names, drives and
 * listed entries are all expected in its order. File names are treated as bytes throughout, so
 * names that are not valid UTF-8 have to survive every step.
 */
#include "platform/runtime/FileSystem.h"
#include "tests/support/CaseTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using CaseTables::operator<<;

// One row of the mask table. The strings are plain bytes, so a row can hold a name that is not
// valid UTF-8.
struct TMaskCase
{
    const char* Mask;
    const char* FileName;
    bool Matches;
};

using FileMaskTest = ::testing::TestWithParam<TMaskCase>;

TEST_P(FileMaskTest, MatchesAsWindowsUsersExpect)
{
    const TMaskCase& c = GetParam();
    EXPECT_EQ(TFileMask(c.Mask).Matches(c.FileName), c.Matches)
        << "mask \"" << c.Mask << "\", name \"" << c.FileName << "\"";
}

// Two rows worth tracing: in "aXbYc.d" the last star of "a*b*c" stops at the "c", finds ".d" left
// over, tries further on, meets no other "c" and fails. "*.x.*" admits "a.x" because a final ".*"
// may stand for nothing, as in "readme.*". Undecodable bytes are compared by value, so "\xfe*"
// does not admit a name that starts with "\xff".
INSTANTIATE_TEST_SUITE_P(
    Masks, FileMaskTest,
    ::testing::Values(
        // "*.*" is every name, with an extension or without, hidden ones too.
        TMaskCase{"*.*", "readme", true}, TMaskCase{"*.*", "a.txt", true}, TMaskCase{"*.*", ".profile", true},
        TMaskCase{"*.*", "a.b.c", true},
        // "name.*" admits the bare name as well.
        TMaskCase{"readme.*", "README", true}, TMaskCase{"readme.*", "readme.md", true},
        TMaskCase{"readme.*", "readmes", false},
        // Letter case is ignored on both sides, beyond ASCII too.
        TMaskCase{"*.txt", "NOTES.TXT", true}, TMaskCase{"*.TXT", "notes.txt", true},
        TMaskCase{"*.ТХТ", "файл.тхт", true}, TMaskCase{"*.txt", "a.txt.bak", false},
        TMaskCase{"*.txt", "atxt", false},
        // "?" is exactly one character; a UTF-8 sequence or an undecodable byte counts as one.
        TMaskCase{"a?c.txt", "abc.txt", true}, TMaskCase{"a?c.txt", "ac.txt", false},
        TMaskCase{"a?c.txt", "abbc.txt", false}, TMaskCase{"?.txt", "Ж.txt", true},
        TMaskCase{"?.txt", "\xff.txt", true}, TMaskCase{"*.txt", "\xff\xfe.txt", true},
        TMaskCase{"\xff*", "\xff\xfe.txt", true}, TMaskCase{"\xfe*", "\xff\xfe.txt", false},
        // Several stars need backtracking.
        TMaskCase{"a*b*c", "aXbYbZc", true}, TMaskCase{"a*b*c", "aXbYc.d", false},
        TMaskCase{"*.x.*", "a.b", false}, TMaskCase{"*.x.*", "a.x", true},
        // Several patterns, with spaces around them; empty ones are ignored.
        TMaskCase{"*.dpr;*.pas;*.inc", "UNIT1.PAS", true}, TMaskCase{"*.c;*.cpp;*.h;*.hpp", "x.hpp", true},
        TMaskCase{"*.c;*.cpp;*.h;*.hpp", "x.cxx", false}, TMaskCase{"*.c; *.h", "x.h", true},
        TMaskCase{"*.c;;", "x.c", true},
        // No pattern matches nothing; brackets are plain characters.
        TMaskCase{"", "a", false}, TMaskCase{";", "a", false}, TMaskCase{"[ab].txt", "[ab].txt", true},
        TMaskCase{"[ab].txt", "a.txt", false},
        // Backup names show under a mask that admits them.
        TMaskCase{"*.~pa", "main.~pa", true}, TMaskCase{"*.pas", "main.~pa", false}),
    CaseTables::CaseName());

TEST(FileNameOrder, IgnoresLetterCaseThenOrdersByBytes)
{
    // The place of "_start" shows that letters are compared in lower case: "_" is 0x5F, below "a"
    // (0x61) but above "A" (0x41), so folding to upper case would put it after "Zeta". "B.TXT" and
    // "b.txt" are equal without case, and the bytes decide: 0x42 comes before 0x62.
    std::vector<std::string> names{"b.txt", "B.TXT", "a.txt", "_start", "Zeta",
                                   "10",    "alpha", "Бета",  "альфа"};
    SortFileNames(names);
    EXPECT_THAT(names,
                ElementsAre("10", "_start", "a.txt", "alpha", "B.TXT", "b.txt", "Zeta", "альфа", "Бета"));

    // By bytes alone "abc" would come after "ABD"; the folded third letter has to decide before
    // the bytes are looked at.
    EXPECT_LT(CompareFileNames("abc", "ABD"), 0);
    EXPECT_GT(CompareFileNames("Zeta", "alpha"), 0);
    // Names that differ in case alone still compare unequal, which gives such names a fixed order
    // in a sorted list.
    EXPECT_GT(CompareFileNames("a", "A"), 0);
    EXPECT_EQ(CompareFileNames("same", "same"), 0);
    // An undecodable byte sorts after every character and keeps its place among bytes.
    EXPECT_LT(CompareFileNames("я", "\xff"), 0);
    EXPECT_LT(CompareFileNames("\xfe", "\xff"), 0);
}

TEST(MountInfo, KeepsRealFileSystemsOnce)
{
    // The type alone does not decide what is dropped: tmpfs is kept at /run but not at /dev/shm or
    // /sys/fs/cgroup. The type has to be looked for after the lone "-", because the number of
    // fields before it varies: none, "shared:1", or "shared:6 master:1". \040 and \134 are octal
    // escapes for a space and a backslash. The repeated /mnt/data counts once, and the last two
    // lines, one without the format and one without a type, are skipped.
    const std::string text = "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                             "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                             "23 28 0:22 / /sys rw - sysfs sysfs rw\n"
                             "32 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
                             "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
                             "24 28 0:6 / /dev rw - devtmpfs devtmpfs rw\n"
                             "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                             "27 24 0:25 / /dev/pts rw - devpts devpts rw\n"
                             "50 28 0:40 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
                             "51 28 8:1 / /home rw shared:6 master:1 - ext4 /dev/sda1 rw\n"
                             "52 28 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
                             "53 28 8:2 / /mnt/data rw - xfs /dev/sda2 rw\n"
                             "54 28 8:2 / /mnt/data rw - xfs /dev/sda2 rw\n"
                             "55 22 0:50 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
                             "56 28 0:51 / /mnt/remote rw - fuse.sshfs host:/ rw\n"
                             "57 28 0:52 / /mnt/back\\134slash rw - ext4 /dev/sdc1 rw\n"
                             "not a mountinfo line\n"
                             "58 28 0:53 / /mnt/no-type rw -\n";
    // The mount points come out in the order of their lines, so /run stays ahead of /home.
    EXPECT_THAT(ParseMountInfo(text), ElementsAre("/", "/run", "/home", "/media/usb stick", "/mnt/data",
                                                  "/mnt/remote", "/mnt/back\\slash"));
}

TEST(Drives, SystemDrivesAreReadableDirectoriesWithRootFirst)
{
    const std::vector<std::string> drives = GetDrives();
    // front() below needs at least one element, so an empty list has to end the test here.
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
    for (const std::string& drive : drives) {
        EXPECT_TRUE(fs::is_directory(drive)) << drive;
        EXPECT_NE(drive, "/proc");
        EXPECT_NE(drive, "/sys");
    }
    // Unlike the parsed list above, which keeps the order of its lines, the drives follow
    // CompareFileNames.
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end(), [](const std::string& a, const std::string& b) {
        return CompareFileNames(a, b) < 0;
    }));
}

TEST(Drives, DriveOfDirectoryIsTheLongestMountPointHoldingIt)
{
    // A mount point holds a directory only when it matches whole path components: "/homework"
    // starts with "/home", yet the next character is "w" and not "/", so it belongs to "/". For
    // "/home/user/data/x" three entries match, and the longest, "/home/user/data", wins.
    const std::vector<std::string> drives{"/", "/home", "/home/user/data", "/mnt/usb"};
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},
        {"/etc", "/"},
        {"/home", "/home"},
        {"/home/user", "/home"},
        {"/home/user/data/x", "/home/user/data"},
        {"/homework", "/"},
        {"/mnt/usb", "/mnt/usb"},
        {"/mnt/usb2", "/"},
    };
    for (const auto& [directory, drive] : cases)
        EXPECT_EQ(DriveOfDirectory(directory, drives), drive) << directory;
}

TEST(Paths, NormalizeDirectory)
{
    // In "/a//b/./c/.." the double slash and the "." vanish and ".." takes "c" away, which leaves
    // "/a/b". A ".." at the root stays at the root. The byte \xff passes through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},   {"/a/b/", "/a/b"}, {"/a//b/./c/..", "/a/b"},
        {"/..", "/"}, {"/a/../..", "/"}, {"/x\xff/", "/x\xff"},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(NormalizeDirectory(path), normal) << path;
    const std::string current = CurrentDirectory();
    // An empty path stands for the current directory, and a relative one is resolved against it.
    EXPECT_EQ(NormalizeDirectory(""), current);
    EXPECT_EQ(NormalizeDirectory("sub/"), (fs::path(current) / "sub").native());
}

// A temporary directory with real entries of every kind the listing tells apart.
class DirectoryListingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zqv-fs-XXXXXX";
        // A fatal failure in SetUp keeps the test body from running without its directory.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        FRoot = pattern;
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the links a test
    // creates need no special care.
    void TearDown() override { fs::remove_all(FRoot); }

    // Creates a one-byte file and then sets its exact mode, whatever the umask. The order matters:
    // the stream is closed at the end of its statement, and a read-only mode set earlier could
    // prevent the writing. The default mode has no execute bit, so such a file can count as a
    // program only by its extension.
    void File(const std::string& name, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
    {
        std::ofstream(FRoot / name) << "x";
        fs::permissions(FRoot / name, perms);
    }

    fs::path FRoot;
};

// Keeps the order of the entries, so that ElementsAre checks the sorting along with the names.
std::vector<std::string> Names(const std::vector<TFileEntry>& entries)
{
    std::vector<std::string> names;
    for (const TFileEntry& entry : entries)
        names.push_back(entry.Name);
    return names;
}

TEST_F(DirectoryListingTest, SeparatesDirectoriesFromFilesAndKeepsNamesExactly)
{
    const std::string badName = "bad\xff\xfe.txt";
    File("b.txt");
    File("A.TXT");
    File(".hidden");
    File("run.sh", fs::perms::owner_all);
    File("SETUP.EXE");
    File(badName);
    fs::create_directory(FRoot / "sub");
    fs::create_directory(FRoot / "Zdir");
    fs::create_directory(FRoot / ".git");
    // A link is listed by what it leads to: this one among the directories, "link-to-file" among
    // the files. "dangling" leads nowhere and "pipe" is neither kind, so both listings leave them
    // out.
    fs::create_directory_symlink(FRoot / "sub", FRoot / "link-to-sub");
    fs::create_symlink(FRoot / "b.txt", FRoot / "link-to-file");
    fs::create_symlink(FRoot / "missing", FRoot / "dangling");
    ASSERT_EQ(mkfifo((FRoot / "pipe").c_str(), 0600), 0);

    const std::vector<TFileEntry> directories = ReadDirectory(FRoot.native(), TEntryKind::Directories);
    const std::vector<TFileEntry> files = ReadDirectory(FRoot.native(), TEntryKind::Files);

    EXPECT_THAT(Names(directories), ElementsAre(".git", "link-to-sub", "sub", "Zdir"));
    EXPECT_THAT(Names(files),
                ElementsAre(".hidden", "A.TXT", "b.txt", badName, "link-to-file", "run.sh", "SETUP.EXE"));
    for (const TFileEntry& entry : files) {
        EXPECT_EQ(entry.Hidden, entry.Name == ".hidden") << entry.Name;
        // "run.sh" qualifies by its execute bit, "SETUP.EXE" by its extension alone, since its
        // mode is the default one.
        EXPECT_EQ(entry.Program, entry.Name == "run.sh" || entry.Name == "SETUP.EXE") << entry.Name;
    }
    // Directories usually carry execute bits too, where they mean permission to search, so the bit
    // must not turn a directory into a program.
    for (const TFileEntry& entry : directories) {
        EXPECT_EQ(entry.Hidden, entry.Name == ".git") << entry.Name;
        EXPECT_FALSE(entry.Program) << entry.Name;
    }
    // The name with bytes that do not decode reaches its file.
    EXPECT_TRUE(fs::is_regular_file(FRoot / files[3].Name));
}

TEST_F(DirectoryListingTest, ProgramByExecuteBitOrExtension)
{
    // The second value says whether the file gets an execute bit, not whether it is a program.
    // "tool" qualifies by that bit, and the next four by extension in any letter case. "exe" has
    // no dot and so no extension, and the last extension of "f.exe.txt" is ".txt".
    const std::pair<const char*, bool> cases[] = {
        {"tool", true},   {"a.exe", false}, {"B.COM", false}, {"c.Bat", false},
        {"d.pif", false}, {"e.txt", false}, {"exe", false},   {"f.exe.txt", false},
    };
    for (const auto& [name, executable] : cases)
        File(name, executable ? fs::perms::owner_all : fs::perms::owner_read);
    std::vector<std::string> programs;
    for (const TFileEntry& entry : ReadDirectory(FRoot.native(), TEntryKind::Files))
        if (entry.Program)
            programs.push_back(entry.Name);
    EXPECT_THAT(programs, ElementsAre("a.exe", "B.COM", "c.Bat", "d.pif", "tool"));
}

TEST_F(DirectoryListingTest, UnreadableDirectoryRaisesWithItsPath)
{
    File("plain");
    // The first path was never created and the second is a regular file; both have to raise,
    // whichever kind of entry is asked for.
    const std::string cases[] = {(FRoot / "removed").native(), (FRoot / "plain").native()};
    for (const std::string& directory : cases)
        for (TEntryKind kind : {TEntryKind::Directories, TEntryKind::Files}) {
            try {
                ReadDirectory(directory, kind);
                // Reached only when nothing was thrown. ADD_FAILURE records that and lets the
                // remaining combinations run.
                ADD_FAILURE() << "no error for " << directory;
            } catch (const EDirectoryError& e) {
                // The system's reason follows the colon and is left open; the fixed wording and
                // the path are what is checked.
                EXPECT_THAT(e.Message(), HasSubstr("Cannot read directory " + directory + ": "));
            }
        }
}

} // namespace
