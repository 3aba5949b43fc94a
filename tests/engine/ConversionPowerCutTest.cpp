// Tests engine/FileConversion.h and engine/BackupRestore.h against power cuts.
// Conversions, batches and restores cut by a power failure after each of their changes to the disk, on a
// file system that loses whatever was not flushed: the file's name holds the whole old or the whole new
// content with the file's attributes, the backup the earlier backup or the whole original, and after the
// restart the next conversion or restore either does its whole work or changes nothing. An operation that
// returns has everything on disk.

#include "engine/FileConversion.h"

#include "engine/BackupRestore.h"
#include "engine/CharSetMapping.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FileFixture.h"
#include "tests/support/PowerCutFileSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using CaseTables::operator<<;

using TFiles = std::map<std::string, TFileImage>;

// Russian lines up to about `size` bytes, the last without CR LF; `tag` tells files apart.
std::string Text(const std::string& tag, std::size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "\xCF\xF0\xE8\xE2\xE5\xF2 " + tag + " " + std::to_string(line) + " " +
                std::string(60, '\xE0') + "\r\n";
    return text + "\xEA\xEE\xED\xE5\xF6";
}

// The attributes of every file the tests start with, which a converted file keeps.
constexpr mode_t Mode = 0640;
constexpr uid_t Owner = 1234;
constexpr gid_t Group = 2345;

// Creates the files through the mount, with their attributes, in folders of their owner (a user's
// folder, converted by root), and makes them durable.
void Populate(TPowerCutFileSystem& fileSystem, const TFiles& files)
{
    ASSERT_EQ(chown(fileSystem.MountPoint().c_str(), Owner, Group), 0);
    for (const auto& [name, image] : files) {
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            const std::string folder = fileSystem.Path(name.substr(0, slash));
            if (mkdir(folder.c_str(), 0755) == 0) {
                ASSERT_EQ(chown(folder.c_str(), Owner, Group), 0);
            }
        }
        const std::string path = fileSystem.Path(name);
        WriteFileBytes(path, image.Content);
        ASSERT_EQ(chown(path.c_str(), image.Owner, image.Group), 0);
        ASSERT_EQ(chmod(path.c_str(), image.Mode), 0);
    }
    fileSystem.Sync();
}

// A file that the operations rewrite, with its backup.
struct TDocument
{
    // Long enough by default to take several writes.
    TDocument(const std::string& name, bool earlierBackup, std::size_t size = 300 * 1024)
        : Name(name), Backup(BackupFileName(name)), Original(Text(name, size)),
          Converted(AnsiToOemStr(Original, Russian()) + "\r\n")
    {
        if (earlierBackup)
            Earlier = "earlier backup of " + name + "\r\n";
    }

    // "original", "converted", "earlier backup", "missing" or "N other bytes" for what stands under
    // `name`, followed by its attributes where they are not the original's.
    std::string Describe(const TFiles& files, const std::string& name) const
    {
        const auto found = files.find(name);
        if (found == files.end())
            return "missing";
        const TFileImage& image = found->second;
        std::string description = image.Content == Original    ? "original"
                                  : image.Content == Converted ? "converted"
                                  : image.Content == Earlier
                                      ? "earlier backup"
                                      : std::to_string(image.Content.size()) + " other bytes";
        if (image.Mode != Mode || image.Owner != Owner || image.Group != Group) {
            std::ostringstream attributes;
            attributes << " with mode " << std::oct << image.Mode << std::dec << ", owner " << image.Owner
                       << ":" << image.Group;
            description += attributes.str();
        }
        return description;
    }

    // What the file's name and the backup's name hold.
    std::pair<std::string, std::string> State(const TFiles& files) const
    {
        return {Describe(files, Name), Describe(files, Backup)};
    }

    // What the backup's name holds before the conversion.
    std::string BackupBefore() const { return Earlier ? "earlier backup" : "missing"; }

    // What a conversion leaves.
    static std::pair<std::string, std::string> ConvertedState() { return {"converted", "original"}; }

    std::string Name;
    std::string Backup;
    std::string Original;
    std::string Converted;
    std::optional<std::string> Earlier;
};

// The files before the first conversion.
TFiles StartingFiles(const std::vector<TDocument>& documents)
{
    TFiles files;
    for (const TDocument& document : documents) {
        files[document.Name] = {document.Original, Mode, Owner, Group};
        if (document.Earlier)
            files[document.Backup] = {*document.Earlier, Mode, Owner, Group};
    }
    return files;
}

