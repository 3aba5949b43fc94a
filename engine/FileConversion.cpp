#include "engine/FileConversion.h"

#include "engine/CharSetMapping.h"
#include "engine/ZQVFileStream.h"

#include <cerrno>
#include <utility>

namespace {

// Permission bits of the temporary file until it takes over those of the original.
constexpr unsigned kTemporaryRights = 0600;

// Copies the file's lines, mapped, into a new temporary file and commits it to disk. On failure the
// temporary file is removed again; the source is only read.
void WriteConvertedCopy(const AnsiString& fileName, const AnsiString& temporaryName, bool ansiToOem,
                        const TCodePagePair& pair)
{
    TZQVFileStream source(fileName, fmOpenRead);
    if (!source.IsRegularFile())
        throw EFOpenError(fileName);
    TZQVFileStream temporary(temporaryName, fmCreate, kTemporaryRights);
    try {
        while (!source.EndOfStream()) {
            AnsiString line = source.ReadLine();
            temporary.WriteLine(ansiToOem ? AnsiToOemStr(std::move(line), pair)
                                          : OemToAnsiStr(std::move(line), pair));
        }
        temporary.CopyOwnerAndModeFrom(source);
        temporary.FlushBuffers();
    } catch (...) {
        DeleteFile(temporaryName);
        throw;
    }
}

[[noreturn]] void RaiseRenameError(const AnsiString& oldName, const AnsiString& newName, int error,
                                   const AnsiString& whereContentIs = AnsiString())
{
    throw EInOutError("Cannot rename file " + oldName + " to " + newName + ": " + SysErrorMessage(error) +
                      whereContentIs);
}

} // namespace

AnsiString TemporaryFileName(const AnsiString& fileName)
{
    return ChangeFileExt(fileName, ".TMP");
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

void ConvertFileInPlace(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair)
{
    const AnsiString temporaryName = TemporaryFileName(fileName);
    const AnsiString backupName = BackupFileName(fileName);
    if (backupName == fileName)
        throw EConversionError("Cannot convert file " + fileName + ": its backup name is its own name");

    WriteConvertedCopy(fileName, temporaryName, ansiToOem, pair);

    // A backup that cannot be deleted makes the rename below fail, which is reported.
    if (FileExists(backupName))
        DeleteFile(backupName);
    if (!RenameFile(fileName, backupName)) {
        const int error = errno;
        DeleteFile(temporaryName);
        RaiseRenameError(fileName, backupName, error);
    }
    if (!RenameFile(temporaryName, fileName))
        RaiseRenameError(temporaryName, fileName, errno,
                         ". The previous content is in " + backupName + ", the converted content in " +
                             temporaryName);
    AnsiString directory = ExtractFileDir(fileName);
    if (directory.empty())
        directory = ".";
    if (!SyncDirectory(directory))
        throw EInOutError("Cannot commit directory " + directory + " to disk: " + SysErrorMessage(errno));
}
