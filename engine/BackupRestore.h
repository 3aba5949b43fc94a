#pragma once
// Undoes a conversion: the backup that it left beside a file goes back under the file's name.

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

// Swaps `fileName` and its backup (BackupFileName) in one step, so that the file's name holds the backup's
// content and the backup's name the content the file had, such as the converted text: nothing is lost,
// and restoring again swaps them back. Where the file is missing, the backup is renamed to its name. The
// file is held without sharing meanwhile, as a conversion holds it. Raises EConversionError when there is
// no backup or the backup name is the file's own name, EFOpenError when the file is held elsewhere, and
// EInOutError when the names cannot be swapped (nothing changed then) or the directory not committed.
void RestoreBackup(const AnsiString& fileName);