// True when some file holds `content` whole.
bool Holds(const TFiles& files, const std::string& content)
{
    return std::any_of(files.begin(), files.end(),
                       [&](const auto& file) { return file.second.Content == content; });
}

// A cut during a conversion: the file's name holds the whole original or the whole converted text with the
// file's attributes, the backup's name the earlier backup (nothing where there was none) or the whole
// original, never part of a file; until the original stands under the backup name beside the converted
// text, neither the original nor the earlier backup is gone from the folder.
void ExpectConversionCut(const TDocument& document, const TFiles& survived)
{
    const auto state = document.State(survived);
    EXPECT_THAT(state.first, testing::AnyOf("original", "converted")) << document.Name;
    EXPECT_THAT(state.second, testing::AnyOf(document.BackupBefore(), "original")) << document.Backup;
    if (state != TDocument::ConvertedState()) {
        EXPECT_TRUE(Holds(survived, document.Original)) << "the original of " << document.Name << " is lost";
        if (document.Earlier) {
            EXPECT_TRUE(Holds(survived, *document.Earlier))
                << "the earlier backup of " << document.Name << " is lost";
        }
    }
}

// What survived a cut once the next step has finished what the cut interrupted, which it does before
// anything else and keeps even where it then refuses: a copy of the file's present content (or a second
// name of it) under a fresh name of the backup goes; the original under one, beside the converted text,
// takes the backup name, and a second name of it under the temporary name goes.
TFiles Settled(const TFiles& files, const TDocument& document)
{
    TFiles settled = files;
    const auto file = files.find(document.Name);
    if (file == files.end())
        return settled;
    const std::string& present = file->second.Content;
    const std::string temporary = ChangeFileExt(document.Name, ".TMP");
    for (const auto& [name, image] : files) {
        if (name.rfind(document.Backup + ".", 0) != 0)
            continue;
        if (present == document.Converted && image.Content == document.Original) {
            settled[document.Backup] = image;
            if (files.count(temporary) != 0 && files.at(temporary).Content == document.Original)
                settled.erase(temporary);
        } else if (present.compare(0, image.Content.size(), image.Content) != 0) {
            continue;
        }
        settled.erase(name);
    }
    return settled;
}

// The user's next step on what survived a cut, powered on again: the conversion once more where the
// file's name holds the original, else the restore. It either does its whole work (the conversion leaves
// the converted text and the original as its backup, the restore swaps the two names) or raises and leaves
// every file as it was, but for what it finished of the interrupted work; the original is never lost.
void ExpectNextStepSafe(TPowerCutFileSystem& fileSystem, const TDocument& document)
{
    const TFiles before = fileSystem.Files();
    const TFiles settled = Settled(before, document);
    const auto [name, backup] = document.State(settled);
    const bool convert = name == "original";
    try {
        if (convert)
            ConvertFileInPlace(fileSystem.Path(document.Name), true, Russian());
        else
            RestoreBackup(fileSystem.Path(document.Name), &Russian());
    } catch (const Exception& e) {
        const TFiles now = fileSystem.Files();
        EXPECT_TRUE(now == before || now == settled)
            << "refused with \"" << e.Message() << "\" but changed files";
        return;
    }
    const TFiles after = fileSystem.Files();
    EXPECT_EQ(document.State(after), convert ? TDocument::ConvertedState() : std::make_pair(backup, name))
        << document.Name;
    EXPECT_TRUE(Holds(after, document.Original)) << "the original of " << document.Name << " is lost";
}

struct TFileSystemCase
{
    const char* Name;
    TFileSystemFeatures Features;
};

