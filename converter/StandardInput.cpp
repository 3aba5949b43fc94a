/*
 * Splits one input descriptor into a replayable head and a live tail. The constructor blocks until
 * it has stored up to 1 MiB in an unlinked temporary file; Read then hands out that head before it
 * turns to the descriptor again. Of 1.5 MiB, 1 MiB comes from the file and the rest straight from
 * the input. Both phases fetch through ReadInput, so interruption and stopping work alike in them.
 */
#include "converter/StandardInput.h"

#include "platform/runtime/Classes.h"
#include "platform/runtime/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const InputName = "the standard input";

} // namespace

TStandardInput::TStandardInput(int input, const std::atomic<bool>& stop) : FInput(input), FStop(stop)
{
    const char* directory = std::getenv("TMPDIR");
    std::string name =
        std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/zqv-convert-XXXXXX";
    // mkostemp writes the chosen name into `name` itself, so the errors below show the real path.
    FReadAhead = mkostemp(name.data(), O_CLOEXEC);
    if (FReadAhead < 0)
        throw EFCreateError(name, std::strerror(errno));
    // Gone with the process, however it ends.
    unlink(name.c_str());

    // The guard judges at most the first LookAhead bytes, whatever they hold: the rest streams through.
    const std::unique_ptr<char[]> piece(new char[CopyPieceSize]);
    while (FReadAheadSize < LookAhead) {
        const std::size_t count = ReadInput(piece.get(), std::min(CopyPieceSize, LookAhead - FReadAheadSize));
        if (count == 0)
            break;
        for (std::size_t written = 0; written < count;) {
            // Writing at explicit offsets leaves the descriptor's own offset at 0, where a reader
            // through ReadAhead starts.
            const ssize_t n = pwrite(FReadAhead, piece.get() + written, count - written,
                                     static_cast<off_t>(FReadAheadSize + written));
            if (n < 0 && errno != EINTR)
                throw EFCreateError(name, std::strerror(errno));
            written += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        FReadAheadSize += count;
    }
}

TStandardInput::~TStandardInput()
{
    if (FReadAhead >= 0)
        close(FReadAhead);
}

THandleStream TStandardInput::ReadAhead() const
{
    return THandleStream(FReadAhead);
}

std::size_t TStandardInput::Read(char* buffer, std::size_t size)
{
    if (FReadAheadPosition == FReadAheadSize)
        return ReadInput(buffer, size);
    for (;;) {
        // The position is kept here, not in the descriptor, so what was read through ReadAhead
        // does not shift it.
        const ssize_t n = pread(FReadAhead, buffer, std::min(size, FReadAheadSize - FReadAheadPosition),
                                static_cast<off_t>(FReadAheadPosition));
        if (n > 0) {
            FReadAheadPosition += static_cast<std::size_t>(n);
            return static_cast<std::size_t>(n);
        }
        if (n == 0 || errno != EINTR)
            throw EReadError(std::string("Cannot read ") + InputName +
                             " read ahead: " + (n == 0 ? "it was cut short" : std::strerror(errno)));
    }
}

// One read: a pipe's bytes are passed on as they come.
std::size_t TStandardInput::ReadInput(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = read(FInput, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw EReadError(std::string("Cannot read ") + InputName + ": " + std::strerror(errno));
        // The flag is checked only after a signal interrupts the read; any other interruption just
        // retries.
        if (FStop)
            throw EAbort();
    }
}
