#pragma once
// Trees that people really convert, each with what must stand under every name afterwards: symbolic links
// (beside the file, to another folder, to another file system, dangling, to the backup name, to a private
// file from a shared folder), a hard-linked file, a file given with its old backup, files that cannot be
// renamed over (immutable, append-only, bind-mounted) beside an old backup that must survive, a restore
// from another user's backup, and a write that lands while the converted copy is flushed. The converter,
// the engine's batch and the window run the same rows.

#include "engine/CharSetMapping.h"
#include "platform/runtime/FaultInjection.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TreeCases {

using CaseTables::operator<<;

// ANSI text of the pair 1251/866 ("Привет мир").
const std::string Original = "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\r\n";
const std::string Earlier = "the earlier backup\r\n";
const std::string Secret = "\xD1\xE5\xEA\xF0\xE5\xF2\r\n";
const std::string Planted = "planted by another user\r\n";
const std::string LateLine = "a line written meanwhile\r\n";

// What stands under a name, in words: the link's target for a symbolic link, else the content's name.
inline std::string Label(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return "nothing";
    if (S_ISLNK(status.st_mode)) {
        char target[4096];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        return "link to " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    const std::optional<std::string> content = ReadFileBytes(path);
    const std::map<std::string, std::string> known = {
        {Original, "original"},
        {AnsiToOemStr(Original, Russian()), "converted"},
        {Earlier, "earlier"},
        {Secret, "secret"},
        {AnsiToOemStr(Secret, Russian()), "converted secret"},
        {Planted, "planted"},
        {Original + LateLine, "original and the late line"},
    };
    if (!content)
        return "not a regular file";
    const auto found = known.find(*content);
    return found != known.end() ? found->second : "other: " + *content;
}

// Undoes what an arrangement did that the removal of the directory cannot (a mount, a flag, a hook).
using TCleanup = std::shared_ptr<void>;

inline TCleanup Cleanup(std::function<void()> undo)
{
    return TCleanup(nullptr, [undo](void*) { undo(); });
}

// Runs a program with its output discarded; true when it ran and succeeded.
inline bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct TArranged
{
    TCleanup Undo;
    std::string SkipReason; // not empty: the machine cannot make this tree
};

struct TTreeCase
{
    const char* Name;
    // Makes the tree in `dir` (a path ending in "/").
    std::function<TArranged(const std::string& dir)> Arrange;
    // The names handed over, relative to the tree; --follow and --restore.
    std::vector<std::string> Files;
    bool Follow;
    bool Restore;
    // The one failure reported, "@" standing for the tree's path with its "/"; "" for none.
    std::string Message;
    // What stands under each name afterwards (Label).
    std::map<std::string, std::string> After;
    // The window lists only the regular files of one folder and neither follows nor restores.
    bool InWindow;
};

inline std::string Expand(const std::string& text, const std::string& dir)
{
    std::string expanded;
    for (const char c : text)
        expanded += c == '@' ? dir : std::string(1, c);
    return expanded;
}

// The case's tree in a fresh directory, removed at the end (after what the arrangement did is undone).
struct TTree
{
    explicit TTree(const TTreeCase& c) : Root(Dir.Dir() + "/"), Arranged(c.Arrange(Root)) {}

    TTempDir Dir;
    std::string Root; // the directory's path with its "/"
    TArranged Arranged;
};

// The messages that a run over the tree at `root` reports: the case's one, or none.
inline std::vector<std::string> ExpectedMessages(const TTreeCase& c, const std::string& root)
{
    return c.Message.empty() ? std::vector<std::string>() : std::vector<std::string>{Expand(c.Message, root)};
}

inline void ExpectEveryName(const TTreeCase& c, const std::string& root)
{
    for (const auto& [name, label] : c.After)
        EXPECT_EQ(Label(root + name), Expand(label, root)) << name;
}

inline TArranged Files(const std::string& dir, const std::map<std::string, std::string>& files)
{
    for (const auto& [name, content] : files)
        WriteFileBytes(dir + name, content);
    return {};
}

inline TArranged WithFlag(const std::string& dir, const char* flag)
{
    Files(dir, {{"a.txt", Original}, {"a.~tx", Earlier}});
    if (!Run(std::string("chattr +") + flag + " " + dir + "a.txt"))
        return {nullptr, std::string("chattr +") + flag + " is not possible here"};
    const std::string file = dir + "a.txt";
    return {Cleanup([=] { Run(std::string("chattr -") + flag + " " + file); }), ""};
}

// A write to the file while its converted copy is committed to disk, through the file layer's seam.
inline TArranged LateWrite(const std::string& dir)
{
    Files(dir, {{"a.txt", Original}, {"a.~tx", Earlier}});
    const std::string file = dir + "a.txt";
    const auto lateWrite = [file](TFileOperation operation, const AnsiString& name) {
        if (operation == TFileOperation::Flush && name == file.substr(0, file.size() - 4) + ".TMP") {
            const int handle = open(file.c_str(), O_WRONLY | O_APPEND);
            if (handle >= 0) {
                const ssize_t written = write(handle, LateLine.data(), LateLine.size());
                close(handle);
                static_cast<void>(written);
            }
        }
        return 0;
    };
    return {std::make_shared<TFaultHook>(lateWrite), ""};
}

// A folder open to another user ("nobody") and a private file of this one elsewhere: the other user's link
// in the open folder leads to the private file.
inline TArranged PrivateFileThroughAnOpenFolder(const std::string& dir)
{
    if (geteuid() != 0)
        return {nullptr, "files of another user need root"};
    mkdir((dir + "private").c_str(), 0700);
    WriteFileBytes(dir + "private/secret.txt", Secret);
    chmod((dir + "private/secret.txt").c_str(), 0600);
    mkdir((dir + "pub").c_str(), 0777);
    chown((dir + "pub").c_str(), 65534, 65534);
    symlink((dir + "private/secret.txt").c_str(), (dir + "pub/notes.txt").c_str());
    lchown((dir + "pub/notes.txt").c_str(), 65534, 65534);
    return {};
}

inline const std::vector<TTreeCase>& Cases()
{
    static const std::vector<TTreeCase> cases = {
        {"LinkBesideItsTarget",
         [](const std::string& d) {
             Files(d, {{"a.txt", Original}});
             symlink("a.txt", (d + "link.txt").c_str());
             return TArranged{};
         },
         {"link.txt"},
         false,
         false,
         "@link.txt is a symbolic link to a.txt; not converted",
         {{"a.txt", "original"},
          {"link.txt", "link to a.txt"},
          {"a.~tx", "nothing"},
          {"link.~tx", "nothing"}},
         true},
        {"LinkFollowedToItsTargetBesideIt",
         [](const std::string& d) {
             Files(d, {{"a.txt", Original}, {"a.~tx", Earlier}});
             symlink("a.txt", (d + "link.txt").c_str());
             return TArranged{};
         },
         {"link.txt"},
         true,
         false,
         "",
         {{"a.txt", "converted"},
          {"a.~tx", "original"},
          {"link.txt", "link to a.txt"},
          {"link.~tx", "nothing"}},
         false},
        {"LinkFollowedIntoAnotherFolder",
         [](const std::string& d) {
             mkdir((d + "other").c_str(), 0755);
             Files(d, {{"other/b.txt", Original}});
             symlink("other/b.txt", (d + "link.txt").c_str());
             return TArranged{};
         },
         {"link.txt"},
         true,
         false,
         "",
         {{"other/b.txt", "converted"},
          {"other/b.~tx", "original"},
          {"link.txt", "link to other/b.txt"},
          {"link.~tx", "nothing"},
          {"link.TMP", "nothing"}},
         false},
        {"LinkFollowedOntoAnotherFileSystem",
         [](const std::string& d) {
             mkdir((d + "mnt").c_str(), 0755);
             if (mount("tmpfs", (d + "mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
                 return TArranged{nullptr, "tmpfs cannot be mounted here"};
             const std::string mountPoint = d + "mnt";
             Files(d, {{"mnt/b.txt", Original}});
             symlink("mnt/b.txt", (d + "link.txt").c_str());
             return TArranged{Cleanup([=] { umount2(mountPoint.c_str(), MNT_DETACH); }), ""};
         },
         {"link.txt"},
         true,
         false,
         "",
         {{"mnt/b.txt", "converted"}, {"mnt/b.~tx", "original"}, {"link.txt", "link to mnt/b.txt"}},
         false},
        {"DanglingLinkFollowed",
         [](const std::string& d) {
             symlink("gone.txt", (d + "link.txt").c_str());
             return TArranged{};
         },
         {"link.txt"},
         true,
         false,
         "@link.txt is a symbolic link to gone.txt, which does not exist; not converted",
         {{"link.txt", "link to gone.txt"}, {"gone.txt", "nothing"}, {"link.~tx", "nothing"}},
         false},
        // Replacing "the earlier backup" of such a link would delete the file itself.
        {"LinkToItsOwnBackupName",
         [](const std::string& d) {
             Files(d, {{"notes.~tx", Original}});
             symlink("notes.~tx", (d + "notes.txt").c_str());
             return TArranged{};
         },
         {"notes.txt"},
         false,
         false,
         "@notes.txt is a symbolic link to notes.~tx; not converted",
         {{"notes.txt", "link to notes.~tx"}, {"notes.~tx", "original"}, {"notes.~~t", "nothing"}},
         true},
        // No converted copy of the private file appears in the open folder.
        {"PrivateFileLinkedFromAnOpenFolder",
         PrivateFileThroughAnOpenFolder,
         {"pub/notes.txt"},
         false,
         false,
         "@pub/notes.txt is a symbolic link to @private/secret.txt; not converted",
         {{"private/secret.txt", "secret"},
          {"private/secret.~tx", "nothing"},
          {"pub/notes.~tx", "nothing"},
          {"pub/notes.TMP", "nothing"}},
         false},
        {"PrivateFileFollowedStaysInItsFolder",
         PrivateFileThroughAnOpenFolder,
         {"pub/notes.txt"},
         true,
         false,
         "",
         {{"private/secret.txt", "converted secret"},
          {"private/secret.~tx", "secret"},
          {"pub/notes.txt", "link to @private/secret.txt"},
          {"pub/notes.~tx", "nothing"},
          {"pub/notes.TMP", "nothing"}},
         false},
        // The second name still holds the original after the first is converted: it is the batch's backup.
        {"HardLinkedFileGivenUnderBothNames",
         [](const std::string& d) {
             Files(d, {{"a.txt", Original}});
             link((d + "a.txt").c_str(), (d + "b.txt").c_str());
             return TArranged{};
         },
         {"a.txt", "b.txt"},
         false,
         false,
         "Cannot convert file @b.txt: it is the same file as @a.~tx, the backup of @a.txt made in this batch",
         {{"a.txt", "converted"}, {"a.~tx", "original"}, {"b.txt", "original"}, {"b.~tx", "nothing"}},
         true},
        {"FileGivenWithItsOldBackup",
         [](const std::string& d) {
             return Files(d, {{"a.txt", Original}, {"a.~tx", Earlier}});
         },
         {"a.txt", "a.~tx"},
         false,
         false,
         "Cannot convert file @a.~tx: it is the backup of @a.txt made in this batch",
         {{"a.txt", "converted"}, {"a.~tx", "original"}, {"a.~~t", "nothing"}},
         true},
        {"ImmutableFileBesideAnOldBackup",
         [](const std::string& d) { return WithFlag(d, "i"); },
         {"a.txt"},
         false,
         false,
         "Cannot convert file @a.txt: it is immutable and cannot be replaced (chattr -i lifts that)",
         {{"a.txt", "original"}, {"a.~tx", "earlier"}, {"a.TMP", "nothing"}},
         true},
        {"AppendOnlyFileBesideAnOldBackup",
         [](const std::string& d) { return WithFlag(d, "a"); },
         {"a.txt"},
         false,
         false,
         "Cannot convert file @a.txt: it is append-only and cannot be replaced (chattr -a lifts that)",
         {{"a.txt", "original"}, {"a.~tx", "earlier"}, {"a.TMP", "nothing"}},
         true},
        {"BindMountedFileBesideAnOldBackup",
         [](const std::string& d) {
             Files(d, {{"a.txt", Original}, {"a.~tx", Earlier}, {"elsewhere.dat", Original}});
             if (mount((d + "elsewhere.dat").c_str(), (d + "a.txt").c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return TArranged{nullptr, "a file cannot be bind-mounted here"};
             const std::string file = d + "a.txt";
             return TArranged{Cleanup([=] { umount2(file.c_str(), MNT_DETACH); }), ""};
         },
         {"a.txt"},
         false,
         false,
         "Cannot convert file @a.txt: it is mounted on its own (a bind mount) and cannot be replaced",
         {{"a.txt", "original"}, {"a.~tx", "earlier"}, {"elsewhere.dat", "original"}, {"a.TMP", "nothing"}},
         true},
        // In a shared sticky folder another user's file under the backup name is not the file's backup.
        {"RestoreFromAnotherUsersBackup",
         [](const std::string& d) {
             if (geteuid() != 0)
                 return TArranged{nullptr, "files of another user need root"};
             Files(d, {{"r.txt", AnsiToOemStr(Original, Russian())}, {"r.~tx", Planted}});
             chown((d + "r.~tx").c_str(), 65534, 65534);
             chmod((d + "r.~tx").c_str(), 0666);
             return TArranged{};
         },
         {"r.txt"},
         false,
         true,
         "Cannot restore file @r.txt: its backup @r.~tx belongs to user 65534, not to the file's owner (user "
         "0)",
         {{"r.txt", "converted"}, {"r.~tx", "planted"}},
         false},
        {"RestoreWithoutTheFileFromAnotherUsersBackup",
         [](const std::string& d) {
             if (geteuid() != 0)
                 return TArranged{nullptr, "files of another user need root"};
             Files(d, {{"r.~tx", Planted}});
             chown((d + "r.~tx").c_str(), 65534, 65534);
             return TArranged{};
         },
         {"r.txt"},
         false,
         true,
         "Cannot restore file @r.txt: its backup @r.~tx belongs to user 65534, who owns neither the "
         "directory "
         "nor this process",
         {{"r.txt", "nothing"}, {"r.~tx", "planted"}},
         false},
        {"RestoreFromALinkedBackup",
         [](const std::string& d) {
             Files(d, {{"r.txt", Original}, {"elsewhere.txt", Earlier}});
             symlink("elsewhere.txt", (d + "r.~tx").c_str());
             return TArranged{};
         },
         {"r.txt"},
         false,
         true,
         "Cannot restore file @r.txt: its backup @r.~tx is a symbolic link to elsewhere.txt",
         {{"r.txt", "original"}, {"r.~tx", "link to elsewhere.txt"}, {"elsewhere.txt", "earlier"}},
         false},
        {"RestoreOfALink",
         [](const std::string& d) {
             Files(d, {{"a.txt", Original}, {"r.~tx", Earlier}});
             symlink("a.txt", (d + "r.txt").c_str());
             return TArranged{};
         },
         {"r.txt"},
         false,
         true,
         "Cannot restore file @r.txt: it is a symbolic link to a.txt",
         {{"r.txt", "link to a.txt"}, {"a.txt", "original"}, {"r.~tx", "earlier"}},
         false},
        {"WriteDuringTheFinalFlush",
         LateWrite,
         {"a.txt"},
         false,
         false,
         "@a.txt changed while it was converted",
         {{"a.txt", "original and the late line"}, {"a.~tx", "earlier"}, {"a.TMP", "nothing"}},
         true},
    };
    return cases;
}

} // namespace TreeCases
