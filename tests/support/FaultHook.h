#pragma once
// The file layer's fault hook for the life of one object, so that no test leaves it behind, also when
// a check fails halfway.

#include "platform/runtime/FaultInjection.h"

#include <utility>

class TFaultHook
{
public:
    // Installs nothing: the end still removes a hook installed meanwhile.
    TFaultHook() = default;
    explicit TFaultHook(TFileFaultHook hook) { SetFileFaultHook(std::move(hook)); }
    ~TFaultHook() { SetFileFaultHook(nullptr); }
    TFaultHook(const TFaultHook&) = delete;
    TFaultHook& operator=(const TFaultHook&) = delete;
};
