#pragma once
// Run-time file routines over the system's calls. Names are byte strings; '/' is the path delimiter.

#include "platform/runtime/AnsiString.h"

// The extension of a name: from its last dot to the end, provided no '/' follows that dot; else "".
AnsiString ExtractFileExt(const AnsiString& fileName);
// The name with its extension replaced by `extension`, or with `extension` appended when it has none.
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
// The last part of a name: what follows its last '/'.
AnsiString ExtractFileName(const AnsiString& fileName);
// The directory part of a name without its trailing '/' ("/" for a name in the root, "" for a bare name).
AnsiString ExtractFileDir(const AnsiString& fileName);

// True only for an existing regular file (after symbolic links).
bool FileExists(const AnsiString& fileName);

// True for the errno values with which a file system that has no hard links (FAT, exFAT) refuses one.
bool HardLinksUnsupported(int errorCode);
// True for the errno values with which a file system refuses to rename a file over an existing one.
bool ReplacingRenameUnsupported(int errorCode);
// True for the errno values with which the kernel or the file system refuses a flag of renameat2
// (RENAME_NOREPLACE, RENAME_EXCHANGE).
bool RenameFlagsUnsupported(int errorCode);
// The system's text for an errno value.
AnsiString SysErrorMessage(int errorCode);