class TPowerCutTest : public testing::TestWithParam<TFileSystemCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir(FMountPoint.c_str(), 0755), 0);
        try {
            TPowerCutFileSystem probe(FMountPoint, GetParam().Features);
        } catch (const std::runtime_error& e) {
            GTEST_SKIP() << e.what();
        }
    }

    // Runs `operation` on a file system that starts with `start`, all durable, and loses its power after
    // the operation's first change to it, then on a fresh one that loses it after the second change, and
    // so on, until a run ends before its cut; that one loses its power right after the operation
    // returned. `check` sees what survived each cut and whether the operation returned (it did not raise);
    // after each cut that came before the end, `again` runs on what survived, powered on again.
    void CutAtEveryChange(const TFiles& start, const std::function<void(TPowerCutFileSystem&)>& operation,
                          const std::function<void(const TFiles& survived, bool returned)>& check,
                          const std::function<void(TPowerCutFileSystem&)>& again)
    {
        for (int change = 1;; ++change) {
            SCOPED_TRACE("power cut after change " + std::to_string(change));
            ASSERT_LT(change, 1000) << "the operation never ended before the cut";
            TPowerCutFileSystem fileSystem(FMountPoint, GetParam().Features);
            Populate(fileSystem, start);
            fileSystem.CutAfter(change);
            bool returned = true;
            try {
                operation(fileSystem);
            } catch (const Exception& e) {
                returned = false;
                if (!fileSystem.IsCut())
                    ADD_FAILURE() << "failed with the power on: " << e.Message();
            }
            const bool ended = !fileSystem.IsCut();
            if (ended)
                fileSystem.Cut();
            const TFiles survived = fileSystem.Files();
            check(survived, returned);
            if (ended)
                return;
            fileSystem.Restart();
            again(fileSystem);
        }
    }

    TTempDir FDir;
    const std::string FMountPoint = FDir.Path("mnt");
};

TEST_P(TPowerCutTest, ConversionLeavesTheWholeOldOrTheWholeNewContent)
{
    const TDocument document("doc.txt", true);
    CutAtEveryChange(
        StartingFiles({document}),
        [&](TPowerCutFileSystem& fs) { ConvertFileInPlace(fs.Path(document.Name), true, Russian()); },
        [&](const TFiles& survived, bool returned) {
            if (returned) {
                EXPECT_EQ(document.State(survived), TDocument::ConvertedState());
                EXPECT_EQ(survived.size(), 2u) << "a file left beside the file and its backup";
            } else {
                ExpectConversionCut(document, survived);
            }
        },
        [&](TPowerCutFileSystem& fs) { ExpectNextStepSafe(fs, document); });
}

TEST_P(TPowerCutTest, BatchLeavesEachFileWholeAndEndsWithAllOnDisk)
{
    const std::vector<TDocument> documents = {TDocument("one/a.txt", true, 4096),
                                              TDocument("one/b.txt", false, 4096),
                                              TDocument("two/c.txt", true, 4096)};
    // File by file, and staged to go to disk together.
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged" : "file by file");
        CutAtEveryChange(
            StartingFiles(documents),
            [&](TPowerCutFileSystem& fs) {
                TConversionBatch batch;
                for (const TDocument& document : documents) {
                    if (staged)
                        batch.Stage(batch.Hold(fs.Path(document.Name), Russian()), true, Russian());
                    else
                        batch.ConvertFile(fs.Path(document.Name), true, Russian());
                }
                const std::vector<TConversionFailure> failures = batch.Commit();
                if (!failures.empty())
                    std::rethrow_exception(failures.front().Error);
            },
            [&](const TFiles& survived, bool returned) {
                for (const TDocument& document : documents) {
                    if (returned)
                        EXPECT_EQ(document.State(survived), TDocument::ConvertedState()) << document.Name;
                    else
                        ExpectConversionCut(document, survived);
                }
                if (returned) {
                    EXPECT_EQ(survived.size(), 2 * documents.size())
                        << "a file left beside the files and backups";
                }
            },
            [&](TPowerCutFileSystem& fs) {
                for (const TDocument& document : documents)
                    ExpectNextStepSafe(fs, document);
            });
    }
}

// From a converted file and its backup, and from a backup alone, as a conversion on a file system that
// can neither link nor rename over a file leaves it when it is stopped between its two renames.
class TPowerCutRestoreTest : public TPowerCutTest
{
};

TEST_P(TPowerCutRestoreTest, LosesNeitherContent)
{
    const TDocument document("doc.txt", false);
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "file and backup" : "backup alone");
        TFiles start = {{document.Backup, {document.Original, Mode, Owner, Group}}};
        if (withFile)
            start[document.Name] = {document.Converted, Mode, Owner, Group};
        const std::pair<std::string, std::string> restored = {"original", withFile ? "converted" : "missing"};
        CutAtEveryChange(
            start, [&](TPowerCutFileSystem& fs) { RestoreBackup(fs.Path(document.Name), &Russian()); },
            [&](const TFiles& survived, bool returned) {
                if (returned) {
                    EXPECT_EQ(document.State(survived), restored);
                    EXPECT_EQ(survived.size(), start.size()) << "a file left beside the file and its backup";
                    return;
                }
                // Each name holds a whole content or nothing (the file's only where it started so), and
                // neither content is gone from the folder.
                const auto [name, backup] = document.State(survived);
                EXPECT_THAT(name, withFile ? testing::AnyOf("original", "converted")
                                           : testing::AnyOf("original", "missing"));
                EXPECT_THAT(backup, testing::AnyOf("original", "converted", "missing"));
                for (const auto& [started, image] : start)
                    EXPECT_TRUE(Holds(survived, image.Content)) << "the content of " << started << " is lost";
            },
            [&](TPowerCutFileSystem& fs) { ExpectNextStepSafe(fs, document); });
    }
}

