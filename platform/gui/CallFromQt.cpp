/*
 * Keeps one process-wide display function, which CallFromQt calls for an exception that leaves the
 * code it runs.
 */
#include "platform/gui/CallFromQt.h"

#include <exception>

namespace {

std::function<void()>& Display()
{
    static std::function<void()> display;
    return display;
}

} // namespace

bool CallFromQt(const std::function<void()>& code)
{
    try {
        code();
        return true;
    } catch (...) {
        if (!Display())
            std::terminate();
        // Still inside the catch block, so the display can rethrow the exception to examine it.
        Display()();
        return false;
    }
}

void SetExceptionDisplay(std::function<void()> display)
{
    Display() = std::move(display);
}
