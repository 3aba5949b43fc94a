#include "engine/FileSteps.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

#include <cerrno>

void RequireHeldUnderName(const THandleStream& held, const AnsiString& fileName)
{
    held.RequireRegularFile();
    if (!held.IsFileNamed(fileName))
        throw EFOpenError(fileName, TSystemReason{"Another file took its name"});
}

void RaiseRenameError(const AnsiString& oldName, const AnsiString& newName, int error,
                      const AnsiString& whereContentIs)
{
    throw EInOutError("Cannot rename file " + oldName + " to " + newName + ": " + SysErrorMessage(error) +
                      whereContentIs);
}

void CommitDirectoryOf(const AnsiString& fileName)
{
    AnsiString directory = ExtractFileDir(fileName);
    if (directory.empty())
        directory = ".";
    if (!SyncDirectory(directory))
        throw EInOutError("Cannot commit directory " + directory + " to disk: " + SysErrorMessage(errno));
}
