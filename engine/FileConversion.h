#pragma once
// Converts a text file in place between the ANSI and OEM code pages; the previous content stays beside
// it under the backup name.

#include "engine/CharSetMapping.h"
#include "engine/ConversionError.h"
#include "engine/ZQVFileStream.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Directory.h"
#include "platform/runtime/Exceptions.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// What a caller may watch and steer while one file converts; every member optional.
struct TConversionMonitor
{
    // Called on the converting thread with the bytes of the source read so far and the source's size,
    // at most about every 1 MiB and once at the end of the copy.
    std::function<void(std::int64_t done, std::int64_t total)> Progress;
    // Looked at between pieces of the copy; once true the conversion stops before any backup or rename
    // step, removes the temporary file it created and raises EAbort. Once the renames begin, the file
    // finishes.
    const std::atomic<bool>* Cancel = nullptr;
    // Gives the converted file the access and modification times of the original, instead of the time
    // of the conversion.
    bool KeepTimes = false;
    // Asked on the converting thread when the file is exactly the conversion of its backup in this
    // direction and converting it again would change it: true converts it all the same. Without it such a
    // file is refused with EAlreadyConverted, before anything changes.
    std::function<bool()> ConvertAgain;
};

// The name of the temporary file: the extension replaced by ".TMP" (appended to a name without one). A dot
// file (".profile", which would give ".TMP" like every other) and a name too long for that get a name of
// their own beside the file instead: a part of the name, a number drawn from the whole name and ".TMP".
AnsiString TemporaryFileName(const AnsiString& fileName);
// The name of the backup: "~" inserted after the extension's dot, a five-character result cut to four;
// ".~" for a name without extension.
AnsiString BackupFileName(const AnsiString& fileName);

// The file that a conversion of `fileName` is to work on. A symbolic link is never converted itself: it is
// refused ("F is a symbolic link to T; not converted") unless `follow` is set, and then the file it leads
// to is converted in its own place (backup beside it), a link that leads nowhere being refused. Raises
// EConversionError.
AnsiString FileToConvert(const AnsiString& fileName, bool follow);

// A file of a batch held for its conversion, from the look at its name to its place: its folder held open,
// the file held without sharing. Whatever the path's parents become meanwhile, every step works in that
// folder, on that file.
class THeldFile
{
public:
    ~THeldFile();
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

    // The name as the caller gave it.
    const AnsiString& FileName() const { return FFileName; }
    // The held file's content, for the guard or a preview to read; the conversion reads it from its start.
    THandleStream& Content();
    // How many names the file has: a conversion gives only this one the converted content.
    unsigned NameCount() const;
    // True when the file is exactly the conversion of its backup in direction `ansiToOem` of `pair` with
    // `options`, and differs from it: converting it again would leave the backup's content, its original,
    // in no file. What the conversion refuses unless asked to convert again. Reads the file and its
    // backup, as the conversion does while it copies.
    bool IsConvertedFromBackup(bool ansiToOem, const TCodePagePair& pair,
                               const TMappingOptions& options) const;
    // Tries, leaving no trace, what converting the file would need of its folder: a free temporary name, a
    // new file there with the file's owner, group, permission bits, access control list and extended
    // attributes. Raises EFCreateError or EInOutError as the conversion would.
    void Rehearse() const;

private:
    friend class TConversionBatch;
    friend class TStagedConversion;

    // What a file is held for.
    enum class THoldPurpose { Convert, Preview };
    THeldFile() = default;

    std::shared_ptr<const TDirectory> FFolder;
    AnsiString FFileName;
    // Names in the folder: the file's, its temporary file's and its backup's.
    AnsiString FName;
    AnsiString FTemporaryName;
    AnsiString FBackupName;
    std::unique_ptr<TZQVFileStream> FSource;
    // The file as it was when it was held; any write since changes it.
    TFileStamp FOpened;
    TFileIdentity FIdentity;
};

// Rewrites the regular file `fileName` line by line (lines end at CR LF; each written with CR LF, or with
// LF as `options.LineEnds` says), mapping ANSI to OEM when `ansiToOem` is true, else OEM to ANSI, in
// bounded memory. Returns how many characters the target code page lacks, each written as a look-alike or
// "?"; with `options.Strict` a file with any is refused (EInexactText) and left as it was. The file is held
// without sharing throughout, so a second conversion of it fails as for a file held open. A symbolic link,
// a file that cannot be renamed over (immutable, append-only, mounted on its own, in an immutable or
// append-only directory) and a file written to meanwhile are refused, leaving every name as it was. The
// converted file keeps the owner, group, permission bits, access control list and extended attributes of
// the original, or the conversion stops before any rename. It replaces the file in one step once its data
// is on disk; the original is kept under a new name first (a second name of the file or, where the file
// system has no hard links, a copy with its attributes and times) and only then takes the backup name,
// replacing an earlier backup: a failure before that costs no earlier backup. A file replaced under its
// name meanwhile (an editor's save) is refused, the new file left under the name. Raises EFOpenError,
// EFCreateError, EReadError, EWriteError, EInOutError, EConversionError, or EAbort when cancelled.
std::int64_t ConvertFileInPlace(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                                const TMappingOptions& options = {}, const TConversionMonitor& monitor = {});

