#include "engine/FileConversion.h"

#include "engine/CharSetMapping.h"
#include "engine/FileSteps.h"
#include "engine/ZQVFileStream.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <glob.h>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// How many files are staged before their copies go to disk together: each staged file is held open, and
// half the files the process may open are left for the rest.
std::size_t StageGroupSize()
{
    static const std::size_t size = [] {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        return static_cast<std::size_t>(std::clamp<rlim_t>(limit.rlim_cur / 2, 1, 2048));
    }();
    return size;
}

// The file under a name itself (a symbolic link is not followed), or nothing when none is there.
std::optional<TFileIdentity> IdentityOfName(const AnsiString& fileName)
{
    struct stat status;
    if (lstat(fileName.c_str(), &status) != 0)
        return std::nullopt;
    return TFileIdentity{status.st_dev, status.st_ino};
}

// The same path however it is written ("a.txt", "./a.txt", "/dir/a.txt"), for comparing names; a
// relative one is taken from `workingDirectory`.
AnsiString ComparableName(const AnsiString& fileName, const AnsiString& workingDirectory)
{
    const AnsiString path =
        !fileName.empty() && fileName[0] == '/' ? fileName : workingDirectory + "/" + fileName;
    const std::size_t slash = path.rfind('/');
    // A batch's files mostly share a folder, whose path is normalised once (lexically: the path is absolute).
    thread_local AnsiString lastDirectory, lastNormal;
    if (path.compare(0, slash + 1, lastDirectory) != 0) {
        lastDirectory = path.substr(0, slash + 1);
        lastNormal = NormalizeDirectory(lastDirectory);
    }
    return lastNormal + "/" + path.substr(slash + 1);
}

AnsiString NamePart(const AnsiString& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    return slash == AnsiString::npos ? fileName : fileName.substr(slash + 1);
}

// `fileName` with its last part replaced by `name`.
AnsiString Sibling(const AnsiString& fileName, const AnsiString& name)
{
    const std::size_t slash = fileName.rfind('/');
    return slash == AnsiString::npos ? name : fileName.substr(0, slash + 1) + name;
}

// A name beside `fileName` made of as much of its name as fits, a dot and `tag`.
AnsiString SiblingWithTag(const AnsiString& fileName, const AnsiString& tag)
{
    const AnsiString name = NamePart(fileName);
    return Sibling(fileName,
                   name.substr(0, std::min<std::size_t>(name.size(), NAME_MAX - tag.size() - 1)) + "." + tag);
}

AnsiString Hex(std::uint64_t number, int digits)
{
    char text[17];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(number));
    return text;
}

void StopWhenCancelled(const TConversionMonitor& monitor)
{
    if (monitor.Cancel != nullptr && monitor.Cancel->load())
        throw EAbort();
}

// True when a stream without sharing holds the file, here or in another program: a conversion that is
// between its two renames holds the file under its backup name.
bool IsHeld(const AnsiString& fileName)
{
    try {
        TFileStream probe(fileName, fmOpenRead | fmNoFollow);
        return false;
    } catch (const EFOpenError&) {
        return true;
    }
}

constexpr int FreshTagDigits = 12;

// A fresh name beside the file for its new backup until the backup name is free of the earlier one.
AnsiString FreshBackupName(const AnsiString& backupName)
{
    // One generator for each thread: the window's conversion may run beside another.
    thread_local std::mt19937_64 random{std::random_device{}()};
    return SiblingWithTag(backupName, Hex(random() & 0xFFFFFFFFFFFFull, FreshTagDigits));
}

// A file left under such a fresh name, if any.
std::optional<AnsiString> KeptContentOf(const AnsiString& backupName)
{
    const AnsiString pattern = SiblingWithTag(backupName, AnsiString(FreshTagDigits, '?'));
    AnsiString escaped;
    // Only the tag's places are wildcards.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool tag = i >= pattern.size() - FreshTagDigits;
        if (!tag && AnsiString("*?[\\").find(pattern[i]) != AnsiString::npos)
            escaped += '\\';
        escaped += pattern[i];
    }
    glob_t found;
    std::optional<AnsiString> kept;
    if (glob(escaped.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0)
        kept = AnsiString(found.gl_pathv[0]);
    globfree(&found);
    return kept;
}

