#pragma once
// The file stream of the conversion: reads a text file as lines ended by CR LF, writes lines with CR LF.

#include "platform/runtime/Classes.h"

// A line is the run of bytes up to the next CR LF pair; a lone CR or LF is part of the line.
// Lines are found in the base stream's buffer and the position moves to the byte after their CR LF, so
// the file position is the only state between calls. Final, so that its calls of the base stream's
// Write and Seek are direct and inline.
class TZQVFileStream final : public TFileStream
{
public:
    using TFileStream::TFileStream;

    // The next line without its CR LF. Leaves the position after that CR LF, or at the end of the stream
    // when the rest has none; at the end it yields the empty line. Raises EReadError when a read brings
    // nothing before the end of the stream.
    AnsiString ReadLine();
    // The same into `line`, whose storage is reused from one line to the next.
    void ReadLine(AnsiString& line);
    // Writes the line's bytes and CR LF; raises EWriteError when they cannot be written.
    void WriteLine(const AnsiString& line);
    // True when the position stands at the end of the stream.
    bool EndOfStream();

private:
    void ReserveRest(AnsiString& line);
};
