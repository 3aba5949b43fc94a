#pragma once
// Converts a text file in place between the ANSI and OEM code pages; the previous content stays beside
// it under the backup name.

#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"

// A file that cannot be converted without losing it, such as one whose backup name is its own name.
class EConversionError : public Exception
{
public:
    using Exception::Exception;
};

// The name of the temporary file: the extension replaced by ".TMP" (appended to a name without one).
AnsiString TemporaryFileName(const AnsiString& fileName);
// The name of the backup: "~" inserted after the extension's dot, a five-character result cut to four;
// ".~" for a name without extension.
AnsiString BackupFileName(const AnsiString& fileName);

// Rewrites the regular file `fileName` line by line (lines end at CR LF; each written with CR LF),
// mapping ANSI to OEM when `ansiToOem` is true, else OEM to ANSI. The converted file keeps the
// permission bits (and owner where allowed) of the original, which becomes the backup; an earlier
// backup is replaced. Every failure leaves either the old content under `fileName` or, when only the
// last rename failed, the old content under the backup name and the new under the temporary name, as
// the message says. Raises EFOpenError, EFCreateError, EReadError, EWriteError, EInOutError or
// EConversionError.
void ConvertFileInPlace(const AnsiString& fileName, bool ansiToOem,
                        const TCodePagePair& pair = SystemCodePagePair());
