// Tests engine/FileConversion.h and engine/BackupRestore.h on real file systems.
// Conversions under real conditions: a file of another user, an access control list and extended
// attributes, a FAT file system mounted through FUSE (restoring a backup there too), and tmpfs. Conditions
// the machine cannot offer are skipped with the reason.

#include "engine/FileConversion.h"

#include "engine/BackupRestore.h"
#include "engine/CharSetMapping.h"
#include "platform/runtime/FaultInjection.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"
#include "tests/support/ProcessFixture.h"

#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <cerrno>
#include <grp.h>
#include <memory>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using CaseTables::operator<<;

const std::string Original = "\xCF\xF0\xE8\xE2\xE5\xF2\r\nline two";
const std::string Converted = AnsiToOemStr(Original, Russian()) + "\r\n";
const std::string Earlier = "earlier backup";

// Runs a program found on PATH with its output discarded; its exit status, or -1 when it did not run.
int RunProgram(const std::vector<std::string>& arguments)
{
    pid_t child = 0;
    try {
        child = StartProcess(arguments);
    } catch (const std::runtime_error&) {
        return -1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool SameDevice(const std::string& a, const std::string& b)
{
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

struct stat StatusOf(const std::string& path)
{
    struct stat status = {};
    stat(path.c_str(), &status);
    return status;
}

// Converts in a child process that runs as `uid`:`gid`; answers the message of the failure, or "" after
// success.
std::string ConvertAsUser(const std::string& file, uid_t uid, gid_t gid)
{
    int message[2];
    if (pipe(message) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(message[0]);
        std::string said;
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) {
            said = "cannot change user";
        } else {
            try {
                ConvertFileInPlace(file, true, Russian());
            } catch (const Exception& e) {
                said = e.Message();
            }
        }
        if (write(message[1], said.data(), said.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(message[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(message[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(message[0]);
    waitpid(child, nullptr, 0);
    return said;
}

constexpr uid_t Nobody = 65534;
constexpr gid_t Nogroup = 65534;

struct TOwnerCase
{
    const char* Name;
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
    bool Converts;
};

using ConversionOwnerTest = testing::TestWithParam<TOwnerCase>;

// Run as an unprivileged user (nobody), who may write the directory and the file: a file of another
// owner cannot keep its owner, so it is left as it was; the user's own file converts and keeps its owner
// and mode, set-user-ID and set-group-ID bits included (which a write by such a user clears).
TEST_P(ConversionOwnerTest, KeepsTheOwnerOrChangesNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "running the conversion as another user needs root";
    const TOwnerCase& c = GetParam();
    TTempDir dir;
    ASSERT_EQ(chmod(dir.Dir().c_str(), 0777), 0);
    const std::string file = dir.Path("owned.txt");
    const std::string backup = dir.Path("owned.~tx");
    WriteFileBytes(file, Original);
    ASSERT_EQ(chown(file.c_str(), c.Owner, c.Group), 0);
    ASSERT_EQ(chmod(file.c_str(), c.Mode), 0);
    WriteFileBytes(backup, Earlier);
    ASSERT_EQ(chown(backup.c_str(), Nobody, Nogroup), 0);

    const std::string said = ConvertAsUser(file, Nobody, Nogroup);
    const struct stat status = StatusOf(file);
    EXPECT_EQ(status.st_uid, c.Owner);
    EXPECT_EQ(status.st_gid, c.Group);
    EXPECT_EQ(status.st_mode & 07777, c.Mode);
    if (c.Converts) {
        EXPECT_EQ(said, "");
        EXPECT_EQ(ReadFileBytes(file), Converted);
        EXPECT_EQ(ReadFileBytes(backup), Original);
    } else {
        EXPECT_EQ(said, "Cannot give file " + dir.Path("owned.TMP") + " the owner and group of " + file +
                            ": Operation not permitted");
        EXPECT_EQ(ReadFileBytes(file), Original);
        EXPECT_EQ(ReadFileBytes(backup), Earlier);
    }
    EXPECT_FALSE(ReadFileBytes(dir.Path("owned.TMP")));
}

INSTANTIATE_TEST_SUITE_P(Owners, ConversionOwnerTest,
                         testing::Values(TOwnerCase{"AnotherUsersFile", 1234, Nogroup, 0664, false},
                                         TOwnerCase{"AnotherGroupsFile", Nobody, 2345, 0664, false},
                                         TOwnerCase{"TheUsersOwnFile", Nobody, Nogroup, 0664, true},
                                         TOwnerCase{"TheUsersOwnSetIdFile", Nobody, Nogroup, 06775, true}),
                         CaseTables::CaseName());

std::string AclText(const std::string& file)
{
    const acl_t acl = acl_get_file(file.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr)
        return "";
    char* text = acl_to_any_text(acl, nullptr, ',', 0);
    const std::string result = text != nullptr ? text : "";
    acl_free(text);
    acl_free(acl);
    return result;
}

bool SetAcl(const std::string& path, acl_type_t type, const char* text)
{
    const acl_t acl = acl_from_text(text);
    const bool set = acl != nullptr && acl_set_file(path.c_str(), type, acl) == 0;
    acl_free(acl);
    return set;
}

std::string Attribute(const std::string& file, const char* name)
{
    char value[256];
    const ssize_t size = getxattr(file.c_str(), name, value, sizeof value);
    return size < 0 ? "" : std::string(value, static_cast<std::size_t>(size));
}

// With an ACL the group bits hold the mask: a converted file that lost the ACL would give the owning
// group write access and take the named user's away.
TEST(ConversionAttributesTest, KeepsTheAccessControlListAndExtendedAttributes)
{
    TTempDir dir;
    const std::string file = dir.Path("shared.txt");
    WriteFileBytes(file, Original);
    const char* acl = "user::rw-,user:1234:rw-,group::r--,mask::rw-,other::---";
    if (!SetAcl(file, ACL_TYPE_ACCESS, acl))
        GTEST_SKIP() << "the file system of " << dir.Dir() << " has no access control lists";
    if (setxattr(file.c_str(), "user.origin", "dos", 3, 0) != 0)
        GTEST_SKIP() << "the file system of " << dir.Dir() << " has no user extended attributes";
    const std::string aclBefore = AclText(file);
    const mode_t modeBefore = StatusOf(file).st_mode & 07777;

    ConvertFileInPlace(file, true, Russian());
    EXPECT_EQ(ReadFileBytes(file), Converted);
    EXPECT_EQ(AclText(file), aclBefore);
    EXPECT_EQ(StatusOf(file).st_mode & 07777, modeBefore);
    EXPECT_EQ(Attribute(file, "user.origin"), "dos");
}

// A default ACL that the directory gained after the file was made would reach the temporary file; the
// converted file must look as the original did, without it.
TEST(ConversionAttributesTest, TakesNoAccessControlListTheOriginalHadNot)
{
    TTempDir dir;
    const std::string file = dir.Path("plain.txt");
    WriteFileBytes(file, Original);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    if (!SetAcl(dir.Dir(), ACL_TYPE_DEFAULT, "user::rwx,user:1234:rwx,group::r-x,mask::rwx,other::---"))
        GTEST_SKIP() << "the file system of " << dir.Dir() << " has no access control lists";
    ConvertFileInPlace(file, true, Russian());
    EXPECT_EQ(acl_extended_file(file.c_str()), 0);
    EXPECT_EQ(StatusOf(file).st_mode & 07777, 0640u);
}

// Converts FILE with an earlier backup beside it, twice: the second conversion replaces the first one's
// backup as any conversion does.
void ExpectConversionsWork(const std::string& directory, const std::string& name,
                           const std::string& backupName)
{
    const std::string file = directory + "/" + name;
    const std::string backup = directory + "/" + backupName;
    WriteFileBytes(file, Original);
    WriteFileBytes(backup, Earlier);
    ASSERT_NO_THROW(ConvertFileInPlace(file, true, Russian()));
    EXPECT_EQ(ReadFileBytes(file), Converted);
    EXPECT_EQ(ReadFileBytes(backup), Original);
    ASSERT_NO_THROW(ConvertFileInPlace(file, false, Russian()));
    EXPECT_EQ(ReadFileBytes(file), Original + "\r\n");
    EXPECT_EQ(ReadFileBytes(backup), Converted);
    EXPECT_FALSE(ReadFileBytes(directory + "/" + ChangeFileExt(name, ".TMP")));
}

// Converts FILE and restores its backup, looking under its name at every file operation: it always holds
// the whole old or the whole new content. Without hard links the backup is a copy that keeps the
// original's modification time (an even second, as FAT keeps it).
void ExpectTheNameAlwaysHoldsAWholeFile(const std::string& file, const std::string& backup)
{
    WriteFileBytes(file, Original);
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    int operations = 0;
    int whole = 0;
    const TFaultHook hook([&](TFileOperation, const AnsiString&) {
        const auto now = ReadFileBytes(file);
        ++operations;
        whole += now == Original || now == Converted;
        return 0;
    });
    ASSERT_NO_THROW(ConvertFileInPlace(file, true, Russian()));
    EXPECT_EQ(StatusOf(backup).st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(ReadFileBytes(file), Converted);
    EXPECT_EQ(ReadFileBytes(backup), Original);
    ASSERT_NO_THROW(RestoreBackup(file, &Russian()));
    EXPECT_EQ(ReadFileBytes(file), Original);
    EXPECT_EQ(ReadFileBytes(backup), Converted);
    EXPECT_GT(operations, 0);
    EXPECT_EQ(whole, operations);
}

// The first line that a program prints, or "" when it fails.
std::string OutputOf(std::vector<std::string> arguments, const std::string& outputFile)
{
    std::vector<std::string> redirected = {"sh", "-c", "exec \"$@\" > \"$0\"", outputFile};
    redirected.insert(redirected.end(), arguments.begin(), arguments.end());
    if (RunProgram(redirected) != 0)
        return "";
    const std::string output = ReadFileBytes(outputFile).value_or("");
    return output.substr(0, output.find('\n'));
}

struct TFuseCase
{
    const char* Name;
    const char* MakeFileSystem;
    const char* Mount;
    bool OnLoopDevice; // the FUSE driver wants a block device
};

using ConversionFuseTest = testing::TestWithParam<TFuseCase>;

// FAT and exFAT, where many DOS files live (USB sticks, memory cards), mounted through FUSE: no owners,
// no modes or fixed ones, no hard links and no no-replace rename, but a plain rename that replaces a file.
TEST_P(ConversionFuseTest, ConvertsAndNeverReplacesAFile)
{
    const TFuseCase& c = GetParam();
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "mounting through FUSE needs root and /dev/fuse";
    TTempDir dir;
    const std::string image = dir.Path("disk.img");
    const std::string mountPoint = dir.Path("mnt");
    WriteFileBytes(image, std::string());
    ASSERT_EQ(truncate(image.c_str(), 8 * 1024 * 1024), 0);
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
    if (RunProgram({c.MakeFileSystem, image}) != 0)
        GTEST_SKIP() << c.MakeFileSystem << " is not installed";
    std::string device = image;
    std::shared_ptr<void> attached;
    if (c.OnLoopDevice) {
        device = OutputOf({"losetup", "--find", "--show", image}, dir.Path("losetup.out"));
        if (device.empty())
            GTEST_SKIP() << "no loop device can be set up here";
        attached.reset(static_cast<void*>(nullptr), [=](void*) {
            RunProgram({"losetup", "--detach", device});
        });
    }
    const std::vector<std::string> mountCommand =
        c.OnLoopDevice ? std::vector<std::string>{c.Mount, device, mountPoint}
                       : std::vector<std::string>{c.Mount, "-o", "rw+", device, mountPoint};
    if (RunProgram(mountCommand) != 0 || SameDevice(mountPoint, dir.Dir()))
        GTEST_SKIP() << c.Mount << " cannot mount here";
    const std::shared_ptr<void> mounted(nullptr, [&](void*) { RunProgram({"umount", mountPoint}); });
    ExpectConversionsWork(mountPoint, "DOC.TXT", "DOC.~TX");
    ExpectTheNameAlwaysHoldsAWholeFile(mountPoint + "/WHOLE.TXT", mountPoint + "/WHOLE.~TX");

    WriteFileBytes(mountPoint + "/A.TXT", "A");
    WriteFileBytes(mountPoint + "/B.TXT", "B");
    const TDirectory folder(mountPoint);
    EXPECT_FALSE(folder.Rename("A.TXT", "B.TXT"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFileBytes(mountPoint + "/B.TXT"), "B");
    EXPECT_TRUE(folder.Rename("A.TXT", "C.TXT"));
    EXPECT_EQ(ReadFileBytes(mountPoint + "/C.TXT"), "A");
    EXPECT_FALSE(ReadFileBytes(mountPoint + "/A.TXT"));
    EXPECT_TRUE(folder.Replace("C.TXT", "B.TXT"));
    EXPECT_EQ(ReadFileBytes(mountPoint + "/B.TXT"), "A");
    EXPECT_FALSE(ReadFileBytes(mountPoint + "/C.TXT"));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ConversionFuseTest,
                         testing::Values(TFuseCase{"Fat", "mkfs.vfat", "fusefat", false},
                                         TFuseCase{"ExFat", "mkfs.exfat", "mount.exfat-fuse", true}),
                         CaseTables::CaseName());

TEST(ConversionFileSystemTest, Tmpfs)
{
    TTempDir dir;
    if (mount("tmpfs", dir.Dir().c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << SysErrorMessage(errno);
    const std::shared_ptr<void> mounted(nullptr, [&](void*) { umount(dir.Dir().c_str()); });
    ExpectConversionsWork(dir.Dir(), "doc.txt", "doc.~tx");
    ASSERT_EQ(chmod(dir.Path("doc.txt").c_str(), 0604), 0);
    ConvertFileInPlace(dir.Path("doc.txt"), true, Russian());
    EXPECT_EQ(StatusOf(dir.Path("doc.txt")).st_mode & 07777, 0604u);
}

} // namespace
