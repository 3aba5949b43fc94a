#include "platform/runtime/Directory.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FaultInjection.h"
#include "platform/runtime/SysUtils.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Takes back the name a failed move created, keeping the errno of the failure; always false.
bool RemoveNewName(int folder, const AnsiString& newName)
{
    const int error = errno;
    unlinkat(folder, newName.c_str(), 0);
    errno = error;
    return false;
}

// The flags of an open file or folder, as statx reported them and, where it does not, the inode flags.
TNameFlags FlagsOf(int folder, const char* name, int statxFlags)
{
    TNameFlags flags;
    struct statx status;
    if (statx(folder, name, statxFlags, STATX_TYPE, &status) != 0)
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
        const int handle = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

} // namespace

TDirectory::TDirectory(const AnsiString& path) : FPath(path)
{
    FHandle = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (FHandle < 0 || fstat(FHandle, &status) != 0) {
        const int error = errno;
        if (FHandle >= 0)
            close(FHandle);
        throw EFOpenError(path.empty() ? AnsiString(".") : path, TSystemReason{SysErrorMessage(error)});
    }
    FIdentity = {status.st_dev, status.st_ino};
}

TDirectory TDirectory::Holding(const AnsiString& fileName)
{
    return TDirectory(ExtractFileDir(fileName));
}

TDirectory::~TDirectory()
{
    if (FHandle >= 0)
        close(FHandle);
}

TDirectory::TDirectory(TDirectory&& other) noexcept
    : FPath(std::move(other.FPath)), FHandle(std::exchange(other.FHandle, -1)), FIdentity(other.FIdentity)
{}

AnsiString TDirectory::PathOf(const AnsiString& name) const
{
    if (FPath.empty())
        return name;
    return FPath.back() == '/' ? FPath + name : FPath + "/" + name;
}

long TDirectory::NameLimit() const
{
    const long limit = fpathconf(FHandle, _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

bool TDirectory::Delete(const AnsiString& name) const
{
    if (FileFaulted(TFileOperation::Delete, PathOf(name)))
        return false;
    return unlinkat(FHandle, name.c_str(), 0) == 0;
}

bool TDirectory::Rename(const AnsiString& oldName, const AnsiString& newName) const
{
    if (FileFaulted(TFileOperation::Rename, PathOf(oldName)))
        return false;
    if (renameat2(FHandle, oldName.c_str(), FHandle, newName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (!RenameFlagsUnsupported(errno))
        return false;
    // The file system does not know the no-replace flag. A hard link cannot replace an existing name
    // either, and removing the old name then completes the move.
    if (linkat(FHandle, oldName.c_str(), FHandle, newName.c_str(), 0) == 0) {
        if (unlinkat(FHandle, oldName.c_str(), 0) == 0)
            return true;
        return RemoveNewName(FHandle, newName);
    }
    if (!HardLinksUnsupported(errno))
        return false;
    // Nor hard links, as on FAT: an empty file of our own, created only where no file is, holds the new
    // name, and the rename replaces just that.
    const int placeholder =
        openat(FHandle, newName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return false;
    close(placeholder);
    if (renameat(FHandle, oldName.c_str(), FHandle, newName.c_str()) == 0)
        return true;
    return RemoveNewName(FHandle, newName);
}

bool TDirectory::Replace(const AnsiString& oldName, const AnsiString& newName) const
{
    if (FileFaulted(TFileOperation::Replace, PathOf(oldName)))
        return false;
    return renameat(FHandle, oldName.c_str(), FHandle, newName.c_str()) == 0;
}

bool TDirectory::Link(const AnsiString& existingName, const AnsiString& newName) const
{
    if (FileFaulted(TFileOperation::Link, PathOf(existingName)))
        return false;
    return linkat(FHandle, existingName.c_str(), FHandle, newName.c_str(), 0) == 0;
}

bool TDirectory::Exchange(const AnsiString& oneName, const AnsiString& otherName) const
{
    if (FileFaulted(TFileOperation::Exchange, PathOf(oneName)))
        return false;
    return renameat2(FHandle, oneName.c_str(), FHandle, otherName.c_str(), RENAME_EXCHANGE) == 0;
}

bool TDirectory::Sync() const
{
    int error = FileFault(TFileOperation::SyncDirectory, FPath.empty() ? AnsiString(".") : FPath);
    if (error == 0)
        error = fsync(FHandle) == 0 ? 0 : errno;
    // EINVAL: the file system cannot commit a directory at all (some shared folders); there is nothing
    // more to be done for it.
    errno = error;
    return error == 0 || error == EINVAL;
}

std::optional<TFileIdentity> TDirectory::IdentityOf(const AnsiString& name) const
{
    struct stat status;
    if (fstatat(FHandle, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return TFileIdentity{status.st_dev, status.st_ino};
}

unsigned TDirectory::KindOf(const AnsiString& name) const
{
    struct stat status;
    if (fstatat(FHandle, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

std::optional<AnsiString> TDirectory::SymbolicLinkTarget(const AnsiString& name) const
{
    struct stat status;
    if (fstatat(FHandle, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
        return std::nullopt;
    AnsiString target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = readlinkat(FHandle, name.c_str(), target.data(), target.size());
    target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return target;
}

TNameFlags TDirectory::NameFlags(const AnsiString& name) const
{
    return FlagsOf(FHandle, name.c_str(), AT_SYMLINK_NOFOLLOW);
}

TNameFlags TDirectory::Flags() const
{
    return FlagsOf(FHandle, ".", 0);
}