// Ext4 and the like; a file system that knows no renameat2 flags; FAT's way, without hard links either; and
// each of them again with names and attributes on disk as soon as they change.
const TFileSystemCase FileSystems[] = {
    {"Full", {true, true, false}},
    {"WithoutRenameFlags", {true, false, false}},
    {"WithoutHardLinks", {false, false, false}},
    {"FullJournaled", {true, true, true}},
    {"WithoutRenameFlagsJournaled", {true, false, true}},
    {"WithoutHardLinksJournaled", {false, false, true}},
};

INSTANTIATE_TEST_SUITE_P(FileSystems, TPowerCutTest, testing::ValuesIn(FileSystems), CaseTables::CaseName());
// All but the last: without hard links and renameat2 flags, a rename that must not replace a file first
// holds the new name with an empty file of its own, which journaled names leave there after a cut.
INSTANTIATE_TEST_SUITE_P(FileSystems, TPowerCutRestoreTest,
                         testing::ValuesIn(std::begin(FileSystems), std::end(FileSystems) - 1),
                         CaseTables::CaseName());

// The file system itself, which the tests above rely on: each row changes a folder that holds doc.txt
// ("old", durable), and the power goes off; what survives is what a disk keeps.
void WriteNew(const std::string& path, const std::string& content)
{
    const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(handle, 0) << path;
    EXPECT_EQ(write(handle, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(handle);
}

// Flushes a file or directory with `flush` (fsync, fdatasync, syncfs).
void Flush(const std::string& path, int (*flush)(int) = fsync)
{
    const int handle = open(path.c_str(), O_RDONLY);
    ASSERT_GE(handle, 0) << path;
    EXPECT_EQ(flush(handle), 0) << path;
    close(handle);
}

// Writes "new" to doc.TMP, without flushing it, and renames that over doc.txt.
void RenameNewOver(const TPowerCutFileSystem& fileSystem)
{
    WriteNew(fileSystem.Path("doc.TMP"), "new");
    EXPECT_EQ(rename(fileSystem.Path("doc.TMP").c_str(), fileSystem.Path("doc.txt").c_str()), 0);
}

struct TDurabilityCase
{
    const char* Name;
    std::function<void(const TPowerCutFileSystem&)> Changes;
    std::map<std::string, std::string> Survives; // name: content
    TFileSystemFeatures Features = {};
};

using TPowerCutFileSystemTest = testing::TestWithParam<TDurabilityCase>;

TEST_P(TPowerCutFileSystemTest, KeepsWhatWasFlushedAndNothingElse)
{
    TTempDir dir;
    const std::string mountPoint = dir.Path("mnt");
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
    std::optional<TPowerCutFileSystem> fileSystem;
    try {
        fileSystem.emplace(mountPoint, GetParam().Features);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what();
    }
    WriteNew(fileSystem->Path("doc.txt"), "old");
    fileSystem->Sync();
    GetParam().Changes(*fileSystem);
    fileSystem->Cut();
    struct stat status;
    EXPECT_NE(stat(fileSystem->Path("doc.txt").c_str(), &status), 0);
    EXPECT_EQ(errno, EIO) << "the file system still answers after the cut";
    std::map<std::string, std::string> survived;
    for (const auto& [name, image] : fileSystem->Files())
        survived[name] = image.Content;
    EXPECT_EQ(survived, GetParam().Survives);
    fileSystem->Restart();
    EXPECT_EQ(ReadFileBytes(fileSystem->Path("doc.txt")),
              GetParam().Survives.count("doc.txt") != 0 ? std::optional(GetParam().Survives.at("doc.txt"))
                                                        : std::nullopt);
}

int SyncFileSystem(int handle)
{
    return syncfs(handle);
}

int SyncAll(int)
{
    sync();
    return 0;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TPowerCutFileSystemTest,
    testing::Values(
        TDurabilityCase{"NewFileNotFlushed",
                        [](const TPowerCutFileSystem& fs) { WriteNew(fs.Path("new.txt"), "new"); },
                        {{"doc.txt", "old"}}},
        TDurabilityCase{"NewFileFlushedButNotItsName",
                        [](const TPowerCutFileSystem& fs) {
                            WriteNew(fs.Path("new.txt"), "new");
                            Flush(fs.Path("new.txt"));
                        },
                        {{"doc.txt", "old"}}},
        TDurabilityCase{"NewNameFlushedButNotItsData",
                        [](const TPowerCutFileSystem& fs) {
                            WriteNew(fs.Path("new.txt"), "new");
                            Flush(fs.MountPoint());
                        },
                        {{"doc.txt", "old"}, {"new.txt", ""}}},
        TDurabilityCase{"NewFileAndNameFlushed",
                        [](const TPowerCutFileSystem& fs) {
                            WriteNew(fs.Path("new.txt"), "new");
                            Flush(fs.Path("new.txt"));
                            Flush(fs.MountPoint());
                        },
                        {{"doc.txt", "old"}, {"new.txt", "new"}}},
        TDurabilityCase{"OverwrittenNotFlushed",
                        [](const TPowerCutFileSystem& fs) { WriteNew(fs.Path("doc.txt"), "new"); },
                        {{"doc.txt", "old"}}},
        TDurabilityCase{"OverwrittenAndItsDataFlushed",
                        [](const TPowerCutFileSystem& fs) {
                            WriteNew(fs.Path("doc.txt"), "new");
                            Flush(fs.Path("doc.txt"), fdatasync);
                        },
                        {{"doc.txt", "new"}}},
        TDurabilityCase{"RenamedOverBeforeTheDataWasFlushed",
                        [](const TPowerCutFileSystem& fs) {
                            RenameNewOver(fs);
                            Flush(fs.MountPoint());
                        },
                        {{"doc.txt", ""}}},
        TDurabilityCase{"RenamedOverButNotFlushed",
                        [](const TPowerCutFileSystem& fs) {
                            WriteNew(fs.Path("doc.TMP"), "new");
                            Flush(fs.Path("doc.TMP"));
                            EXPECT_EQ(rename(fs.Path("doc.TMP").c_str(), fs.Path("doc.txt").c_str()), 0);
                        },
                        {{"doc.txt", "old"}}},
        TDurabilityCase{
            "RemovedNotFlushed",
            [](const TPowerCutFileSystem& fs) { EXPECT_EQ(unlink(fs.Path("doc.txt").c_str()), 0); },
            {{"doc.txt", "old"}}},
        TDurabilityCase{"LinkedThenRemovedAndFlushed",
                        [](const TPowerCutFileSystem& fs) {
                            EXPECT_EQ(link(fs.Path("doc.txt").c_str(), fs.Path("doc.~tx").c_str()), 0);
                            EXPECT_EQ(unlink(fs.Path("doc.txt").c_str()), 0);
                            Flush(fs.MountPoint());
                        },
                        {{"doc.~tx", "old"}}},
        TDurabilityCase{"RenamedOverAndTheFileSystemSynced",
                        [](const TPowerCutFileSystem& fs) {
                            RenameNewOver(fs);
                            Flush(fs.MountPoint(), SyncFileSystem);
                        },
                        {{"doc.txt", "new"}}},
        TDurabilityCase{"RenamedOverAndAllSynced",
                        [](const TPowerCutFileSystem& fs) {
                            RenameNewOver(fs);
                            Flush(fs.MountPoint(), SyncAll);
                        },
                        {{"doc.txt", "new"}}},
        TDurabilityCase{"JournaledNewNameWithoutItsData",
                        [](const TPowerCutFileSystem& fs) { WriteNew(fs.Path("new.txt"), "new"); },
                        {{"doc.txt", "old"}, {"new.txt", ""}},
                        {true, true, true}},
        TDurabilityCase{"JournaledRenameOverBeforeTheDataWasFlushed",
                        RenameNewOver,
                        {{"doc.txt", ""}},
                        {true, true, true}},
        TDurabilityCase{"JournaledRemovalThenLink",
                        [](const TPowerCutFileSystem& fs) {
                            EXPECT_EQ(link(fs.Path("doc.txt").c_str(), fs.Path("doc.~tx").c_str()), 0);
                            EXPECT_EQ(unlink(fs.Path("doc.txt").c_str()), 0);
                        },
                        {{"doc.~tx", "old"}},
                        {true, true, true}}),
    CaseTables::CaseName());

} // namespace