// Opens the file without sharing for the whole conversion: no other conversion, in this process or
// another, can hold it meanwhile. A name that no longer names the file once it is held (another
// conversion renamed it meanwhile) is refused as a file held by another program.
std::unique_ptr<TZQVFileStream> HoldSource(const AnsiString& fileName, const AnsiString& backupName)
{
    std::unique_ptr<TZQVFileStream> source;
    try {
        source = std::make_unique<TZQVFileStream>(fileName, fmOpenRead | fmNoFollow);
    } catch (const EFOpenError&) {
        // Looked at in this order: a conversion that held the backup has put the file back under its name
        // before letting go.
        struct stat status;
        if (lstat(fileName.c_str(), &status) != 0 && errno == ENOENT) {
            // Where the file system cannot rename over a file, an interruption may leave the previous
            // content under the fresh name that keeps it until it takes the backup name; a conversion
            // still running holds it there (a hard link of the file it converts).
            if (const auto kept = KeptContentOf(backupName); kept && !IsHeld(*kept))
                throw EFOpenError(fileName, "it is missing, but its previous content is in " + *kept +
                                                " (a conversion may have been interrupted)");
            if (FileExists(backupName) && !IsHeld(backupName))
                throw EFOpenError(fileName, "it is missing, but its backup " + backupName +
                                                " exists (a conversion may have been interrupted)");
        }
        throw;
    }
    RequireHeldUnderName(*source, fileName);
    return source;
}

// Refuses, before anything is written, a file that could be converted but not put in place: a rename
// cannot replace an immutable or append-only file, nor one mounted on its own, nor change an immutable or
// append-only directory, nor replace a directory under the backup name.
void RequireReplaceable(const AnsiString& fileName, const AnsiString& backupName)
{
    const auto refuse = [&](const AnsiString& reason) {
        throw EConversionError("Cannot convert file " + fileName + ": " + reason);
    };
    const TNameFlags file = NameFlags(fileName);
    if (file.Immutable)
        refuse("it is immutable and cannot be replaced (chattr -i lifts that)");
    if (file.AppendOnly)
        refuse("it is append-only and cannot be replaced (chattr -a lifts that)");
    if (file.MountPoint)
        refuse("it is mounted on its own (a bind mount) and cannot be replaced");
    AnsiString directory = ExtractFileDir(fileName);
    if (directory.empty())
        directory = ".";
    const TNameFlags folder = NameFlags(directory);
    if (folder.Immutable || folder.AppendOnly)
        refuse("its directory " + directory + " is " + (folder.Immutable ? "immutable" : "append-only") +
               ", so no file in it can be replaced");
    struct stat backup;
    if (lstat(backupName.c_str(), &backup) == 0) {
        if (S_ISDIR(backup.st_mode))
            refuse("its backup name " + backupName + " is taken by a directory");
        const TNameFlags flags = NameFlags(backupName);
        if (flags.Immutable || flags.AppendOnly || flags.MountPoint)
            refuse("its backup " + backupName + " cannot be replaced (it is " +
                   (flags.Immutable    ? "immutable"
                    : flags.AppendOnly ? "append-only"
                                       : "mounted on its own") +
                   ")");
    }
}

// Creates the temporary file. A name taken by a file, such as one that an interrupted conversion left,
// is never removed or overwritten: the message names it so that the user can see to it. One that a
// running conversion holds (of a file with the same name and another extension) is not to be deleted,
// and is reported as a name held by another program.
std::unique_ptr<TZQVFileStream> CreateTemporary(const AnsiString& temporaryName, const TZQVFileStream& source)
{
    try {
        return std::make_unique<TZQVFileStream>(temporaryName, fmCreate, PrivateRights);
    } catch (const EFCreateError&) {
        struct stat status;
        if (lstat(temporaryName.c_str(), &status) == 0 && !source.IsFileNamed(temporaryName) &&
            !(S_ISREG(status.st_mode) && IsHeld(temporaryName)))
            throw EFCreateError(temporaryName, "the name is taken by another file, perhaps left by an "
                                               "interrupted conversion; move or delete it and convert again");
        throw;
    }
}

