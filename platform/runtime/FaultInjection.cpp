#include "platform/runtime/FaultInjection.h"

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
