/*
 * Splits file names as plain text, without asking the system, and sorts errno values into the
 * cases where another way of linking or renaming may be tried.
 */
#include "platform/runtime/SysUtils.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

std::size_t ExtensionStart(const AnsiString& fileName)
{
    // Whichever of "." and "/" comes last decides: "a.d/file" has no extension, "a.tar.gz" has
    // ".gz".
    const std::size_t found = fileName.find_last_of("./");
    return found != AnsiString::npos && fileName[found] == '.' ? found : fileName.size();
}

} // namespace

AnsiString ExtractFileExt(const AnsiString& fileName)
{
    return fileName.substr(ExtensionStart(fileName));
}

AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension)
{
    return fileName.substr(0, ExtensionStart(fileName)) + extension;
}

AnsiString ExtractFileName(const AnsiString& fileName)
{
    // For a bare name rfind gives npos, and adding 1 wraps to 0, so the whole name is returned.
    return fileName.substr(fileName.rfind('/') + 1);
}

AnsiString ExtractFileDir(const AnsiString& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    if (slash == AnsiString::npos)
        return AnsiString();
    return fileName.substr(0, slash == 0 ? 1 : slash);
}

bool FileExists(const AnsiString& fileName)
{
    struct stat status;
    return stat(fileName.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool HardLinksUnsupported(int errorCode)
{
    return errorCode == EPERM || errorCode == EOPNOTSUPP || errorCode == ENOTSUP || errorCode == ENOSYS ||
           errorCode == EMLINK;
}

bool ReplacingRenameUnsupported(int errorCode)
{
    return errorCode == EEXIST || errorCode == EOPNOTSUPP || errorCode == ENOTSUP;
}

bool RenameFlagsUnsupported(int errorCode)
{
    return errorCode == EINVAL || errorCode == ENOSYS;
}

AnsiString SysErrorMessage(int errorCode)
{
    char buffer[256];
    // This strerror_r returns the text, which need not be in the buffer, so its result is what
    // counts.
    return strerror_r(errorCode, buffer, sizeof buffer);
}