// Copies the source, mapped, into the temporary file piece by piece, so that memory stays bounded
// however long a line is. Mapping every byte but the line ends is mapping the lines one by one: CR and
// LF map to themselves in every code page pair. A last line without CR LF gains one.
void CopyMapped(TZQVFileStream& source, TZQVFileStream& temporary, bool ansiToOem, const TCodePagePair& pair,
                const TConversionMonitor& monitor)
{
    TCharSetMapper mapper(pair, ansiToOem);
    const std::int64_t total = source.Size();
    // No larger than the file: many small files are converted one after another.
    const std::int64_t pieceSize =
        std::clamp<std::int64_t>(total, 1, static_cast<std::int64_t>(CopyPieceSize));
    const std::unique_ptr<char[]> piece(new char[static_cast<std::size_t>(pieceSize)]);
    std::int64_t done = 0;
    while (done < total) {
        StopWhenCancelled(monitor);
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(CopyPieceSize, total - done));
        const std::size_t count = source.Read(piece.get(), wanted);
        if (count == 0)
            throw EReadError("Stream read error in file " + source.FileName() +
                             ": nothing could be read before the end of the file");
        const std::string_view mapped = mapper.Map(piece.get(), count);
        temporary.Write(mapped.data(), mapped.size());
        done += static_cast<std::int64_t>(count);
        if (monitor.Progress)
            monitor.Progress(done, total);
    }
    // A program that does not take the lock may have written on: a converted copy of part of the file
    // is not to take its place.
    if (source.Read(piece.get(), 1) != 0)
        throw EReadError("Stream read error in file " + source.FileName() +
                         ": the file grew while it was read");
    const std::string_view rest = mapper.Finish();
    temporary.Write(rest.data(), rest.size());
    if (total == 0 && monitor.Progress)
        monitor.Progress(0, 0);
}

// Keeps the file's present content under a fresh name beside it: a second name of the file, or a copy of
// it where the file system has no hard links (`copied` then set). Answers that name.
AnsiString KeepUnderFreshName(TZQVFileStream& source, const AnsiString& fileName,
                              const AnsiString& backupName, bool& copied)
{
    for (;;) {
        const AnsiString freshName = FreshBackupName(backupName);
        copied = false;
        if (CreateHardLink(fileName, freshName))
            return freshName;
        const int error = errno;
        if (error == EEXIST)
            continue;
        if (!HardLinksUnsupported(error))
            RaiseRenameError(fileName, freshName, error, ". Nothing was changed");
        try {
            copied = true;
            CopyToNewFile(source, freshName);
            return freshName;
        } catch (const EFCreateError&) {
            if (!IdentityOfName(freshName))
                throw;
        }
    }
}

} // namespace

// One file of a batch between its copy and its place: the file held, its converted copy written beside it.
class TStagedConversion
{
public:
    AnsiString FileName;
    AnsiString TemporaryName;
    AnsiString ComparableTemporaryName;
    AnsiString BackupName;
    std::unique_ptr<TZQVFileStream> Source;
    // Open until the next file is staged: a file converted by itself is committed through it.
    std::unique_ptr<TZQVFileStream> Temporary;
    // The temporary file is this conversion's own and not yet in the file's place.
    bool OwnsTemporary = false;
    TFileIdentity SourceIdentity;
    TFileIdentity TemporaryIdentity;
    // The file as it was when it was held; any write since changes it.
    TFileStamp Opened;

    ~TStagedConversion()
    {
        Temporary.reset();
        if (OwnsTemporary)
            DeleteFile(TemporaryName);
    }

