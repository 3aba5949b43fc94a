#pragma once
// The exception classes of the platform layer. Each carries the message the user is shown.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// An operation not allowed in the object's current state, such as a control without a window.
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};
