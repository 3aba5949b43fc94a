#include "engine/FileConversion.h"

#include "engine/CharSetMapping.h"
#include "engine/FileSteps.h"
#include "engine/ZQVFileStream.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

using TIdentity = std::pair<std::uint64_t, std::uint64_t>;

// Device and inode of a file, or nothing when no file stands under the name.
std::optional<TIdentity> Identity(const AnsiString& fileName)
{
    struct stat status;
    if (stat(fileName.c_str(), &status) != 0)
        return std::nullopt;
    return TIdentity(status.st_dev, status.st_ino);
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
        TFileStream probe(fileName, fmOpenRead);
        return false;
    } catch (const EFOpenError&) {
        return true;
    }
}

// Opens the file without sharing for the whole conversion: no other conversion, in this process or
// another, can hold it meanwhile. A name that no longer names the file once it is held (another
// conversion renamed it meanwhile) is refused as a file held by another program.
std::unique_ptr<TZQVFileStream> HoldSource(const AnsiString& fileName, const AnsiString& backupName)
{
    std::unique_ptr<TZQVFileStream> source;
    try {
        source = std::make_unique<TZQVFileStream>(fileName, fmOpenRead);
    } catch (const EFOpenError&) {
        // Looked at in this order: a conversion that held the backup has put the file back under its name
        // before letting go.
        struct stat status;
        if (FileExists(backupName) && !IsHeld(backupName) && lstat(fileName.c_str(), &status) != 0 &&
            errno == ENOENT)
            throw EFOpenError(fileName, "it is missing, but its backup " + backupName +
                                            " exists (a conversion may have been interrupted)");
        throw;
    }
    RequireHeldUnderName(*source, fileName);
    return source;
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
            !(FileExists(temporaryName) && IsHeld(temporaryName)))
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
    const std::unique_ptr<char[]> piece(new char[CopyPieceSize]);
    const std::int64_t total = source.Size();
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

// Writes the converted copy beside the file, with the file's attributes, and commits it to disk. On
// failure or cancel the temporary file is removed again; the source is only read.
void WriteConvertedCopy(TZQVFileStream& source, const AnsiString& temporaryName, bool ansiToOem,
                        const TCodePagePair& pair, const TConversionMonitor& monitor)
{
    std::unique_ptr<TZQVFileStream> temporary = CreateTemporary(temporaryName, source);
    try {
        CopyMapped(source, *temporary, ansiToOem, pair, monitor);
        temporary->CopyAttributesFrom(source);
        if (monitor.KeepTimes)
            temporary->CopyTimesFrom(source);
        temporary->FlushBuffers();
        StopWhenCancelled(monitor);
        temporary.reset();
    } catch (...) {
        temporary.reset();
        DeleteFile(temporaryName);
        throw;
    }
}

// The last resort, where a file system can neither link nor rename over a file: the file takes its backup
// name and the temporary file then the file's name, neither rename replacing a file.
void RenameInTwoSteps(const AnsiString& fileName, const AnsiString& temporaryName,
                      const AnsiString& backupName)
{
    if (!RenameFile(fileName, backupName)) {
        const int error = errno;
        DeleteFile(temporaryName);
        RaiseRenameError(fileName, backupName, error);
    }
    if (!RenameFile(temporaryName, fileName))
        RaiseRenameError(temporaryName, fileName, errno,
                         ". The previous content is in " + backupName + ", the converted content in " +
                             temporaryName);
}

// Puts the complete temporary file in the file's place, the old content staying under the backup name.
// The backup is made a second name of the file, or a copy of it where the file system has no hard links,
// and the temporary file then replaces the file in one step: the file's name holds the whole old or the
// whole new content at every instant. Only where a file system cannot rename over a file either is the
// file renamed to its backup name first, and a crash between the two renames then leaves its name empty.
void ReplaceKeepingBackup(TZQVFileStream& source, const AnsiString& fileName, const AnsiString& temporaryName,
                          const AnsiString& backupName)
{
    // A backup that cannot be deleted makes the next step fail, which is reported.
    if (FileExists(backupName))
        DeleteFile(backupName);
    const bool linked = CreateHardLink(fileName, backupName);
    if (!linked) {
        const int error = errno;
        try {
            if (!HardLinksUnsupported(error))
                RaiseRenameError(fileName, backupName, error);
            CopyToNewFile(source, backupName);
        } catch (...) {
            DeleteFile(temporaryName);
            throw;
        }
    }
    if (ReplaceFile(temporaryName, fileName))
        return;
    const int error = errno;
    if (!linked && ReplacingRenameUnsupported(error) && DeleteFile(backupName)) {
        RenameInTwoSteps(fileName, temporaryName, backupName);
        return;
    }
    DeleteFile(temporaryName);
    RaiseRenameError(temporaryName, fileName, error);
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

    // Held until the file is in place, so that no other conversion reads it before that.
    const std::unique_ptr<TZQVFileStream> source = HoldSource(fileName, backupName);
    if (const auto backup = Identity(backupName)) {
        const auto made = FBackups.find(*backup);
        const auto named = FBackupNames.find(backupName);
        const AnsiString* madeFor = made != FBackups.end()        ? &made->second
                                    : named != FBackupNames.end() ? &named->second
                                                                  : nullptr;
        if (madeFor != nullptr)
            throw EConversionError("Cannot convert file " + fileName + ": its backup " + backupName +
                                   " holds the previous content of " + *madeFor +
                                   ", converted before in this batch");
    }
    WriteConvertedCopy(*source, temporaryName, ansiToOem, pair, monitor);
    ReplaceKeepingBackup(*source, fileName, temporaryName, backupName);
    if (const auto backup = Identity(backupName))
        FBackups[*backup] = fileName;
    FBackupNames[backupName] = fileName;
    CommitDirectoryOf(fileName);
}
