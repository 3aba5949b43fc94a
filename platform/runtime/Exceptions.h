#pragma once
// The exception classes of the platform layer. Each carries the message the user is shown.

#include <stdexcept>
#include <string>
#include <utility>

// The system's own words for why it refused an operation ("Permission denied").
struct TSystemReason
{
    std::string Text;
};

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
    // Why the system refused, where the message leaves it out: the window and the command line add it after
    // the message. Empty when there is nothing to add.
    const std::string& SystemReason() const { return FSystemReason; }
    // The message followed by the system's reason, where there is one, as the user reads it.
    std::string MessageWithReason() const
    {
        return FSystemReason.empty() ? Message() : Message() + ": " + FSystemReason;
    }

protected:
    Exception(const std::string& message, TSystemReason reason)
        : std::runtime_error(message), FSystemReason(std::move(reason.Text))
    {}

private:
    std::string FSystemReason;
};

// An operation not allowed in the object's current state, such as a control without a window.
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

// "Operation aborted": the user stopped an operation. The silent exception: it is not shown.
class EAbort : public Exception
{
public:
    EAbort() : Exception("Operation aborted") {}
};

// A stream could not do what was asked of it.
class EStreamError : public Exception
{
public:
    explicit EStreamError(const std::string& message) : Exception(message) {}

protected:
    EStreamError(const std::string& message, TSystemReason reason) : Exception(message, std::move(reason)) {}
};

// "Cannot open file %s": an existing file could not be opened (missing, held without sharing, no access).
class EFOpenError : public EStreamError
{
public:
    explicit EFOpenError(const std::string& fileName) : EStreamError("Cannot open file " + fileName) {}
    // The same followed by why, for a cause the user can see to.
    EFOpenError(const std::string& fileName, const std::string& reason)
        : EStreamError("Cannot open file " + fileName + ": " + reason)
    {}
    EFOpenError(const std::string& fileName, TSystemReason reason)
        : EStreamError("Cannot open file " + fileName, std::move(reason))
    {}
};

// "Cannot create file %s": a new file could not be created, also when the name is already taken.
class EFCreateError : public EStreamError
{
public:
    explicit EFCreateError(const std::string& fileName) : EStreamError("Cannot create file " + fileName) {}
    // The same followed by why, for a cause the user can see to.
    EFCreateError(const std::string& fileName, const std::string& reason)
        : EStreamError("Cannot create file " + fileName + ": " + reason)
    {}
    EFCreateError(const std::string& fileName, TSystemReason reason)
        : EStreamError("Cannot create file " + fileName, std::move(reason))
    {}
};

// The system refused a read, or a read delivered nothing before the end of the file.
class EReadError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

// The system refused a write or wrote less than asked; also a failed flush to disk.
class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

// A file routine outside the streams failed: setting a file's mode, renaming, committing a directory.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};