    // Raises EConversionError when the file was written since it was held: its converted copy lacks that.
    void RequireUnchanged(bool changeTimeToo) const
    {
        TFileStamp now = Source->Stamp();
        if (!changeTimeToo)
            now.Changed = Opened.Changed;
        if (now != Opened)
            throw EConversionError(FileName + " changed while it was converted");
    }

    // Puts the converted copy, on disk already, in the file's place: the present content is first kept
    // under a fresh name, the copy then replaces the file in one step, and only then does the kept content
    // replace the earlier backup. Every failure before the copy is in place leaves every name as it was.
    void PutInPlace()
    {
        RequireUnchanged(true);
        bool copied = false;
        const AnsiString keptName = KeepUnderFreshName(*Source, FileName, BackupName, copied);
        try {
            // Making the second name changed the change time; a write would change the rest.
            RequireUnchanged(false);
            ReplaceWithCopy(keptName);
        } catch (...) {
            // Unless the file has left its name, which then only the kept content holds.
            if (Source->IsFileNamed(FileName))
                DeleteFile(keptName);
            throw;
        }
        ReplaceBackup(keptName);
        if (copied)
            RestoreTimesOfCopy();
    }

private:
    // Some FAT drivers give a renamed file the present time: the copy that took the backup name is given the
    // original's times again. Only a nicety by now, the content being in place: a failure goes unreported.
    void RestoreTimesOfCopy() const
    {
        try {
            TFileStream(BackupName, fmOpenWrite | fmNoFollow).SetTimes(Opened);
        } catch (const Exception&) {
        }
    }

    void ReplaceWithCopy(const AnsiString& keptName)
    {
        Temporary.reset();
        OwnsTemporary = false;
        if (ReplaceFile(TemporaryName, FileName))
            return;
        const int error = errno;
        // A file system that cannot rename over a file (the content kept under `keptName` is a whole file
        // on disk by now): the file's name is freed and then taken by the copy.
        if (ReplacingRenameUnsupported(error) && DeleteFile(FileName)) {
            if (!RenameFile(TemporaryName, FileName))
                RaiseRenameError(TemporaryName, FileName, errno,
                                 ". The previous content is in " + keptName + ", the converted content in " +
                                     TemporaryName);
            return;
        }
        DeleteFile(TemporaryName);
        RaiseRenameError(TemporaryName, FileName, error, ". Nothing was changed");
    }

    void ReplaceBackup(const AnsiString& keptName)
    {
        if (ReplaceFile(keptName, BackupName))
            return;
        int error = errno;
        if (ReplacingRenameUnsupported(error) && (!IdentityOfName(BackupName) || DeleteFile(BackupName))) {
            if (RenameFile(keptName, BackupName))
                return;
            error = errno;
        }
        RaiseRenameError(keptName, BackupName, error,
                         ". " + FileName + " is converted; its previous content is in " + keptName);
    }
};

AnsiString TemporaryFileName(const AnsiString& fileName)
{
    const AnsiString plain = ChangeFileExt(fileName, ".TMP");
    const AnsiString name = NamePart(plain);
    if (name != ".TMP" && name.size() <= NAME_MAX)
        return plain;
    // FNV-1a of the whole name: two files of one folder never share it in practice, and a name left over
    // is still found taken on creation.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : NamePart(fileName))
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return SiblingWithTag(fileName, Hex(hash, 16) + ".TMP");
}

AnsiString BackupFileName(const AnsiString& fileName)
{
    const AnsiString extension = ExtractFileExt(fileName);
    if (extension.empty())
        return ChangeFileExt(fileName, ".~");
    AnsiString backup = extension;
    backup.insert(1, "~");
    if (backup.size() == 5)
        backup.pop_back();
    return ChangeFileExt(fileName, backup);
}

