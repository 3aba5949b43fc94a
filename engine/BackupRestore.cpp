#include "engine/BackupRestore.h"

#include "engine/FileConversion.h"
#include "engine/FileSteps.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/Directory.h"
#include "platform/runtime/SysUtils.h"

#include <cerrno>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a restore works on: the names in the held folder, and the two files once held.
struct TRestore
{
    const AnsiString& FileName;
    const TDirectory& Folder;
    AnsiString Name;
    AnsiString BackupName;
    AnsiString TemporaryName;

    [[noreturn]] void Refuse(const AnsiString& reason) const
    {
        throw EConversionError("Cannot restore file " + FileName + ": " + reason);
    }
    AnsiString BackupPath() const { return Folder.PathOf(BackupName); }

    // True when the two names hold the two files swapped: the backup under the file's name.
    bool Swapped(const THandleStream& file, const THandleStream& backup) const
    {
        return backup.IsFileNamed(Folder, Name) && file.IsFileNamed(Folder, BackupName);
    }

    // For a file system that cannot swap two names in one step (FAT): the file's content is copied to its
    // temporary name, the backup is renamed over the file, which replaces it in one step, and the copy then
    // takes the backup's name, never replacing a file. The file's name holds a whole file at every instant;
    // a failure puts back what it can and says where each content is.
    void SwapByCopy(TFileStream& file, const TFileStream& backup) const
    {
        CopyToNewFile(file, Folder, TemporaryName);
        // The names are looked at just before the rename, as close as this file system allows.
        if (!file.IsFileNamed(Folder, Name) || !backup.IsFileNamed(Folder, BackupName)) {
            Folder.Delete(TemporaryName);
            throw EConversionError(FileName + " changed while it was restored. Nothing was changed");
        }
        if (!Folder.Replace(BackupName, Name)) {
            const int error = errno;
            Folder.Delete(TemporaryName);
            RaiseRenameError(BackupPath(), FileName, error, ". Nothing was changed");
        }
        if (!Folder.Rename(TemporaryName, BackupName))
            RaiseRenameError(Folder.PathOf(TemporaryName), BackupPath(), errno,
                             ". The backup's content is in " + FileName + ", the file's content in " +
                                 Folder.PathOf(TemporaryName));
    }

    void Swap(TFileStream& file, const TFileStream& backup) const
    {
        if (!Folder.Exchange(BackupName, Name)) {
            const int error = errno;
            if (!RenameFlagsUnsupported(error))
                throw EInOutError("Cannot restore file " + FileName + " from " + BackupPath() + ": " +
                                  SysErrorMessage(error) + ". Nothing was changed");
            SwapByCopy(file, backup);
            return;
        }
        if (Swapped(file, backup))
            return;
        // Another file took one of the names meanwhile (an editor's save): each name gets back what it held.
        Folder.Exchange(BackupName, Name);
        throw EConversionError(FileName + " changed while it was restored. Nothing was changed");
    }
};

} // namespace

void RestoreBackup(const AnsiString& fileName, const TCodePagePair* pair)
{
    const TDirectory folder = TDirectory::Holding(fileName);
    const TRestore restore{fileName, folder, ExtractFileName(fileName),
                           ExtractFileName(BackupFileName(fileName)),
                           ExtractFileName(TemporaryFileName(fileName))};
    if (restore.BackupName == restore.Name)
        restore.Refuse("its backup name is its own name");
    if (restore.BackupName.size() > static_cast<std::size_t>(folder.NameLimit()))
        restore.Refuse("its backup name would be too long");
    // The names themselves are looked at: a link is neither restored nor restored from.
    if (const auto target = folder.SymbolicLinkTarget(restore.Name))
        restore.Refuse("it is a symbolic link to " + *target);
    if (const auto target = folder.SymbolicLinkTarget(restore.BackupName))
        restore.Refuse("its backup " + restore.BackupPath() + " is a symbolic link to " + *target);
    const std::vector<AnsiString> leftNames = NamesWithFreshTags(folder);

    // Held as a conversion holds its source, so that neither runs while the other swaps the file; the
    // backup too, so that the file whose owner is checked is the one that takes the file's name. A backup
    // that is not the file's own (another user's in a shared folder) is not given the file's name.
    // What an interrupted conversion left is seen to first: it may be the backup to restore.
    std::unique_ptr<TFileStream> held;
    if (folder.KindOf(restore.Name) != 0) {
        held = std::make_unique<TFileStream>(folder, restore.Name, fmOpenRead | fmNoFollow);
        RequireHeldUnderName(*held, folder, restore.Name);
        SettleLeftContent(folder, *held, fileName, restore.BackupName, restore.TemporaryName, leftNames, pair,
                          TLeftContent::Settle);
    } else {
        RefuseLeftContent(folder, fileName, restore.BackupName, leftNames);
    }
    switch (folder.KindOf(restore.BackupName)) {
    case 0:
        restore.Refuse("there is no backup " + restore.BackupPath());
    case S_IFREG:
        break;
    case S_IFDIR:
        restore.Refuse("its backup " + restore.BackupPath() + " is a directory");
    default:
        restore.Refuse("its backup " + restore.BackupPath() + " is not a regular file");
    }
    if (held && held->IsFileNamed(folder, restore.BackupName))
        restore.Refuse("it and its backup " + restore.BackupPath() + " are the same file");
    // The backup may be a conversion's held source between its two renames: it is held before it is used.
    const TFileStream backup(folder, restore.BackupName, fmOpenRead | fmNoFollow);
    RequireHeldUnderName(backup, folder, restore.BackupName);
    const unsigned owner = backup.OwnerId();
    if (held) {
        if (owner != held->OwnerId())
            restore.Refuse("its backup " + restore.BackupPath() + " belongs to user " +
                           std::to_string(owner) + ", not to the file's owner (user " +
                           std::to_string(held->OwnerId()) + ")");
        restore.Swap(*held, backup);
    } else {
        struct stat folderStatus;
        if (fstat(folder.Handle(), &folderStatus) != 0 ||
            (owner != folderStatus.st_uid && owner != geteuid()))
            restore.Refuse("its backup " + restore.BackupPath() + " belongs to user " +
                           std::to_string(owner) + ", who owns neither the directory nor this process");
        if (!folder.Rename(restore.BackupName, restore.Name))
            RaiseRenameError(restore.BackupPath(), fileName, errno, ". Nothing was changed");
    }
    held.reset();
    CommitDirectory(folder);
}
