#include "engine/BackupRestore.h"

#include "engine/FileConversion.h"
#include "engine/FileSteps.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/SysUtils.h"

#include <cerrno>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// For a file system that cannot swap two names in one step (FAT): the file's content is copied to its
// temporary name, the backup is renamed over the file, which replaces it in one step, and the copy then
// takes the backup's name, never replacing a file. The file's name holds a whole file at every instant; a
// failure puts back what it can and says where each content is.
void SwapByCopy(TFileStream& held, const AnsiString& fileName, const AnsiString& backupName)
{
    const AnsiString temporaryName = TemporaryFileName(fileName);
    CopyToNewFile(held, temporaryName);
    if (!ReplaceFile(backupName, fileName)) {
        const int error = errno;
        DeleteFile(temporaryName);
        RaiseRenameError(backupName, fileName, error, ". Nothing was changed");
    }
    if (!RenameFile(temporaryName, backupName))
        RaiseRenameError(temporaryName, backupName, errno,
                         ". The backup's content is in " + fileName + ", the file's content in " +
                             temporaryName);
}

} // namespace

void RestoreBackup(const AnsiString& fileName)
{
    const AnsiString backupName = BackupFileName(fileName);
    const auto refuse = [&](const AnsiString& reason) {
        throw EConversionError("Cannot restore file " + fileName + ": " + reason);
    };
    if (backupName == fileName)
        refuse("its backup name is its own name");
    // The names themselves are looked at: a link is neither restored nor restored from.
    if (const auto target = SymbolicLinkTarget(fileName))
        refuse("it is a symbolic link to " + *target);
    if (const auto target = SymbolicLinkTarget(backupName))
        refuse("its backup " + backupName + " is a symbolic link to " + *target);
    if (!FileExists(backupName))
        refuse("there is no backup " + backupName);

    // Held as a conversion holds its source, so that neither runs while the other swaps the file; the
    // backup too, so that the file whose owner is checked is the one that takes the file's name. A backup
    // that is not the file's own (another user's in a shared folder) is not given the file's name.
    // The backup may be a conversion's held source between its two renames: it is held first.
    const std::unique_ptr<TFileStream> backup =
        std::make_unique<TFileStream>(backupName, fmOpenRead | fmNoFollow);
    RequireHeldUnderName(*backup, backupName);
    const unsigned owner = backup->OwnerId();
    std::unique_ptr<TFileStream> held;
    if (FileExists(fileName)) {
        held = std::make_unique<TFileStream>(fileName, fmOpenRead | fmNoFollow);
        RequireHeldUnderName(*held, fileName);
        if (owner != held->OwnerId())
            refuse("its backup " + backupName + " belongs to user " + std::to_string(owner) +
                   ", not to the file's owner (user " + std::to_string(held->OwnerId()) + ")");
        if (!ExchangeFiles(backupName, fileName)) {
            const int error = errno;
            if (!RenameFlagsUnsupported(error))
                throw EInOutError("Cannot restore file " + fileName + " from " + backupName + ": " +
                                  SysErrorMessage(error) + ". Nothing was changed");
            SwapByCopy(*held, fileName, backupName);
        }
    } else {
        const AnsiString directory =
            ExtractFileDir(fileName).empty() ? AnsiString(".") : ExtractFileDir(fileName);
        struct stat directoryStatus;
        if (stat(directory.c_str(), &directoryStatus) != 0 ||
            (owner != directoryStatus.st_uid && owner != geteuid()))
            refuse("its backup " + backupName + " belongs to user " + std::to_string(owner) +
                   ", who owns neither the directory nor this process");
        if (!RenameFile(backupName, fileName))
            RaiseRenameError(backupName, fileName, errno, ". Nothing was changed");
    }
    held.reset();
    CommitDirectoryOf(fileName);
}
