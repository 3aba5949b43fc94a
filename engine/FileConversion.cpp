#include "engine/FileConversion.h"

#include "engine/CharSetMapping.h"
#include "engine/ConvertedText.h"
#include "engine/FileSteps.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

void StopWhenCancelled(const TConversionMonitor& monitor)
{
    if (monitor.Cancel != nullptr && monitor.Cancel->load())
        throw EAbort();
}

AnsiString ChangedMessage(const AnsiString& fileName)
{
    return fileName + " changed while it was converted";
}

// True when a stream without sharing holds the file, here or in another program: a conversion that is
// between its two renames holds the file under its backup name.
bool IsHeld(const TDirectory& folder, const AnsiString& name)
{
    try {
        TFileStream probe(folder, name, fmOpenRead | fmNoFollow);
        return false;
    } catch (const EFOpenError&) {
        return true;
    }
}

[[noreturn]] void RaiseTemporaryTaken(const TDirectory& folder, const AnsiString& temporaryName)
{
    throw EFCreateError(folder.PathOf(temporaryName),
                        "the name is taken by another file, perhaps left by an "
                        "interrupted conversion; move or delete it and convert again");
}

// A new file of the folder without a name, which nothing can leave behind: what a preview makes where the
// conversion would make its temporary file. Null where the file system makes no such files.
class TUnnamedFile : public THandleStream
{
public:
    static std::unique_ptr<TUnnamedFile> Create(const TDirectory& folder, const AnsiString& standsFor)
    {
        const int fault = FileFault(TFileOperation::Create, folder.PathOf(standsFor));
        const int handle =
            fault != 0 ? -1 : openat(folder.Handle(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, PrivateRights);
        if (fault != 0)
            errno = fault;
        if (handle >= 0)
            return std::unique_ptr<TUnnamedFile>(new TUnnamedFile(handle, folder.PathOf(standsFor)));
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return nullptr;
        throw EFCreateError(folder.PathOf(standsFor), TSystemReason{SysErrorMessage(errno)});
    }
    ~TUnnamedFile() override { close(Handle()); }

private:
    TUnnamedFile(int handle, const AnsiString& fileName) : THandleStream(handle, fileName, false) {}
};

// Creates the temporary file. A name taken by a file, such as one that an interrupted conversion left,
// is never removed or overwritten: the message names it so that the user can see to it. One that a
// running conversion holds (of a file with the same name and another extension) is not to be deleted,
// and is reported as a name held by another program.
std::unique_ptr<TZQVFileStream> CreateTemporary(const TDirectory& folder, const AnsiString& temporaryName,
                                                const AnsiString& backupName, const TZQVFileStream& source)
{
    // A second name of the backup, which an interrupted conversion may leave there, goes: nothing is lost
    // with it.
    const std::optional<TFileIdentity> left = folder.IdentityOf(temporaryName);
    if (left && left == folder.IdentityOf(backupName))
        folder.Delete(temporaryName);
    try {
        return std::make_unique<TZQVFileStream>(folder, temporaryName, fmCreate, PrivateRights);
    } catch (const EFCreateError&) {
        const unsigned kind = folder.KindOf(temporaryName);
        if (kind != 0 && !source.IsFileNamed(folder, temporaryName) &&
            !(kind == S_IFREG && IsHeld(folder, temporaryName)))
            RaiseTemporaryTaken(folder, temporaryName);
        throw;
    }
}

// The file's backup, to compare the file with; none where there is no regular file under the backup name
// or it cannot be read.
std::unique_ptr<TFileStream> OpenBackup(const TDirectory& folder, const AnsiString& backupName)
{
    if (folder.KindOf(backupName) != S_IFREG)
        return nullptr;
    try {
        return std::make_unique<TFileStream>(folder, backupName, fmOpenRead | fmShareDenyNone | fmNoFollow);
    } catch (const EFOpenError&) {
        return nullptr;
    }
}

// What CopyMapped found.
struct TCopied
{
    // The file is exactly the conversion of its backup, and differs from it.
    bool FromBackup = false;
    std::int64_t Substituted = 0;
};

// Copies the source, mapped, into the temporary file piece by piece, so that memory stays bounded
// however long a line is. Mapping every byte but the line ends is mapping the lines one by one: CR and
// LF map to themselves in every code page pair. Where the file has a backup, finds whether the file is
// exactly the backup's conversion, compared while it is read, so no second pass over the file is needed
// unless it is. With options.Strict, a character that the target code page lacks refuses the file.
TCopied CopyMapped(const AnsiString& fileName, TZQVFileStream& source, TZQVFileStream& temporary,
                   THandleStream* backup, bool ansiToOem, const TCodePagePair& pair,
                   const TMappingOptions& options, const TConversionMonitor& monitor)
{
    TCharSetMapper mapper(pair, ansiToOem, options);
    const auto refuseInexact = [&] {
        if (options.Strict && mapper.Substituted() > 0)
            throw EInexactText(fileName + " was not converted: " + mapper.DescribeFirstSubstitution());
    };
    std::optional<TConvertedTextCheck> fromBackup;
    if (backup != nullptr)
        fromBackup.emplace(*backup, pair, ansiToOem, options);
    source.Seek(0, soFromBeginning);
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
        refuseInexact();
        if (fromBackup && fromBackup->Matching())
            fromBackup->Continue(piece.get(), count);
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
    refuseInexact();
    temporary.Write(rest.data(), rest.size());
    if (total == 0 && monitor.Progress)
        monitor.Progress(0, 0);
    return {fromBackup && fromBackup->Finish() && !SameContent(source, *backup), mapper.Substituted()};
}

} // namespace

