#include "engine/ZQVFileStream.h"

#include "platform/runtime/Exceptions.h"

#include <cstring>

namespace {

constexpr std::size_t kChunkSize = 1024;
constexpr char kLineEnd[] = {'\r', '\n'};

// The offset of the first CR LF in data[from, length), or length when there is none.
std::size_t FindLineEnd(const char* data, std::size_t from, std::size_t length)
{
    while (from + 1 < length) {
        const void* cr = std::memchr(data + from, '\r', length - from - 1);
        if (cr == nullptr)
            break;
        from = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
        if (data[from + 1] == '\n')
            return from;
        ++from;
    }
    return length;
}

// Moves the position from just after the `length` bytes read back to just after the CR LF at `end`.
void SeekPastLineEnd(TStream& stream, std::size_t end, std::size_t length)
{
    stream.Seek(static_cast<std::int64_t>(end + sizeof kLineEnd) - static_cast<std::int64_t>(length),
                soFromCurrent);
}

} // namespace

AnsiString TZQVFileStream::ReadLine()
{
    char chunk[kChunkSize];
    std::size_t length = Read(chunk, kChunkSize);
    std::size_t end = FindLineEnd(chunk, 0, length);
    if (end < length) {
        SeekPastLineEnd(*this, end, length);
        return AnsiString(chunk, end);
    }
    // A long line: gather further chunks, searching only the new bytes and the one before them, which
    // may be the CR of a pair split between chunks.
    AnsiString line(chunk, length);
    while (!EndOfStream()) {
        const std::size_t searchFrom = length == 0 ? 0 : length - 1;
        line.resize(length + kChunkSize);
        const std::size_t count = Read(&line[length], kChunkSize);
        if (count == 0)
            throw EReadError("Stream read error in file " + FileName() +
                             ": nothing could be read before the end of the file");
        length += count;
        end = FindLineEnd(line.data(), searchFrom, length);
        if (end < length) {
            SeekPastLineEnd(*this, end, length);
            line.resize(end);
            return line;
        }
    }
    line.resize(length);
    return line;
}

void TZQVFileStream::WriteLine(const AnsiString& line)
{
    Write(line.data(), line.size());
    Write(kLineEnd, sizeof kLineEnd);
}

bool TZQVFileStream::EndOfStream()
{
    return Position() == Size();
}
