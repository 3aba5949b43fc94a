#pragma once
// The file stream of the conversion: reads a text file as lines ended by CR LF, writes lines with CR LF.

#include "platform/runtime/Classes.h"

// A line is the run of bytes up to the next CR LF pair; a lone CR or LF is part of the line.
// Reading goes in 1024-byte chunks from the position and seeks back to the byte after the CR LF, so the
// file position is the only state between calls (the base stream's buffer makes the re-reading cheap).
class TZQVFileStream : public TFileStream
{
public:
    using TFileStream::TFileStream;

    // The next line without its CR LF. Leaves the position after that CR LF, or at the end of the stream
    // when the rest has none; at the end it yields the empty line. Raises EReadError when a read brings
    // nothing before the end of the stream.
    AnsiString ReadLine();
    // Writes the line's bytes and CR LF; raises EWriteError when they cannot be written.
    void WriteLine(const AnsiString& line);
    // True when the position stands at the end of the stream.
    bool EndOfStream();
};