AnsiString FileToConvert(const AnsiString& fileName, bool follow)
{
    const std::optional<AnsiString> target = SymbolicLinkTarget(fileName);
    if (!target)
        return fileName;
    if (!follow)
        throw EConversionError(fileName + " is a symbolic link to " + *target + "; not converted");
    char* resolved = realpath(fileName.c_str(), nullptr);
    if (resolved == nullptr)
        throw EConversionError(fileName + " is a symbolic link to " + *target + ", which " +
                               (errno == ENOENT ? AnsiString("does not exist") : SysErrorMessage(errno)) +
                               "; not converted");
    const AnsiString file = resolved;
    std::free(resolved);
    return file;
}

void ConvertFileInPlace(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                        const TConversionMonitor& monitor)
{
    TConversionBatch().ConvertFile(fileName, ansiToOem, pair, monitor);
}

TConversionBatch::TConversionBatch() : FWorkingDirectory(CurrentDirectory())
{}

TConversionBatch::~TConversionBatch() = default;

void TConversionBatch::ConvertFile(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                                   const TConversionMonitor& monitor)
{
    Stage(fileName, ansiToOem, pair, monitor);
    const std::vector<TConversionFailure> failures = Commit();
    if (!failures.empty())
        std::rethrow_exception(failures.front().Error);
}

void TConversionBatch::RefuseOwnBackup(const AnsiString& fileName, const AnsiString& backupName,
                                       const std::optional<TFileIdentity>& file) const
{
    const auto named = FBackupNames.find(ComparableName(fileName, FWorkingDirectory));
    if (named != FBackupNames.end())
        throw EConversionError("Cannot convert file " + fileName + ": it is the backup of " + named->second +
                               " made in this batch");
    const auto backupNamed = FBackupNames.find(ComparableName(backupName, FWorkingDirectory));
    const auto backup = IdentityOfName(backupName);
    const auto backupMade = backup ? FBackups.find(*backup) : FBackups.end();
    const AnsiString* madeFor = backupNamed != FBackupNames.end() ? &backupNamed->second
                                : backupMade != FBackups.end()    ? &backupMade->second.second
                                                                  : nullptr;
    if (madeFor != nullptr)
        throw EConversionError("Cannot convert file " + fileName + ": its backup " + backupName +
                               " holds the previous content of " + *madeFor +
                               ", converted before in this batch");
    const auto made = file ? FBackups.find(*file) : FBackups.end();
    if (made != FBackups.end())
        throw EConversionError("Cannot convert file " + fileName + ": it is the same file as " +
                               made->second.first + ", the backup of " + made->second.second +
                               " made in this batch");
}

void TConversionBatch::RequireConvertible(const AnsiString& fileName) const
{
    // The names are looked at themselves: a link is never taken for the file it leads to.
    FileToConvert(fileName, false);
    RefuseOwnBackup(fileName, BackupFileName(fileName), IdentityOfName(fileName));
}

bool TConversionBatch::StagedInTheWay(const AnsiString& fileName, const AnsiString& temporaryName) const
{
    const AnsiString names[] = {ComparableName(fileName, FWorkingDirectory),
                                ComparableName(temporaryName, FWorkingDirectory)};
    const std::optional<TFileIdentity> files[] = {IdentityOfName(fileName), IdentityOfName(temporaryName)};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const AnsiString& name) { return FStagedTemporaryNames.count(name) != 0; }) ||
           std::any_of(std::begin(files), std::end(files), [&](const std::optional<TFileIdentity>& file) {
               return file && FStagedTemporaries.count(*file) != 0;
           });
}

