#pragma once
// Why a file is not converted, where no system call failed.

#include "platform/runtime/Exceptions.h"

#include <string>
#include <utility>

// A file that cannot be converted without losing it, such as one whose backup name is its own name.
class EConversionError : public Exception
{
public:
    using Exception::Exception;
    // The message followed by why, where the system says it (a name that is no regular file).
    EConversionError(const std::string& message, TSystemReason reason) : Exception(message, std::move(reason))
    {}
};

// A file that is exactly the conversion of its backup in the direction asked: converting it again would
// leave the original in no file.
class EAlreadyConverted : public EConversionError
{
public:
    using EConversionError::EConversionError;
};

// A text with a character that the target code page lacks, refused as TMappingOptions::Strict asks: the
// message names the first such character and its line.
class EInexactText : public EConversionError
{
public:
    using EConversionError::EConversionError;
};
