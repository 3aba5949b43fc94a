#pragma once
// The steps that the conversion and the restore of a file share: checking the file they hold, reporting
// a rename that failed, committing the directory.

#include "platform/runtime/Classes.h"

// Raises EFOpenError unless `held` is a regular file that `fileName` still names (no other file took the
// name between the look-up and the open).
void RequireHeldUnderName(const THandleStream& held, const AnsiString& fileName);
// Raises "Cannot rename file OLD to NEW: <reason>", followed by where the contents are.
[[noreturn]] void RaiseRenameError(const AnsiString& oldName, const AnsiString& newName, int error,
                                   const AnsiString& whereContentIs = AnsiString());
// Commits the names in the directory of `fileName` to disk; raises EInOutError when it cannot.
void CommitDirectoryOf(const AnsiString& fileName);
