#pragma once
// Standard input as the converter's filter reads it: a first part read ahead into a private temporary
// file, where the guard can judge it as a file before anything is written, then the rest as it comes.

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Classes.h"

#include <atomic>
#include <cstddef>

class TStandardInput
{
public:
    // Reads `input` until its end or its first LookAhead bytes, into a temporary file of TMPDIR (else
    // /tmp) that has no name in its directory. Raises EReadError when the input cannot be read, EFCreateError
    // when the temporary file cannot be made or written, EAbort once `stop` is set while a read waits.
    TStandardInput(int input, const std::atomic<bool>& stop);
    ~TStandardInput();
    TStandardInput(const TStandardInput&) = delete;
    TStandardInput& operator=(const TStandardInput&) = delete;

    // The part read ahead, as a stream over its regular file that the guard reads as it reads a file.
    THandleStream ReadAhead() const;
    // The next bytes of the input, first those read ahead; 0 at its end. Raises as the constructor.
    std::size_t Read(char* buffer, std::size_t size);

    static constexpr std::size_t LookAhead = 1024 * 1024;

private:
    std::size_t ReadInput(char* buffer, std::size_t size);

    int FInput;
    const std::atomic<bool>& FStop;
    int FReadAhead = -1;
    std::size_t FReadAheadSize = 0;
    std::size_t FReadAheadPosition = 0;
};
