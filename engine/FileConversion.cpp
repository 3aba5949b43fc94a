#include "engine/FileConversion.h"

#include "engine/ZQVFileStream.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// Permission bits of the temporary file until it takes over those of the original.
constexpr unsigned kTemporaryRights = 0600;
// Bytes of the source between two progress reports.
constexpr std::int64_t kProgressStep = 1024 * 1024;

// Device and inode of a file, or nothing when no file stands under the name.
std::optional<std::pair<std::uint64_t, std::uint64_t>> Identity(const AnsiString& fileName)
{
    struct stat status;
    if (stat(fileName.c_str(), &status) != 0)
        return std::nullopt;
    return std::make_pair(static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino));
}

// Copies the file's lines, mapped, into a new temporary file and commits it to disk. On failure the
// temporary file is removed again; the source is only read.
void WriteConvertedCopy(const AnsiString& fileName, const AnsiString& temporaryName, bool ansiToOem,
                        const TCodePagePair& pair, const TConversionMonitor& monitor)
{
    TZQVFileStream source(fileName, fmOpenRead);
    if (!source.IsRegularFile())
        throw EFOpenError(fileName);
    TZQVFileStream temporary(temporaryName, fmCreate, kTemporaryRights);
    try {
        // One string serves every line and is mapped where it lies, byte for byte as AnsiToOemStr or
        // OemToAnsiStr would map it, so that no line allocates or moves a string.
        const auto map = ansiToOem ? CharToOemBuff : OemToCharBuff;
        AnsiString line;
        const std::int64_t total = source.Size();
        std::int64_t reported = 0;
        while (!source.EndOfStream()) {
            if (monitor.Cancel != nullptr && monitor.Cancel->load())
                throw EAbort();
            if (monitor.Progress && source.Position() - reported >= kProgressStep)
                monitor.Progress(reported = source.Position(), total);
            source.ReadLine(line);
            map(line.data(), line.data(), line.size(), pair);
            temporary.WriteLine(line);
        }
        if (monitor.Progress)
            monitor.Progress(total, total);
        temporary.CopyOwnerAndModeFrom(source);
        temporary.FlushBuffers();
        if (monitor.Cancel != nullptr && monitor.Cancel->load())
            throw EAbort();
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

void ConvertFileInPlace(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                        const TConversionMonitor& monitor)
{
    TConversionBatch().ConvertFile(fileName, ansiToOem, pair, monitor);
}

void TConversionBatch::ConvertFile(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                                   const TConversionMonitor& monitor)
{
    const AnsiString temporaryName = TemporaryFileName(fileName);
    const AnsiString backupName = BackupFileName(fileName);
    if (backupName == fileName)
        throw EConversionError("Cannot convert file " + fileName + ": its backup name is its own name");
    if (const auto backup = Identity(backupName)) {
        const auto made = FBackups.find(*backup);
        if (made != FBackups.end())
            throw EConversionError("Cannot convert file " + fileName + ": its backup " + backupName +
                                   " holds the previous content of " + made->second +
                                   ", converted before in this batch");
    }

    WriteConvertedCopy(fileName, temporaryName, ansiToOem, pair, monitor);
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
    if (const auto backup = Identity(backupName))
        FBackups[*backup] = fileName;
    AnsiString directory = ExtractFileDir(fileName);
    if (directory.empty())
        directory = ".";
    if (!SyncDirectory(directory))
        throw EInOutError("Cannot commit directory " + directory + " to disk: " + SysErrorMessage(errno));
}