void TConversionBatch::Stage(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                             const TConversionMonitor& monitor)
{
    const AnsiString temporaryName = TemporaryFileName(fileName);
    const AnsiString backupName = BackupFileName(fileName);
    if (backupName == fileName)
        throw EConversionError("Cannot convert file " + fileName + ": its backup name is its own name");
    if (FStaged.size() >= StageGroupSize() || StagedInTheWay(fileName, temporaryName))
        CommitStaged();
    RequireConvertible(fileName);

    auto staged = std::make_unique<TStagedConversion>();
    staged->FileName = fileName;
    staged->TemporaryName = temporaryName;
    staged->ComparableTemporaryName = ComparableName(temporaryName, FWorkingDirectory);
    staged->BackupName = backupName;
    // Held until the file is in place, so that no other conversion reads it before that.
    staged->Source = HoldSource(fileName, backupName);
    staged->Opened = staged->Source->Stamp();
    RefuseOwnBackup(fileName, backupName, staged->Source->Identity());
    RequireReplaceable(fileName, backupName);

    staged->Temporary = CreateTemporary(temporaryName, *staged->Source);
    staged->OwnsTemporary = true;
    staged->TemporaryIdentity = staged->Temporary->Identity();
    CopyMapped(*staged->Source, *staged->Temporary, ansiToOem, pair, monitor);
    // Writes out the buffer too, so that a write failure is reported here.
    staged->Temporary->CopyAttributesFrom(*staged->Source);
    if (monitor.KeepTimes)
        staged->Temporary->CopyTimesFrom(*staged->Source);
    StopWhenCancelled(monitor);

    staged->SourceIdentity = staged->Source->Identity();
    FBackups[staged->SourceIdentity] = {backupName, fileName};
    FBackupNames[ComparableName(backupName, FWorkingDirectory)] = fileName;
    if (!FStaged.empty())
        FStaged.back()->Temporary.reset();
    FStagedTemporaryNames.insert(staged->ComparableTemporaryName);
    FStagedTemporaries.insert(staged->TemporaryIdentity);
    FStaged.push_back(std::move(staged));
}

std::vector<TConversionFailure> TConversionBatch::Commit()
{
    CommitStaged();
    return std::exchange(FFailures, {});
}

void TConversionBatch::CommitStaged()
{
    std::vector<std::unique_ptr<TStagedConversion>> staged = std::move(FStaged);
    FStaged.clear();
    FStagedTemporaryNames.clear();
    FStagedTemporaries.clear();
    // A file that fails is let go and its temporary file removed; its backup is not made.
    const auto fail = [&](TStagedConversion& file, const std::exception_ptr& error) {
        FFailures.push_back({file.FileName, error});
        FBackupNames.erase(ComparableName(file.BackupName, FWorkingDirectory));
        FBackups.erase(file.SourceIdentity);
        file.Source.reset();
    };
    // The copies go to disk before any takes a file's place: one file by itself, a group together, one
    // commit for each file system (the first file opened there reports a failure of any).
    if (staged.size() == 1) {
        try {
            staged.front()->Temporary->FlushBuffers();
        } catch (const Exception&) {
            fail(*staged.front(), std::current_exception());
        }
    } else {
        std::set<std::uint64_t> committed;
        for (const auto& file : staged) {
            const std::uint64_t device = file->TemporaryIdentity.Device;
            if (!committed.insert(device).second)
                continue;
            try {
                // The file held since before its copy was written reports any failure to write since.
                file->Source->FlushFileSystem();
            } catch (const Exception&) {
                // Which files of that file system failed is not known: none of them takes its place.
                const std::exception_ptr error = std::current_exception();
                for (const auto& other : staged)
                    if (other->Source && other->TemporaryIdentity.Device == device)
                        fail(*other, error);
            }
        }
    }
    // One file of each directory in which a file took its place, for committing the directory.
    std::vector<const TStagedConversion*> directories;
    for (const auto& file : staged) {
        if (!file->Source)
            continue;
        try {
            file->PutInPlace();
        } catch (const Exception&) {
            fail(*file, std::current_exception());
            continue;
        }
        file->Source.reset();
        const AnsiString directory = ExtractFileDir(file->FileName);
        if (std::none_of(directories.begin(), directories.end(), [&](const TStagedConversion* other) {
                return ExtractFileDir(other->FileName) == directory;
            }))
            directories.push_back(file.get());
    }
    for (const TStagedConversion* file : directories) {
        try {
            CommitDirectoryOf(file->FileName);
        } catch (const Exception&) {
            FFailures.push_back({file->FileName, std::current_exception()});
        }
    }
}
