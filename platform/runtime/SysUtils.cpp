#include "platform/runtime/SysUtils.h"

#include "platform/runtime/FaultInjection.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::size_t ExtensionStart(const AnsiString& fileName)
{
    const std::size_t found = fileName.find_last_of("./");
    return found != AnsiString::npos && fileName[found] == '.' ? found : fileName.size();
}

// True, with errno set to the fault, when the fault seam fails this operation.
bool Faulted(TFileOperation operation, const AnsiString& fileName)
{
    const int fault = FileFault(operation, fileName);
    if (fault != 0)
        errno = fault;
    return fault != 0;
}

// Takes back the name a failed move created, keeping the errno of the failure; always false.
bool RemoveNewName(const AnsiString& newName)
{
    const int error = errno;
    unlink(newName.c_str());
    errno = error;
    return false;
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

bool DeleteFile(const AnsiString& fileName)
{
    if (Faulted(TFileOperation::Delete, fileName))
        return false;
    return unlink(fileName.c_str()) == 0;
}

bool RenameFile(const AnsiString& oldName, const AnsiString& newName)
{
    if (Faulted(TFileOperation::Rename, oldName))
        return false;
    if (renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (!RenameFlagsUnsupported(errno))
        return false;
    // The file system does not know the no-replace flag. A hard link cannot replace an existing name
    // either, and removing the old name then completes the move.
    if (link(oldName.c_str(), newName.c_str()) == 0) {
        if (unlink(oldName.c_str()) == 0)
            return true;
        return RemoveNewName(newName);
    }
    if (!HardLinksUnsupported(errno))
        return false;
    // Nor hard links, as on FAT: an empty file of our own, created only where no file is, holds the new
    // name, and the rename replaces just that.
    const int placeholder = open(newName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return false;
    close(placeholder);
    if (rename(oldName.c_str(), newName.c_str()) == 0)
        return true;
    return RemoveNewName(newName);
}

bool ReplaceFile(const AnsiString& oldName, const AnsiString& newName)
{
    if (Faulted(TFileOperation::Replace, oldName))
        return false;
    return rename(oldName.c_str(), newName.c_str()) == 0;
}

bool CreateHardLink(const AnsiString& existingName, const AnsiString& newName)
{
    if (Faulted(TFileOperation::Link, existingName))
        return false;
    return link(existingName.c_str(), newName.c_str()) == 0;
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

bool ExchangeFiles(const AnsiString& oneName, const AnsiString& otherName)
{
    if (Faulted(TFileOperation::Exchange, oneName))
        return false;
    return renameat2(AT_FDCWD, oneName.c_str(), AT_FDCWD, otherName.c_str(), RENAME_EXCHANGE) == 0;
}

bool SyncDirectory(const AnsiString& directory)
{
    int error = FileFault(TFileOperation::SyncDirectory, directory);
    if (error == 0) {
        const int handle =
            open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle < 0)
            return false;
        error = fsync(handle) == 0 ? 0 : errno;
        close(handle);
    }
    // EINVAL: the file system cannot commit a directory at all (some shared folders); there is nothing
    // more to be done for it.
    errno = error;
    return error == 0 || error == EINVAL;
}

std::optional<AnsiString> SymbolicLinkTarget(const AnsiString& fileName)
{
    struct stat status;
    if (lstat(fileName.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return std::nullopt;
    AnsiString target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = readlink(fileName.c_str(), target.data(), target.size());
    if (length < 0)
        return AnsiString();
    target.resize(static_cast<std::size_t>(length));
    return target;
}

TNameFlags NameFlags(const AnsiString& fileName)
{
    TNameFlags flags;
    struct statx status;
    if (statx(AT_FDCWD, fileName.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &status) != 0)
        return flags;
    const auto has = [&](std::uint64_t attribute) {
        return (status.stx_attributes_mask & attribute) != 0 && (status.stx_attributes & attribute) != 0;
    };
    flags.Immutable = has(STATX_ATTR_IMMUTABLE);
    flags.AppendOnly = has(STATX_ATTR_APPEND);
    flags.MountPoint = has(STATX_ATTR_MOUNT_ROOT);
    // Some file systems keep these flags without reporting them through statx.
    const bool reported = (status.stx_attributes_mask & STATX_ATTR_IMMUTABLE) != 0 &&
                          (status.stx_attributes_mask & STATX_ATTR_APPEND) != 0;
    if (!reported && (S_ISREG(status.stx_mode) || S_ISDIR(status.stx_mode))) {
        const int handle = open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        int inode = 0;
        if (handle >= 0 && ioctl(handle, FS_IOC_GETFLAGS, &inode) == 0) {
            flags.Immutable = flags.Immutable || (inode & FS_IMMUTABLE_FL) != 0;
            flags.AppendOnly = flags.AppendOnly || (inode & FS_APPEND_FL) != 0;
        }
        if (handle >= 0)
            close(handle);
    }
    return flags;
}

bool SyncFileSystemOf(const AnsiString& fileName)
{
    const int handle = open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    const int error = syncfs(handle) == 0 ? 0 : errno;
    close(handle);
    errno = error;
    return error == 0;
}

AnsiString SysErrorMessage(int errorCode)
{
    char buffer[256];
    return strerror_r(errorCode, buffer, sizeof buffer);
}
