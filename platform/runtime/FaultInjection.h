#pragma once
// A seam through which tests make the file layer fail as a faulty disk would. The program never sets it.

#include "platform/runtime/SysUtils.h"

#include <functional>

enum class TFileOperation {
    Read,   // a system read of a file stream; the name is the stream's file name
    Rename, // RenameFile and ExchangeFiles; the name is the old (the first) name
};

// Answers the errno value with which the operation on that file is to fail, or 0 to let it run.
using TFileFaultHook = std::function<int(TFileOperation operation, const AnsiString& fileName)>;

// Installs the hook (an empty one removes it). Not thread-safe: set it while no file operation runs.
void SetFileFaultHook(TFileFaultHook hook);
// The errno value the installed hook asks for, 0 without a hook.
int FileFault(TFileOperation operation, const AnsiString& fileName);