// A file of a batch that could not be put in place, with the exception that says why.
struct TConversionFailure
{
    AnsiString FileName;
    std::exception_ptr Error;
};

class TStagedConversion;

// What a file is held for.
enum class THoldPurpose { Convert, Preview };

// One batch of conversions (the window's one press of Convert, or one zqv-convert call): remembers the
// backups that it made, so that a file of the same batch that is one of them, by name or as the same
// file, or whose backup name is one of them, is refused (EConversionError) before anything of it changes.
class TConversionBatch
{
public:
    TConversionBatch();
    // Staged files not yet committed are left as they were; their temporary files are removed.
    ~TConversionBatch();
    TConversionBatch(const TConversionBatch&) = delete;
    TConversionBatch& operator=(const TConversionBatch&) = delete;

    // As ConvertFileInPlace: the file is in place, or left as it was, when this returns.
    std::int64_t ConvertFile(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                             const TMappingOptions& options = {}, const TConversionMonitor& monitor = {});

    // Opens the file's folder, then the file in it without sharing, after refusing (EConversionError) what
    // is not to be converted: a symbolic link, a backup that this batch made or is to make or a file whose
    // backup name is one, a file whose backup name would be too long for the folder, one that cannot be
    // put in place. Content that an interrupted conversion of the file left under a fresh name is dealt
    // with first: moved to the backup name where the file is certainly its conversion in `pair`, else the
    // file is refused with a message that names it. Raises as ConvertFile does.
    // For a preview, such content is only looked at.
    std::unique_ptr<THeldFile> Hold(const AnsiString& fileName, const TCodePagePair& pair,
                                    THoldPurpose purpose = THoldPurpose::Convert);

    // For many files: writes the converted copy of the file beside it and holds the file, raising as
    // ConvertFile does for what fails meanwhile (the file then left as it was). The copies of a group of
    // staged files go to disk together before any of them takes its file's place, which Commit does, or
    // Stage itself when the group is full or a staged file stands in the way of this one. Returns the
    // characters substituted, as ConvertFileInPlace.
    std::int64_t Stage(std::unique_ptr<THeldFile> file, bool ansiToOem, const TCodePagePair& pair,
                       const TMappingOptions& options = {}, const TConversionMonitor& monitor = {});
    // Commits the staged copies to disk, puts each in its file's place as ConvertFile does and commits the
    // directories. Answers the files that failed since the last call, here or in a Stage's commit, in
    // order; every other staged file is converted and on disk.
    std::vector<TConversionFailure> Commit();

private:
    // A name in a folder, whatever path led to the folder.
    struct TFolderName
    {
        TFileIdentity Folder;
        AnsiString Name;
        bool operator<(const TFolderName& other) const
        {
            return Folder == other.Folder ? Name < other.Name : Folder < other.Folder;
        }
    };

    // The folder that holds `fileName`, held open; the files of one folder share it.
    std::shared_ptr<const TDirectory> FolderOf(const AnsiString& fileName);
    // Names in the folder that an interrupted conversion may have left (seen once, when the batch first
    // comes to the folder).
    const std::vector<AnsiString>& LeftNamesIn(const TDirectory& folder);
    // Puts the staged files in place, adding those that fail to FFailures.
    void CommitStaged();
    // Raises EConversionError when the file, its name or its backup name is a backup that this batch made
    // or is to make.
    void RefuseOwnBackup(const THeldFile& file, const std::optional<TFileIdentity>& identity) const;
    // True when a staged file's temporary file has the name of the file or of its temporary file.
    bool StagedInTheWay(const THeldFile& file) const;

    std::shared_ptr<const TDirectory> FLastFolder;
    std::map<TFileIdentity, std::vector<AnsiString>> FLeftNames;
    std::vector<std::unique_ptr<TStagedConversion>> FStaged;
    // The staged files' temporary files, by name and as files.
    std::set<TFolderName> FStagedTemporaryNames;
    std::set<TFileIdentity> FStagedTemporaries;
    std::vector<TConversionFailure> FFailures;
    // Each backup made or to be made, as a file and by its name (FAT and exFAT give a file that is read in
    // again a new inode number), with the file whose previous content it holds.
    std::map<TFileIdentity, std::pair<AnsiString, AnsiString>> FBackups;
    std::map<TFolderName, AnsiString> FBackupNames;
};