THeldFile::~THeldFile() = default;

THandleStream& THeldFile::Content()
{
    return *FSource;
}

unsigned THeldFile::NameCount() const
{
    return FSource->LinkCount();
}

bool THeldFile::IsConvertedFromBackup(bool ansiToOem, const TCodePagePair& pair,
                                      const TMappingOptions& options) const
{
    const std::unique_ptr<TFileStream> backup = OpenBackup(*FFolder, FBackupName);
    return backup && IsConversionOf(*FSource, *backup, pair, ansiToOem, options) &&
           !SameContent(*FSource, *backup);
}

void THeldFile::Rehearse() const
{
    const TDirectory& folder = *FFolder;
    const std::optional<TFileIdentity> taken = folder.IdentityOf(FTemporaryName);
    if (taken && taken != folder.IdentityOf(FBackupName))
        RaiseTemporaryTaken(folder, FTemporaryName);
    if (const std::unique_ptr<TUnnamedFile> copy = TUnnamedFile::Create(folder, FTemporaryName))
        copy->CopyAttributesFrom(*FSource);
    else if (faccessat(folder.Handle(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        throw EFCreateError(folder.PathOf(FTemporaryName), TSystemReason{SysErrorMessage(errno)});
}

// One file of a batch between its copy and its place: the file held, its converted copy written beside it.
class TStagedConversion
{
public:
    std::unique_ptr<THeldFile> File;
    // Open until the next file is staged: a file converted by itself is committed through it.
    std::unique_ptr<TZQVFileStream> Temporary;
    // The temporary file is this conversion's own and not yet in the file's place.
    bool OwnsTemporary = false;
    TFileIdentity TemporaryIdentity;

    ~TStagedConversion()
    {
        Temporary.reset();
        if (OwnsTemporary)
            Folder().Delete(File->FTemporaryName);
    }

    const TDirectory& Folder() const { return *File->FFolder; }

    // Raises EConversionError when the file was written since it was held: its converted copy lacks that.
    void RequireUnchanged(bool changeTimeToo) const
    {
        TFileStamp now = File->FSource->Stamp();
        if (!changeTimeToo)
            now.Changed = File->FOpened.Changed;
        if (now != File->FOpened)
            throw EConversionError(ChangedMessage(File->FFileName));
    }

    // Puts the converted copy, on disk already, in the file's place: the present content is first kept
    // under a fresh name, the copy then takes the file's name in one step, and only then does the kept
    // content replace the earlier backup. Every failure before the copy is in place leaves every name as
    // it was; a file that another took the place of meanwhile is left under its name.
    void PutInPlace()
    {
        RequireUnchanged(true);
        HoldTemporary();
        bool copied = false;
        const AnsiString keptName = KeepUnderFreshName(copied);
        try {
            // Making the second name changed the change time; a write would change the rest.
            RequireUnchanged(false);
            ReplaceWithCopy(keptName);
        } catch (...) {
            // The kept content goes unless only it holds the file that is to stay: a file that left its
            // name for another one meanwhile was replaced by whoever put that there.
            const std::optional<TFileIdentity> named = Folder().IdentityOf(File->FName);
            if (named && (*named == File->FIdentity || (FReplacedMeanwhile && *named != TemporaryIdentity)))
                Folder().Delete(keptName);
            throw;
        }
        ReplaceBackup(keptName, copied);
        Temporary.reset();
        if (copied)
            RestoreTimesOfCopy();
        if (FTemporaryLeft != 0)
            throw EInOutError("Cannot delete file " + PathOf(File->FTemporaryName) + ": " +
                              SysErrorMessage(FTemporaryLeft) + ". " + File->FFileName +
                              " is converted; that name is a second name of its backup " +
                              PathOf(File->FBackupName));
    }

private:
    // Another file took the file's name since it was held.
    bool FReplacedMeanwhile = false;
    // Why the original's name under the temporary name could not be removed, once the copy took its place.
    int FTemporaryLeft = 0;

    AnsiString PathOf(const AnsiString& name) const { return Folder().PathOf(name); }

    // The copy is held, as the file is, until the file's previous content has taken the backup name: no
    // other conversion takes the file up while its name already holds the copy. It must still be the file
    // this conversion wrote.
    void HoldTemporary()
    {
        if (Temporary)
            return;
        Temporary = std::make_unique<TZQVFileStream>(Folder(), File->FTemporaryName, fmOpenRead | fmNoFollow);
        if (Temporary->Identity() != TemporaryIdentity) {
            Temporary.reset();
            OwnsTemporary = false;
            throw EConversionError("Cannot convert file " + File->FFileName + ": its temporary file " +
                                   PathOf(File->FTemporaryName) +
                                   " was replaced by another. Nothing was changed");
        }
    }

    [[noreturn]] void RaiseReplacedMeanwhile()
    {
        FReplacedMeanwhile = true;
        throw EConversionError(ChangedMessage(File->FFileName));
    }

    // Keeps the file's present content under a fresh name beside it: a second name of the file, or a copy
    // of it where the file system has no hard links (`copied` then set). Answers that name.
    AnsiString KeepUnderFreshName(bool& copied)
    {
        for (;;) {
            const AnsiString freshName = FreshBackupName(File->FBackupName, Folder());
            copied = false;
            if (Folder().Link(File->FName, freshName)) {
                if (Folder().IdentityOf(freshName) == File->FIdentity)
                    return freshName;
                // The name was given to another file since the file was held (an editor's save).
                Folder().Delete(freshName);
                RaiseReplacedMeanwhile();
            }
            const int error = errno;
            if (error == EEXIST)
                continue;
            if (error == ENOENT)
                RaiseReplacedMeanwhile();
            if (!HardLinksUnsupported(error))
                RaiseRenameError(File->FFileName, PathOf(freshName), error, ". Nothing was changed");
            try {
                copied = true;
                CopyToNewFile(*File->FSource, Folder(), freshName);
                return freshName;
            } catch (const EFCreateError&) {
                if (!Folder().IdentityOf(freshName))
                    throw;
            }
        }
    }

    // Some FAT drivers give a renamed file the present time: the copy that took the backup name is given the
    // original's times again. Only a nicety by now, the content being in place: a failure goes unreported.
    void RestoreTimesOfCopy() const
    {
        try {
            TFileStream(Folder(), File->FBackupName, fmOpenWrite | fmNoFollow).SetTimes(File->FOpened);
        } catch (const Exception&) {
        }
    }

    // The copy takes the file's name only while the name still holds the held file: the two names are
    // swapped and what then stands under the temporary name is looked at, so that no file put under the
    // name meanwhile is ever replaced. Where the file system cannot swap names, the name is looked at just
    // before the rename.
    void ReplaceWithCopy(const AnsiString& keptName)
    {
        const TDirectory& folder = Folder();
        if (folder.Exchange(File->FTemporaryName, File->FName)) {
            if (folder.IdentityOf(File->FTemporaryName) == File->FIdentity) {
                OwnsTemporary = false;
                // The original's second name, beside the one it is kept under.
                if (!folder.Delete(File->FTemporaryName))
                    FTemporaryLeft = errno;
                return;
            }
            // Whoever put another file under the name gets it back; the copy goes.
            if (folder.IdentityOf(File->FName) != TemporaryIdentity ||
                !folder.Exchange(File->FName, File->FTemporaryName)) {
                OwnsTemporary = false;
                FReplacedMeanwhile = true;
                throw EConversionError(ChangedMessage(File->FFileName) +
                                       "; the file that took its name is in " + PathOf(File->FTemporaryName));
            }
            RaiseReplacedMeanwhile();
        }
        const int error = errno;
        if (error == ENOENT)
            RaiseReplacedMeanwhile();
        if (!RenameFlagsUnsupported(error))
            RaiseRenameError(PathOf(File->FTemporaryName), File->FFileName, error, ". Nothing was changed");
        if (!File->FSource->IsFileNamed(folder, File->FName))
            RaiseReplacedMeanwhile();
        OwnsTemporary = false;
        if (folder.Replace(File->FTemporaryName, File->FName))
            return;
        const int replaceError = errno;
        // A file system that cannot rename over a file (the content kept under `keptName` is a whole file
        // on disk by now): the file's name is freed and then taken by the copy.
        if (ReplacingRenameUnsupported(replaceError) && folder.Delete(File->FName)) {
            if (!folder.Rename(File->FTemporaryName, File->FName))
                RaiseRenameError(PathOf(File->FTemporaryName), File->FFileName, errno,
                                 ". The previous content is in " + PathOf(keptName) +
                                     ", the converted content in " + PathOf(File->FTemporaryName));
            return;
        }
        folder.Delete(File->FTemporaryName);
        RaiseRenameError(PathOf(File->FTemporaryName), File->FFileName, replaceError,
                         ". Nothing was changed");
    }

    // The kept content replaces the earlier backup, while its fresh name still holds the file's previous
    // content (a second name of the held file; a copy is looked at no further).
    void ReplaceBackup(const AnsiString& keptName, bool copied)
    {
        const AnsiString where =
            ". " + File->FFileName + " is converted; its previous content is in " + PathOf(keptName);
        if (!copied && Folder().IdentityOf(keptName) != File->FIdentity)
            throw EInOutError("Cannot replace the backup " + PathOf(File->FBackupName) + ": " +
                              PathOf(keptName) + " was given to another file meanwhile" + where);
        if (!MoveOver(Folder(), keptName, File->FBackupName))
            RaiseRenameError(PathOf(keptName), PathOf(File->FBackupName), errno, where);
    }
};

AnsiString TemporaryFileName(const AnsiString& fileName)
{
    const AnsiString plain = ChangeFileExt(fileName, ".TMP");
    const AnsiString name = ExtractFileName(plain);
    if (name != ".TMP" && name.size() <= NAME_MAX)
        return plain;
    // FNV-1a of the whole name: two files of one folder never share it in practice, and a name left over
    // is still found taken on creation.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : ExtractFileName(fileName))
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    const std::size_t slash = fileName.rfind('/');
    return fileName.substr(0, slash == AnsiString::npos ? 0 : slash + 1) +
           NameWithTag(ExtractFileName(fileName), Hex(hash, 16) + ".TMP", NAME_MAX);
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
    // Without `follow` the name itself is held, and a link there refused.
    if (!follow)
        return fileName;
    const TDirectory folder = TDirectory::Holding(fileName);
    const std::optional<AnsiString> target = folder.SymbolicLinkTarget(ExtractFileName(fileName));
    if (!target)
        return fileName;
    char* resolved = realpath(fileName.c_str(), nullptr);
    if (resolved == nullptr)
        throw EConversionError(fileName + " is a symbolic link to " + *target + ", which " +
                               (errno == ENOENT ? AnsiString("does not exist") : SysErrorMessage(errno)) +
                               "; not converted");
    const AnsiString file = resolved;
    std::free(resolved);
    return file;
}

std::int64_t ConvertFileInPlace(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                                const TMappingOptions& options, const TConversionMonitor& monitor)
{
    return TConversionBatch().ConvertFile(fileName, ansiToOem, pair, options, monitor);
}

TConversionBatch::TConversionBatch() = default;

TConversionBatch::~TConversionBatch() = default;

std::int64_t TConversionBatch::ConvertFile(const AnsiString& fileName, bool ansiToOem,
                                           const TCodePagePair& pair, const TMappingOptions& options,
                                           const TConversionMonitor& monitor)
{
    const std::int64_t substituted = Stage(Hold(fileName, pair), ansiToOem, pair, options, monitor);
    const std::vector<TConversionFailure> failures = Commit();
    if (!failures.empty())
        std::rethrow_exception(failures.front().Error);
    return substituted;
}

std::shared_ptr<const TDirectory> TConversionBatch::FolderOf(const AnsiString& fileName)
{
    const AnsiString path = ExtractFileDir(fileName);
    if (!FLastFolder || FLastFolder->Path() != path)
        FLastFolder = std::make_shared<const TDirectory>(path);
    return FLastFolder;
}

const std::vector<AnsiString>& TConversionBatch::LeftNamesIn(const TDirectory& folder)
{
    const auto [found, added] = FLeftNames.try_emplace(folder.Identity());
    if (added)
        found->second = NamesWithFreshTags(folder);
    return found->second;
}

void TConversionBatch::RefuseOwnBackup(const THeldFile& file,
                                       const std::optional<TFileIdentity>& identity) const
{
    const TDirectory& folder = *file.FFolder;
    const auto named = FBackupNames.find({folder.Identity(), file.FName});
    if (named != FBackupNames.end())
        throw EConversionError("Cannot convert file " + file.FFileName + ": it is the backup of " +
                               named->second + " made in this batch");
    const AnsiString backupPath = folder.PathOf(file.FBackupName);
    const auto backupNamed = FBackupNames.find({folder.Identity(), file.FBackupName});
    const auto backup = folder.IdentityOf(file.FBackupName);
    const auto backupMade = backup ? FBackups.find(*backup) : FBackups.end();
    const AnsiString* madeFor = backupNamed != FBackupNames.end() ? &backupNamed->second
                                : backupMade != FBackups.end()    ? &backupMade->second.second
                                                                  : nullptr;
    if (madeFor != nullptr)
        throw EConversionError("Cannot convert file " + file.FFileName + ": its backup " + backupPath +
                               " holds the previous content of " + *madeFor +
                               ", converted before in this batch");
    const auto made = identity ? FBackups.find(*identity) : FBackups.end();
    if (made != FBackups.end())
        throw EConversionError("Cannot convert file " + file.FFileName + ": it is the same file as " +
                               made->second.first + ", the backup of " + made->second.second +
                               " made in this batch");
}

bool TConversionBatch::StagedInTheWay(const THeldFile& file) const
{
    const TDirectory& folder = *file.FFolder;
    for (const AnsiString* name : {&file.FName, &file.FTemporaryName}) {
        if (FStagedTemporaryNames.count({folder.Identity(), *name}) != 0)
            return true;
        const std::optional<TFileIdentity> identity = folder.IdentityOf(*name);
        if (identity && FStagedTemporaries.count(*identity) != 0)
            return true;
    }
    return false;
}

namespace {

// Opens the file without sharing for the whole conversion: no other conversion, in this process or
// another, can hold it meanwhile. A name that no longer names the file once it is held (another
// conversion renamed it meanwhile) is refused as a file held by another program.
std::unique_ptr<TZQVFileStream> HoldSource(const THeldFile& file, const TDirectory& folder,
                                           const AnsiString& name, const AnsiString& backupName,
                                           const std::vector<AnsiString>& leftNames)
{
    std::unique_ptr<TZQVFileStream> source;
    try {
        source = std::make_unique<TZQVFileStream>(folder, name, fmOpenRead | fmNoFollow);
    } catch (const EFOpenError&) {
        // Looked at in this order: a conversion that held the backup has put the file back under its name
        // before letting go.
        if (folder.KindOf(name) == 0 && errno == ENOENT) {
            // Where the file system cannot rename over a file, an interruption may leave the previous
            // content under the fresh name that keeps it until it takes the backup name; a conversion
            // still running holds it there (a hard link of the file it converts).
            for (const AnsiString& left : leftNames)
                if (IsFreshBackupName(left, backupName, folder) && folder.KindOf(left) != 0 &&
                    !IsHeld(folder, left))
                    throw EFOpenError(file.FileName(), "it is missing, but its previous content is in " +
                                                           folder.PathOf(left) +
                                                           " (a conversion may have been interrupted)");
            if (folder.KindOf(backupName) == S_IFREG && !IsHeld(folder, backupName))
                throw EFOpenError(file.FileName(), "it is missing, but its backup " +
                                                       folder.PathOf(backupName) +
                                                       " exists (a conversion may have been interrupted)");
        }
        throw;
    }
    RequireHeldUnderName(*source, folder, name);
    return source;
}

// Refuses, before anything is written, a file that could be converted but not put in place: a rename
// cannot replace an immutable or append-only file, nor one mounted on its own, nor change an immutable or
// append-only directory, nor replace a directory under the backup name.
void RequireReplaceable(const TDirectory& folder, const AnsiString& fileName, const AnsiString& name,
                        const AnsiString& backupName)
{
    const auto refuse = [&](const AnsiString& reason) {
        throw EConversionError("Cannot convert file " + fileName + ": " + reason);
    };
    const TNameFlags file = folder.NameFlags(name);
    if (file.Immutable)
        refuse("it is immutable and cannot be replaced (chattr -i lifts that)");
    if (file.AppendOnly)
        refuse("it is append-only and cannot be replaced (chattr -a lifts that)");
    if (file.MountPoint)
        refuse("it is mounted on its own (a bind mount) and cannot be replaced");
    const TNameFlags flags = folder.Flags();
    if (flags.Immutable || flags.AppendOnly)
        refuse("its directory " + (folder.Path().empty() ? AnsiString(".") : folder.Path()) + " is " +
               (flags.Immutable ? "immutable" : "append-only") + ", so no file in it can be replaced");
    const unsigned backupKind = folder.KindOf(backupName);
    if (backupKind == S_IFDIR)
        refuse("its backup name " + folder.PathOf(backupName) + " is taken by a directory");
    if (backupKind != 0) {
        const TNameFlags backup = folder.NameFlags(backupName);
        if (backup.Immutable || backup.AppendOnly || backup.MountPoint)
            refuse("its backup " + folder.PathOf(backupName) + " cannot be replaced (it is " +
                   (backup.Immutable    ? "immutable"
                    : backup.AppendOnly ? "append-only"
                                        : "mounted on its own") +
                   ")");
    }
}

} // namespace

std::unique_ptr<THeldFile> TConversionBatch::Hold(const AnsiString& fileName, const TCodePagePair& pair,
                                                  THoldPurpose purpose)
{
    std::unique_ptr<THeldFile> file(new THeldFile);
    file->FFileName = fileName;
    file->FName = ExtractFileName(fileName);
    file->FTemporaryName = ExtractFileName(TemporaryFileName(fileName));
    file->FBackupName = ExtractFileName(BackupFileName(fileName));
    if (file->FBackupName == file->FName)
        throw EConversionError("Cannot convert file " + fileName + ": its backup name is its own name");
    file->FFolder = FolderOf(fileName);
    const TDirectory& folder = *file->FFolder;
    if (file->FBackupName.size() > static_cast<std::size_t>(folder.NameLimit()))
        throw EConversionError("Cannot convert file " + fileName + ": its backup name would be too long");
    // The name is looked at itself: a link is never taken for the file it leads to.
    if (const std::optional<AnsiString> target = folder.SymbolicLinkTarget(file->FName))
        throw EConversionError(fileName + " is a symbolic link" + (target->empty() ? "" : " to " + *target) +
                               "; not converted");
    // Something other than a regular file is refused as opening it would be.
    if (const unsigned kind = folder.KindOf(file->FName); kind != 0 && kind != S_IFREG)
        throw EConversionError(
            "Cannot open file " + fileName,
            TSystemReason{kind == S_IFDIR ? SysErrorMessage(EISDIR) : "Not a regular file"});
    RefuseOwnBackup(*file, folder.IdentityOf(file->FName));
    if (FStaged.size() >= StageGroupSize() || StagedInTheWay(*file))
        CommitStaged();

    // Held until the file is in place, so that no other conversion reads it before that.
    file->FSource = HoldSource(*file, folder, file->FName, file->FBackupName, LeftNamesIn(folder));
    file->FIdentity = file->FSource->Identity();
    file->FOpened = file->FSource->Stamp();
    RefuseOwnBackup(*file, file->FIdentity);
    RequireReplaceable(folder, fileName, file->FName, file->FBackupName);
    SettleLeftContent(folder, *file->FSource, fileName, file->FBackupName, file->FTemporaryName,
                      LeftNamesIn(folder), &pair,
                      purpose == THoldPurpose::Preview ? TLeftContent::Look : TLeftContent::Settle);
    return file;
}

std::int64_t TConversionBatch::Stage(std::unique_ptr<THeldFile> file, bool ansiToOem,
                                     const TCodePagePair& pair, const TMappingOptions& options,
                                     const TConversionMonitor& monitor)
{
    auto staged = std::make_unique<TStagedConversion>();
    staged->File = std::move(file);
    THeldFile& held = *staged->File;
    const TDirectory& folder = *held.FFolder;
    staged->Temporary = CreateTemporary(folder, held.FTemporaryName, held.FBackupName, *held.FSource);
    staged->OwnsTemporary = true;
    staged->TemporaryIdentity = staged->Temporary->Identity();
    const std::unique_ptr<TFileStream> backup = OpenBackup(folder, held.FBackupName);
    const TCopied copied = CopyMapped(held.FFileName, *held.FSource, *staged->Temporary, backup.get(),
                                      ansiToOem, pair, options, monitor);
    if (copied.FromBackup && !(monitor.ConvertAgain && monitor.ConvertAgain()))
        throw EAlreadyConverted(held.FFileName + " is already converted from its backup " +
                                folder.PathOf(held.FBackupName) + "; --force converts it again");
    // Writes out the buffer too, so that a write failure is reported here.
    staged->Temporary->CopyAttributesFrom(*held.FSource);
    // The times as they were when the file was held: reading it since may have moved its access time.
    if (monitor.KeepTimes)
        staged->Temporary->SetTimes(held.FOpened);
    StopWhenCancelled(monitor);

    FBackups[held.FIdentity] = {folder.PathOf(held.FBackupName), held.FFileName};
    FBackupNames[{folder.Identity(), held.FBackupName}] = held.FFileName;
    if (!FStaged.empty())
        FStaged.back()->Temporary.reset();
    FStagedTemporaryNames.insert({folder.Identity(), held.FTemporaryName});
    FStagedTemporaries.insert(staged->TemporaryIdentity);
    FStaged.push_back(std::move(staged));
    return copied.Substituted;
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
    const auto fail = [&](TStagedConversion& conversion, const std::exception_ptr& error) {
        const THeldFile& file = *conversion.File;
        FFailures.push_back({file.FFileName, error});
        FBackupNames.erase({file.FFolder->Identity(), file.FBackupName});
        FBackups.erase(file.FIdentity);
        conversion.File->FSource.reset();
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
        for (const auto& conversion : staged) {
            const std::uint64_t device = conversion->TemporaryIdentity.Device;
            if (!committed.insert(device).second)
                continue;
            try {
                // The file held since before its copy was written reports any failure to write since.
                conversion->File->FSource->FlushFileSystem();
            } catch (const Exception&) {
                // Which files of that file system failed is not known: none of them takes its place.
                const std::exception_ptr error = std::current_exception();
                for (const auto& other : staged)
                    if (other->File->FSource && other->TemporaryIdentity.Device == device)
                        fail(*other, error);
            }
        }
    }
    // One file of each folder in which a file took its place, for committing the folder.
    std::vector<const TStagedConversion*> folders;
    for (const auto& conversion : staged) {
        if (!conversion->File->FSource)
            continue;
        try {
            conversion->PutInPlace();
        } catch (const Exception&) {
            fail(*conversion, std::current_exception());
            continue;
        }
        conversion->File->FSource.reset();
        if (std::none_of(folders.begin(), folders.end(), [&](const TStagedConversion* other) {
                return other->Folder().Identity() == conversion->Folder().Identity();
            }))
            folders.push_back(conversion.get());
    }
    for (const TStagedConversion* conversion : folders) {
        try {
            CommitDirectory(conversion->Folder());
        } catch (const Exception&) {
            FFailures.push_back({conversion->File->FFileName, std::current_exception()});
        }
    }
}
