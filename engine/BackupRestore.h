#pragma once
// Undoes a conversion: the backup that it left beside a file goes back under the file's name.

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"

// Swaps `fileName` and its backup (BackupFileName) in one step, so that the file's name holds the backup's
// content and the backup's name the content the file had, such as the converted text: nothing is lost,
// and restoring again swaps them back. On a file system that cannot swap two names in one step (FAT) the
// file is copied to its temporary name, the backup renamed over the file and the copy to the backup's name
// instead. Where the file is missing, the backup is renamed to its name. The file's folder is opened once
// and every step works in it; the file is held without sharing meanwhile, as a conversion holds it, and a
// file that another took the place of meanwhile is refused, every name put back. Content that an
// interrupted conversion left under a fresh name of the backup is dealt with first, as a conversion in
// `pair` (where known) deals with it: a backup older than such content is never restored. Raises
// EConversionError when there is no backup, the backup name is the file's own name or such content stands in
// the way, EFOpenError when the file is held elsewhere, EFCreateError, EReadError, EWriteError or EInOutError
// when the copy cannot be made (it is removed again, nothing else changed), and EInOutError when a rename
// fails (the message says where each content is) or the directory cannot be committed.
void RestoreBackup(const AnsiString& fileName, const TCodePagePair* pair);
