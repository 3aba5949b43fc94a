#pragma once
// Run-time file routines over the system's calls. Names are byte strings; '/' is the path delimiter.

#include "platform/runtime/AnsiString.h"

#include <optional>

// The extension of a name: from its last dot to the end, provided no '/' follows that dot; else "".
AnsiString ExtractFileExt(const AnsiString& fileName);
// The name with its extension replaced by `extension`, or with `extension` appended when it has none.
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
// The directory part of a name without its trailing '/' ("/" for a name in the root, "" for a bare name).
AnsiString ExtractFileDir(const AnsiString& fileName);

// True only for an existing regular file (after symbolic links).
bool FileExists(const AnsiString& fileName);
// Removes a file, never a directory; false (errno set) when it could not.
bool DeleteFile(const AnsiString& fileName);
// Renames a file; never replaces an existing target, also where the file system lacks a no-replace
// rename or hard links. False (errno set) when it could not.
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
// Renames a file over `newName`, replacing a file there in one step. False (errno set) when it could not.
bool ReplaceFile(const AnsiString& oldName, const AnsiString& newName);
// Gives an existing file the second name `newName`, which must be free. False (errno set) when it could not.
bool CreateHardLink(const AnsiString& existingName, const AnsiString& newName);
// True for the errno values with which a file system that has no hard links (FAT, exFAT) refuses one.
bool HardLinksUnsupported(int errorCode);
// True for the errno values with which a file system refuses to rename a file over an existing one.
bool ReplacingRenameUnsupported(int errorCode);
// True for the errno values with which the kernel or the file system refuses a flag of renameat2
// (RENAME_NOREPLACE, RENAME_EXCHANGE).
bool RenameFlagsUnsupported(int errorCode);
// Swaps the names of two existing files in one step: each name then holds what the other held. False
// (errno set, nothing changed) when it could not, EINVAL where the file system cannot swap names.
bool ExchangeFiles(const AnsiString& oneName, const AnsiString& otherName);
// Commits a directory's entries (names just created, renamed or removed) to disk; false (errno set) on
// failure. True where the file system cannot commit directories at all.
bool SyncDirectory(const AnsiString& directory);

// The text of the symbolic link under `fileName` (where it points, as written in the link), or nothing when
// no symbolic link stands under that name.
std::optional<AnsiString> SymbolicLinkTarget(const AnsiString& fileName);

// What the system tells of the file under a name itself, a symbolic link not followed: the flags that keep
// it from being renamed over, and whether it is mounted there on its own (a bind mount of one file).
struct TNameFlags
{
    bool Immutable = false;
    bool AppendOnly = false;
    bool MountPoint = false;
};
// All false where the file system does not say, or no file stands under the name.
TNameFlags NameFlags(const AnsiString& fileName);

// Commits every file of the file system that holds `fileName` to disk in one step (syncfs): cheaper than
// committing many small files one by one. False (errno set) on failure.
bool SyncFileSystemOf(const AnsiString& fileName);

// The system's text for an errno value.
AnsiString SysErrorMessage(int errorCode);
