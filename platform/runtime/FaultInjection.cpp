/*
 * Holds one process-wide hook and passes on its answer as an errno value; without a hook, every
 * operation is let run.
 */
#include "platform/runtime/FaultInjection.h"

#include <cerrno>
#include <utility>

namespace {

TFileFaultHook& InstalledHook()
{
    static TFileFaultHook hook;
    return hook;
}

} // namespace

void SetFileFaultHook(TFileFaultHook hook)
{
    InstalledHook() = std::move(hook);
}

int FileFault(TFileOperation operation, const AnsiString& fileName)
{
    const TFileFaultHook& hook = InstalledHook();
    return hook ? hook(operation, fileName) : 0;
}

bool FileFaulted(TFileOperation operation, const AnsiString& fileName)
{
    const int fault = FileFault(operation, fileName);
    // Without a fault, errno keeps the value it had.
    if (fault != 0)
        errno = fault;
    return fault != 0;
}
