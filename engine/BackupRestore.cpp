#include "engine/BackupRestore.h"

#include "engine/FileConversion.h"
#include "platform/runtime/Classes.h"

#include <cerrno>
#include <memory>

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
        if (!held->IsRegularFile())
            throw EFOpenError(fileName);
        if (!ExchangeFiles(backupName, fileName)) {
            const int error = errno;
            throw EInOutError("Cannot restore file " + fileName + " from " + backupName + ": " +
                              (error == EINVAL ? AnsiString("the file system cannot swap two names")
                                               : SysErrorMessage(error)) +
                              ". Nothing was changed");
        }
    } else if (!RenameFile(backupName, fileName)) {
        throw EInOutError("Cannot rename file " + backupName + " to " + fileName + ": " +
                          SysErrorMessage(errno));
    }
    held.reset();
    AnsiString directory = ExtractFileDir(fileName);
    if (directory.empty())
        directory = ".";
    if (!SyncDirectory(directory))
        throw EInOutError("Cannot commit directory " + directory + " to disk: " + SysErrorMessage(errno));
}
