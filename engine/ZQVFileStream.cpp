#include "engine/ZQVFileStream.h"

#include "platform/runtime/Exceptions.h"

#include <cstring>
#include <new>

namespace {

constexpr char LineEnd[] = {'\r', '\n'};

// The offset of the first CR LF in `data`, or its size when there is none.
std::size_t FindLineEnd(std::string_view data)
{
    for (std::size_t from = 0; from + 1 < data.size(); ++from) {
        const void* cr = std::memchr(data.data() + from, '\r', data.size() - from - 1);
        if (cr == nullptr)
            break;
        from = static_cast<std::size_t>(static_cast<const char*>(cr) - data.data());
        if (data[from + 1] == '\n')
            return from;
    }
    return data.size();
}

} // namespace

AnsiString TZQVFileStream::ReadLine()
{
    AnsiString line;
    ReadLine(line);
    // Room reserved for a long line beyond its end goes back: the caller may keep many lines.
    line.shrink_to_fit();
    return line;
}

void TZQVFileStream::ReadLine(AnsiString& line)
{
    line.clear();
    // The line is gathered from the base stream's buffer, each byte copied once; a piece without CR LF
    // is taken whole and the search goes on in the next one.
    for (;;) {
        const std::string_view held = PeekBuffer();
        if (held.empty()) {
            if (EndOfStream())
                return;
            throw EReadError("Stream read error in file " + FileName() +
                             ": nothing could be read before the end of the file");
        }
        // A CR that ended the previous piece and an LF that begins this one are a pair.
        if (held.front() == LineEnd[1] && !line.empty() && line.back() == LineEnd[0]) {
            line.pop_back();
            Seek(1, soFromCurrent);
            return;
        }
        const std::size_t end = FindLineEnd(held);
        line.append(held.data(), end);
        if (end < held.size()) {
            Seek(static_cast<std::int64_t>(end + sizeof LineEnd), soFromCurrent);
            return;
        }
        Seek(static_cast<std::int64_t>(end), soFromCurrent);
        if (EndOfStream())
            return;
        ReserveRest(line);
    }
}

void TZQVFileStream::ReserveRest(AnsiString& line)
{
    // A line that has outgrown the buffer may run to the end of the file, as in one with LF-only line
    // ends. Room for that at once spares copying the line into a new string each time it outgrows one;
    // room the line does not reach is never touched and takes no memory. Where the system refuses that
    // much room, the line grows as it goes.
    const std::int64_t rest = Size() - Position();
    if (rest <= 0 || line.capacity() - line.size() >= static_cast<std::uint64_t>(rest))
        return;
    try {
        line.reserve(line.size() + static_cast<std::size_t>(rest));
    } catch (const std::bad_alloc&) {
        // Only a saving: the line grows as it goes.
    }
}

void TZQVFileStream::WriteLine(const AnsiString& line)
{
    Write(line.data(), line.size());
    Write(LineEnd, sizeof LineEnd);
}

bool TZQVFileStream::EndOfStream()
{
    return Position() == Size();
}
