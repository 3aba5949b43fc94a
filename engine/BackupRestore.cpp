#include "engine/BackupRestore.h"

#include "engine/FileConversion.h"
#include "engine/FileSteps.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/SysUtils.h"

#include <cerrno>
#include <memory>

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
    if (backupName == fileName)
        throw EConversionError("Cannot restore file " + fileName + ": its backup name is its own name");
    if (!FileExists(backupName))
        throw EConversionError("Cannot restore file " + fileName + ": there is no backup " + backupName);

    // Held as a conversion holds its source, so that neither runs while the other swaps the file.
    std::unique_ptr<TFileStream> held;
    if (FileExists(fileName)) {
        held = std::make_unique<TFileStream>(fileName, fmOpenRead);
        RequireHeldUnderName(*held, fileName);
        if (!ExchangeFiles(backupName, fileName)) {
            const int error = errno;
            if (!RenameFlagsUnsupported(error))
                throw EInOutError("Cannot restore file " + fileName + " from " + backupName + ": " +
                                  SysErrorMessage(error) + ". Nothing was changed");
            SwapByCopy(*held, fileName, backupName);
        }
    } else {
        // The backup may be a conversion's held source between its two renames: hold it first.
        held = std::make_unique<TFileStream>(backupName, fmOpenRead);
        RequireHeldUnderName(*held, backupName);
        if (!RenameFile(backupName, fileName))
            RaiseRenameError(backupName, fileName, errno, ". Nothing was changed");
    }
    held.reset();
    CommitDirectoryOf(fileName);
}
