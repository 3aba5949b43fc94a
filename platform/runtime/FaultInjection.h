#pragma once
// A seam through which tests make the file layer fail as a faulty disk would. The program never sets it.

#include "platform/runtime/AnsiString.h"

#include <functional>

// The file operations that can be made to fail. The name handed to the hook is the file the operation
// works on: the stream's file for its reads, writes and flushes; the file whose attributes are set; the
// old name of a rename or link.
enum class TFileOperation {
    Open,               // a file stream opening an existing file
    Create,             // a file stream creating a new file
    Read,               // a system read of a file stream
    Write,              // a system write of a file stream
    Flush,              // committing a file stream's data to disk
    Owner,              // setting a file's owner and group
    Mode,               // setting a file's permission bits
    AccessControl,      // copying the access control list onto a file
    ExtendedAttributes, // copying the extended attributes onto a file
    Times,              // setting a file's access and modification times
    Delete,             // removing a name from a folder
    Link,               // giving a file a second name
    Rename,             // renaming without replacing
    Exchange,           // swapping two names; the name is the first of the two
    Replace,            // renaming over a name
    SyncDirectory,      // committing a folder's names; the name is the folder
};

// Answers the errno value with which the operation on that file is to fail, or 0 to let it run.
using TFileFaultHook = std::function<int(TFileOperation operation, const AnsiString& fileName)>;

// Installs the hook (an empty one removes it). Not thread-safe: set it while no file operation runs.
void SetFileFaultHook(TFileFaultHook hook);
// The errno value the installed hook asks for, 0 without a hook.
int FileFault(TFileOperation operation, const AnsiString& fileName);
// True, with errno set to the fault, when the hook fails this operation.
bool FileFaulted(TFileOperation operation, const AnsiString& fileName);
