#pragma once
// Undoes a conversion: the backup that it left beside a file goes back under the file's name.

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Exceptions.h"

// Swaps `fileName` and its backup (BackupFileName) in one step, so that the file's name holds the backup's
// content and the backup's name the content the file had, such as the converted text: nothing is lost,
// and restoring again swaps them back. On a file system that cannot swap two names in one step (FAT) the
// file is copied to its temporary name, the backup renamed over the file and the copy to the backup's name
// instead. Where the file is missing, the backup is renamed to its name. The file is held without sharing
// meanwhile, as a conversion holds it. Raises EConversionError when there is no backup or the backup name
// is the file's own name, EFOpenError when the file is held elsewhere, EFCreateError, EReadError,
// EWriteError or EInOutError when the copy cannot be made (it is removed again, nothing else changed), and
// EInOutError when a rename fails (the message says where each content is) or the directory cannot be
// committed.
void RestoreBackup(const AnsiString& fileName);
