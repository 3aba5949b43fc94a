#pragma once
// Converts a text file in place between the ANSI and OEM code pages; the previous content stays beside
// it under the backup name.

#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

// A file that cannot be converted without losing it, such as one whose backup name is its own name.
class EConversionError : public Exception
{
public:
    using Exception::Exception;
};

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
};

// The name of the temporary file: the extension replaced by ".TMP" (appended to a name without one).
AnsiString TemporaryFileName(const AnsiString& fileName);
// The name of the backup: "~" inserted after the extension's dot, a five-character result cut to four;
// ".~" for a name without extension.
AnsiString BackupFileName(const AnsiString& fileName);

// Rewrites the regular file `fileName` line by line (lines end at CR LF; each written with CR LF),
// mapping ANSI to OEM when `ansiToOem` is true, else OEM to ANSI, in bounded memory. The file is held
// without sharing throughout, so a second conversion of it fails as for a file held open. The converted
// file keeps the owner, group, permission bits, access control list and extended attributes of the
// original, or the conversion stops before any rename; it then replaces the file in one step, the
// original staying under the backup name (an earlier backup is replaced), as a second name of the file or,
// where the file system has no hard links, as a copy with its attributes and times. Every failure leaves
// either the old content under `fileName` or, when the file system can neither link nor rename over a
// file and only the last of two renames failed, the old content under the backup name and the new under
// the temporary name, as the message says. Raises EFOpenError, EFCreateError, EReadError, EWriteError,
// EInOutError, EConversionError, or EAbort when cancelled.
void ConvertFileInPlace(const AnsiString& fileName, bool ansiToOem,
                        const TCodePagePair& pair = SystemCodePagePair(),
                        const TConversionMonitor& monitor = {});

// One batch of conversions (the window's one press of Convert, or one zqv-convert call): remembers the
// backups that it made, so that a later file of the same batch whose backup name is one of them is refused
// (EConversionError) before anything of it changes.
class TConversionBatch
{
public:
    // As ConvertFileInPlace.
    void ConvertFile(const AnsiString& fileName, bool ansiToOem,
                     const TCodePagePair& pair = SystemCodePagePair(),
                     const TConversionMonitor& monitor = {});

private:
    // Device and inode of each backup made, with the file whose previous content it holds.
    std::map<std::pair<std::uint64_t, std::uint64_t>, AnsiString> FBackups;
    // The same by the backup's name: FAT and exFAT give a file that is read in again a new inode number.
    std::map<AnsiString, AnsiString> FBackupNames;
};
