/*
 * Reads and writes files through buffered streams, checks sharing when a file is opened by name,
 * and carries attributes and times from one file to another. A stream passes its own position to
 * pread and pwrite, so the descriptor's offset plays no part. One buffer serves reading and
 * writing, and bytes waiting in it are written out before it is refilled or attributes are set.
 * Streams opened by name are listed in one registry for the whole process until they are
 * destroyed. FileFault can supply an errno value that is then handled like a failure of the system
 * call.
 */
#include "platform/runtime/Classes.h"

#include "platform/runtime/Directory.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FaultInjection.h"
#include "platform/runtime/SysUtils.h"

#include <acl/libacl.h>
#include <algorithm>
#include <attr/libattr.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Bytes written between two hand-overs to the disk (THandleStream::StartWriteBack).
constexpr std::int64_t WriteBackStride = 8 * 1024 * 1024;

// Access bits, as held by a stream and as granted to others by its share value.
constexpr unsigned AccessRead = 1;
constexpr unsigned AccessWrite = 2;
constexpr unsigned AccessAll = AccessRead | AccessWrite;

// Device and Inode tell whether two entries concern the same file; Handle is the key by which
// Remove finds an entry.
struct TShareEntry
{
    int Handle;
    dev_t Device;
    ino_t Inode;
    unsigned Access; // what this stream does with the file
    unsigned Shared; // what it lets the others do
};

// The file streams of the process that hold a file with less than full sharing.
class TShareRegistry
{
public:
    // Admits the entry when it agrees with every stream on the same file and the advisory lock is
    // free; false when the file is held in a way that excludes it.
    bool Admit(const TShareEntry& entry)
    {
        // Held over both the check and the insertion: otherwise two threads opening one file could
        // each pass the check before either is listed.
        const std::lock_guard<std::mutex> guard(FMutex);
        for (const TShareEntry& held : FEntries) {
            if (held.Device != entry.Device || held.Inode != entry.Inode)
                continue;
            // Both directions must agree. A new reader that denies writing (access 1, shared 1)
            // meets a held read-write stream that shares all (access 3, shared 3): 1 & ~3 is 0,
            // but 3 & ~1 is 2, so the newcomer is refused.
            if ((entry.Access & ~held.Shared) != 0 || (held.Access & ~entry.Shared) != 0)
                return false;
        }
        if (entry.Shared != AccessAll) {
            // LOCK_NB makes flock answer at once instead of waiting. Only EWOULDBLOCK means that
            // the file is held; another error, as from a file system without locks, does not
            // refuse it.
            const int lock = entry.Shared == 0 ? LOCK_EX : LOCK_SH;
            if (flock(entry.Handle, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK)
                return false;
        }
        // Streams that share everything are listed too, since a later stream that denies something
        // has to be checked against their access.
        FEntries.push_back(entry);
        return true;
    }

    void Remove(int handle)
    {
        const std::lock_guard<std::mutex> guard(FMutex);
        FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(),
                                      [handle](const TShareEntry& held) { return held.Handle == handle; }),
                       FEntries.end());
    }

private:
    std::mutex FMutex;
    std::vector<TShareEntry> FEntries;
};

// The registry is built on first use, and the language makes that first call work from several
// threads at once.
TShareRegistry& ShareRegistry()
{
    static TShareRegistry registry;
    return registry;
}

// The errno values with which a file system says that it has no such attribute at all.
bool NotSupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// fmCreate is compared whole before the mask is applied: its low four bits are 0xF, which would
// end in the default and count as reading only. An example of the rest: fmOpenReadWrite |
// fmShareDenyWrite is 0x0022, whose low digit 2 gives AccessAll.
unsigned AccessOf(unsigned short mode)
{
    if (mode == fmCreate)
        return AccessAll;
    switch (mode & 0x000F) {
    case fmOpenWrite:
        return AccessWrite;
    case fmOpenReadWrite:
        return AccessAll;
    default:
        return AccessRead;
    }
}

// Answers what is left to others, not what is denied: 0x0022 masks to 0x0020, fmShareDenyWrite,
// and gives AccessRead. The compatible and exclusive values both end in the default, 0.
unsigned SharedOf(unsigned short mode)
{
    if (mode == fmCreate)
        return 0;
    switch (mode & 0x00F0) {
    case fmShareDenyWrite:
        return AccessRead;
    case fmShareDenyRead:
        return AccessWrite;
    case fmShareDenyNone:
        return AccessAll;
    default:
        return 0;
    }
}

int SystemOpen(int folder, const AnsiString& name, unsigned short mode, unsigned rights)
{
    if (mode == fmCreate)
        return openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, rights);
    const unsigned access = AccessOf(mode);
    // There is no O_TRUNC among the flags, so a file opened for writing keeps its content.
    const int flags = access == AccessAll ? O_RDWR : access == AccessWrite ? O_WRONLY : O_RDONLY;
    // Non-blocking only for the open itself, so that a FIFO cannot hang it.
    const int noFollow = (mode & fmNoFollow) != 0 ? O_NOFOLLOW : 0;
    const int handle = openat(folder, name.c_str(), flags | noFollow | O_CLOEXEC | O_NONBLOCK);
    // F_SETFL replaces the status flags as a whole, hence the others are read first and put back.
    if (handle >= 0)
        fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}

// Opens or creates the file and admits it to the share registry; raises the mode's open error with the
// system's reason.
// `name` is looked up in `folder`; `fileName` names the file in messages.
int OpenShared(int folder, const AnsiString& name, const AnsiString& fileName, unsigned short mode,
               unsigned rights)
{
    // A fault skips the system call altogether; its value then supplies the reason in the message.
    const int fault = FileFault(mode == fmCreate ? TFileOperation::Create : TFileOperation::Open, fileName);
    const int handle = fault != 0 ? -1 : SystemOpen(folder, name, mode, rights);
    struct stat status;
    TSystemReason reason;
    // The message is made here, before close and unlinkat below can change errno.
    if (handle < 0 || fstat(handle, &status) != 0)
        reason.Text = SysErrorMessage(fault != 0 ? fault : errno);
    else if (ShareRegistry().Admit({handle, status.st_dev, status.st_ino, AccessOf(mode), SharedOf(mode)}))
        return handle;
    else
        reason.Text = "Held by another conversion";
    // Reached with an open handle when fstat failed or the registry refused. The new file is
    // removed only in here: if creation failed because the name existed, the handle is negative
    // and the existing file stays.
    if (handle >= 0) {
        close(handle);
        if (mode == fmCreate)
            unlinkat(folder, name.c_str(), 0);
    }
    if (mode == fmCreate)
        throw EFCreateError(fileName, std::move(reason));
    throw EFOpenError(fileName, std::move(reason));
}

} // namespace

// Without a name, error messages leave out the "in file" part, and the size is asked of the system
// each time.
THandleStream::THandleStream(int handle) : THandleStream(handle, AnsiString(), false)
{}

THandleStream::THandleStream(int handle, AnsiString fileName, bool sizeTracked)
    : FHandle(handle), FFileName(std::move(fileName))
{
    struct stat status;
    // If fstat fails, the tracked size stays -1 and Size goes on asking the system.
    if (sizeTracked && fstat(FHandle, &status) == 0)
        FTrackedSize = status.st_size;
}

// For a TFileStream the handle is already closed here. Its own destructor has flushed, and
// WriteOut clears the dirty flag even on failure, so this second flush returns without touching
// the handle.
THandleStream::~THandleStream()
{
    FlushQuietly();
}

std::size_t THandleStream::Read(void* buffer, std::size_t count)
{
    // Written bytes must reach the file first, because a large read below goes to the file
    // directly.
    WriteOut();
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t wanted = count - done;
        std::size_t n;
        // Large pieces skip the buffer once it has nothing left at the position. With 1000 bytes
        // still buffered and 100000 wanted, the first round copies 1000 and the second reads 99000
        // straight into the caller's memory.
        if (wanted >= BufferSize && !BufferHoldsPosition()) {
            n = SystemRead(out + done, wanted, FPosition);
        } else {
            const std::string_view held = PeekBuffer();
            n = std::min(held.size(), wanted);
            std::memcpy(out + done, held.data(), n);
        }
        // Zero bytes mean the end of the file, as failures leave SystemRead as exceptions.
        if (n == 0)
            break;
        done += n;
        FPosition += static_cast<std::int64_t>(n);
    }
    return done;
}

std::string_view THandleStream::PeekBuffer()
{
    WriteOut();
    if (!BufferHoldsPosition()) {
        if (!FBuffer)
            FBuffer.reset(new char[BufferSize]);
        FBufferStart = FPosition;
        // Cleared before the read: if that raises, the buffer counts as empty instead of passing
        // old bytes off as those at the new start.
        FBufferLength = 0;
        FBufferLength = SystemRead(FBuffer.get(), BufferSize, FPosition);
    }
    // Cannot exceed the length: it is 0 after a refill, and otherwise BufferHoldsPosition has
    // bounded it. At the end of the file both are 0 and the view is empty.
    const std::size_t offset = static_cast<std::size_t>(FPosition - FBufferStart);
    return {FBuffer.get() + offset, FBufferLength - offset};
}

std::size_t THandleStream::WriteElsewhere(const void* buffer, std::size_t count)
{
    // An empty write leaves buffer and position untouched.
    if (count == 0)
        return 0;
    WriteOut();
    // Read data kept so far is dropped, since the new bytes may overwrite the range it covers. An
    // example of the way here: with 65530 bytes pending, a write of 10 does not fit in the
    // remaining 6, so the 65530 go out and the 10 begin a new buffer.
    FBufferStart = FPosition;
    FBufferLength = 0;
    if (count >= BufferSize) {
        // The position and tracked size move only after this succeeds; a failed direct write
        // leaves them as they were.
        SystemWrite(static_cast<const char*>(buffer), count, FPosition);
        MovePastWritten(count);
    } else {
        if (!FBuffer)
            FBuffer.reset(new char[BufferSize]);
        AppendToBuffer(buffer, count);
    }
    return count;
}

void THandleStream::RaiseSeekError()
{
    throw EStreamError("Stream seek error: " + SysErrorMessage(EINVAL));
}

std::int64_t THandleStream::Size()
{
    // Already includes bytes still in the buffer, because MovePastWritten counts them as they are
    // added.
    if (FTrackedSize >= 0)
        return FTrackedSize;
    struct stat status;
    if (fstat(FHandle, &status) != 0)
        RaiseReadError(errno);
    // Pending bytes may reach past the end the system knows: 50 bytes waiting from offset 90 of a
    // 100-byte file make the size 140. The larger of the two is taken, as pending bytes in the
    // middle must not shrink it.
    const std::int64_t pending = FBufferDirty ? FBufferStart + static_cast<std::int64_t>(FBufferLength) : 0;
    return std::max<std::int64_t>(status.st_size, pending);
}

void THandleStream::FlushBuffers()
{
    CommitToDisk(fsync);
}

void THandleStream::FlushFileSystem()
{
    CommitToDisk(syncfs);
}

void THandleStream::CommitToDisk(int (*commit)(int handle))
{
    // The commit covers only what the system has been given, so the buffer has to go out first.
    WriteOut();
    if (const int fault = FileFault(TFileOperation::Flush, FFileName))
        RaiseWriteError(fault);
    if (commit(FHandle) != 0)
        RaiseWriteError(errno);
}

TFileStamp THandleStream::Stamp() const
{
    const struct stat status = Status();
    // Joins seconds and nanoseconds into one number: 2 s and 5 ns become 2000000005. SetTimes
    // splits it again.
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    // The order is that of TFileStamp's fields. Bytes still in the buffer are not part of this
    // size, unlike in Size.
    return {status.st_size, nanoseconds(status.st_mtim), nanoseconds(status.st_ctim),
            nanoseconds(status.st_atim)};
}

TFileIdentity THandleStream::Identity() const
{
    const struct stat status = Status();
    return {status.st_dev, status.st_ino};
}

unsigned THandleStream::OwnerId() const
{
    return Status().st_uid;
}

unsigned THandleStream::LinkCount() const
{
    return static_cast<unsigned>(Status().st_nlink);
}

struct stat THandleStream::Status() const
{
    struct stat status;
    if (fstat(FHandle, &status) != 0)
        RaiseReadError(errno);
    return status;
}

// The steps depend on their order: data, owner, access control list, mode, extended attributes.
// File capabilities are stored as an extended attribute and a change of owner clears them, so
// these attributes come after it.
void THandleStream::CopyAttributesFrom(const THandleStream& source)
{
    // Data goes out first: a write after the attributes are set would clear the set-user-ID and
    // set-group-ID bits and the file capabilities again.
    WriteOut();
    struct stat wanted;
    if (fstat(source.FHandle, &wanted) != 0)
        throw EInOutError("Cannot read the mode of file " + source.FFileName + ": " + SysErrorMessage(errno));
    // Where a file system has no such attribute, every file there looks alike: nothing is lost as long as
    // the source has nothing of it either.
    // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
    if (const int error = SetAttribute(TFileOperation::Owner,
                                       [&] { return fchown(FHandle, wanted.st_uid, wanted.st_gid); });
        error != 0 && !(NotSupported(error) && HasOwnerOf(wanted)))
        throw EInOutError("Cannot give file " + FFileName + " the owner and group of " + source.FFileName +
                          ": " + SysErrorMessage(error));
    // The permission bits with the access control list, as file utilities copy them.
    if (const int error = SetAttribute(TFileOperation::AccessControl,
                                       [&] {
                                           // The copying goes by the two handles; the names are
                                           // there for error reports.
                                           return perm_copy_fd(source.FFileName.c_str(), source.FHandle,
                                                               FFileName.c_str(), FHandle, nullptr);
                                       });
        error != 0 && !(NotSupported(error) && acl_extended_fd(source.FHandle) != 1))
        throw EInOutError("Cannot copy the access control list of file " + source.FFileName + " to " +
                          FFileName + ": " + SysErrorMessage(error));
    // Also the set-user-ID, set-group-ID and sticky bits, which an access control list does not hold.
    if (const int error =
            SetAttribute(TFileOperation::Mode, [&] { return fchmod(FHandle, wanted.st_mode & 07777); });
        error != 0 && !(NotSupported(error) && HasModeOf(wanted)))
        throw EInOutError("Cannot set the mode of file " + FFileName + ": " + SysErrorMessage(error));
    if (const int error = SetAttribute(TFileOperation::ExtendedAttributes,
                                       [&] {
                                           // The first null pointer leaves the choice of
                                           // attributes to libattr's default check, the second
                                           // stands for no error context.
                                           return attr_copy_fd(source.FFileName.c_str(), source.FHandle,
                                                               FFileName.c_str(), FHandle, nullptr, nullptr);
                                       });
        error != 0 && !(NotSupported(error) && flistxattr(source.FHandle, nullptr, 0) <= 0))
        throw EInOutError("Cannot copy the extended attributes of file " + source.FFileName + " to " +
                          FFileName + ": " + SysErrorMessage(error));
}

void THandleStream::CopyTimesFrom(const THandleStream& source)
{
    // A failure of Stamp is passed on as EInOutError, the type that the other attribute failures
    // have, so a caller can handle them together.
    TFileStamp wanted;
    try {
        wanted = source.Stamp();
    } catch (const EReadError&) {
        throw EInOutError("Cannot read the times of file " + source.FFileName + ": " +
                          SysErrorMessage(errno));
    }
    SetTimes(wanted);
}

void THandleStream::SetTimes(const TFileStamp& stamp)
{
    WriteOut();
    const auto time = [](std::int64_t nanoseconds) {
        return timespec{static_cast<time_t>(nanoseconds / 1000000000),
                        static_cast<long>(nanoseconds % 1000000000)};
    };
    // futimens takes the access time first and the modification time second. The stamp's size and
    // change time are not used.
    const struct timespec times[2] = {time(stamp.Accessed), time(stamp.Modified)};
    if (const int error = SetAttribute(TFileOperation::Times, [&] { return futimens(FHandle, times); });
        error != 0 && !NotSupported(error))
        throw EInOutError("Cannot set the times of file " + FFileName + ": " + SysErrorMessage(error));
}

// `call` must answer 0 on success and leave its reason in errno otherwise, as the system calls do.
template <class Call> int THandleStream::SetAttribute(TFileOperation operation, Call call) const
{
    if (const int fault = FileFault(operation, FFileName))
        return fault;
    return call() == 0 ? 0 : errno;
}

// If the file cannot be asked, the answer is false, so CopyAttributesFrom reports the error it
// already has instead of passing over it. HasModeOf does the same.
bool THandleStream::HasOwnerOf(const struct stat& wanted) const
{
    struct stat status;
    return fstat(FHandle, &status) == 0 && status.st_uid == wanted.st_uid && status.st_gid == wanted.st_gid;
}

bool THandleStream::HasModeOf(const struct stat& wanted) const
{
    struct stat status;
    return fstat(FHandle, &status) == 0 && (status.st_mode & 07777) == (wanted.st_mode & 07777);
}

// Device and inode are compared together, because an inode number is unique only within its file
// system. No identity for the name, or a failing fstat, gives false.
bool THandleStream::IsFileNamed(const TDirectory& folder, const AnsiString& name) const
{
    struct stat held;
    const std::optional<TFileIdentity> named = folder.IdentityOf(name);
    return fstat(FHandle, &held) == 0 && named && held.st_dev == named->Device && held.st_ino == named->Inode;
}

void THandleStream::RequireRegularFile() const
{
    struct stat status;
    if (fstat(FHandle, &status) != 0)
        throw EFOpenError(FFileName, TSystemReason{SysErrorMessage(errno)});
    // Directories are told apart from other special files to give the system's own wording for
    // them.
    if (S_ISDIR(status.st_mode))
        throw EFOpenError(FFileName, TSystemReason{SysErrorMessage(EISDIR)});
    if (!S_ISREG(status.st_mode))
        throw EFOpenError(FFileName, TSystemReason{"Not a regular file"});
}

// Runs in destructors, where an exception that got out would end the program.
void THandleStream::FlushQuietly() noexcept
{
    try {
        WriteOut();
    } catch (...) {
        // Too late to report: whoever needs to know calls FlushBuffers before letting the stream go.
    }
}

// The range excludes its end: a buffer of 50 bytes from offset 100 holds 100 to 149, and position
// 150 needs a refill. An empty buffer holds no position.
bool THandleStream::BufferHoldsPosition() const
{
    return FPosition >= FBufferStart && FPosition < FBufferStart + static_cast<std::int64_t>(FBufferLength);
}

void THandleStream::WriteOut()
{
    if (!FBufferDirty)
        return;
    // Whatever happens, the bytes are not written twice; on success they stay as read data.
    FBufferDirty = false;
    try {
        SystemWrite(FBuffer.get(), FBufferLength, FBufferStart);
    } catch (...) {
        // After a failure the file may lack these bytes, so they must not be served to later
        // reads.
        FBufferLength = 0;
        throw;
    }
}

std::size_t THandleStream::SystemRead(char* buffer, std::size_t count, std::int64_t position)
{
    if (const int fault = FileFault(TFileOperation::Read, FFileName))
        RaiseReadError(fault);
    for (;;) {
        // May return fewer bytes than asked for; Read loops until it has enough or gets 0. A call
        // interrupted by a signal is repeated.
        const ssize_t n = pread(FHandle, buffer, count, position);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            RaiseReadError(errno);
    }
}

void THandleStream::SystemWrite(const char* buffer, std::size_t count, std::int64_t position)
{
    if (const int fault = FileFault(TFileOperation::Write, FFileName))
        RaiseWriteError(fault);
    // A large piece goes in strides, so that the disk starts on its beginning while the rest is copied.
    while (count > 0) {
        const ssize_t n = pwrite(FHandle, buffer, std::min<std::size_t>(count, WriteBackStride), position);
        if (n < 0 && errno == EINTR)
            continue;
        // Writing nothing without an error is treated as a full disk; carrying on would loop
        // forever.
        if (n <= 0)
            RaiseWriteError(n == 0 ? ENOSPC : errno);
        // A short write is no error: the loop goes on with the rest from where it stopped.
        buffer += n;
        count -= static_cast<std::size_t>(n);
        position += n;
        StartWriteBack(position);
    }
}

void THandleStream::StartWriteBack(std::int64_t end)
{
    // In a 20 MiB write from offset 0 in full strides, write-back starts at 8 and at 16 MiB, and
    // the last 4 MiB wait for a later write or a flush. After a seek back the difference can be
    // negative, and nothing is started.
    if (end - FWriteBackStart < WriteBackStride)
        return;
    sync_file_range(FHandle, FWriteBackStart, end - FWriteBackStart, SYNC_FILE_RANGE_WRITE);
    FWriteBackStart = end;
}

void THandleStream::RaiseReadError(int error) const
{
    const AnsiString where = FFileName.empty() ? AnsiString() : " in file " + FFileName;
    throw EReadError("Stream read error" + where + ": " + SysErrorMessage(error));
}

void THandleStream::RaiseWriteError(int error) const
{
    const AnsiString where = FFileName.empty() ? AnsiString() : " in file " + FFileName;
    throw EWriteError("Stream write error" + where + ": " + SysErrorMessage(error));
}

// The size is tracked only if the share value keeps other writers out: fmShareDenyWrite leaves
// others 1, and 1 & 2 is 0. With fmShareDenyNone, 3 & 2 is 2, so the system is asked each time, as
// others may change the size.
TFileStream::TFileStream(const AnsiString& fileName, unsigned short mode, unsigned rights)
    : THandleStream(OpenShared(AT_FDCWD, fileName, fileName, mode, rights), fileName,
                    (SharedOf(mode) & AccessWrite) == 0)
{}

// The file is opened relative to the folder's handle; PathOf only supplies the name for messages
// and for FileFault.
TFileStream::TFileStream(const TDirectory& folder, const AnsiString& name, unsigned short mode,
                         unsigned rights)
    : THandleStream(OpenShared(folder.Handle(), name, folder.PathOf(name), mode, rights), folder.PathOf(name),
                    (SharedOf(mode) & AccessWrite) == 0)
{}

TFileStream::~TFileStream()
{
    FlushQuietly();
    // Must come before close: once closed, the handle's number can go to a file another thread
    // opens, and this call would then remove that stream's entry. Closing also gives up the
    // advisory lock.
    ShareRegistry().Remove(Handle());
    close(Handle());
}

void CopyToNewFile(THandleStream& source, const TDirectory& folder, const AnsiString& newName)
{
    // Created outside the try block: if the name already exists, the exception leaves from here
    // and the file under that name is not deleted.
    std::unique_ptr<TFileStream> copy =
        std::make_unique<TFileStream>(folder, newName, fmCreate, PrivateRights);
    try {
        const std::unique_ptr<char[]> piece(new char[CopyPieceSize]);
        source.Seek(0, soFromBeginning);
        // Ends when Read answers 0 at the end of the source; an empty source gives an empty copy.
        while (const std::size_t count = source.Read(piece.get(), CopyPieceSize))
            copy->Write(piece.get(), count);
        // Only after the last write, and the times after the attributes. Both calls write out the
        // buffer first, so no data follows them.
        copy->CopyAttributesFrom(source);
        copy->CopyTimesFrom(source);
        // Last, so that the commit takes in the attributes and times too, and a failure still
        // raises and leads to the removal below.
        copy->FlushBuffers();
        copy.reset();
    } catch (...) {
        // Closes the copy and takes it off the registry before its name is deleted.
        copy.reset();
        folder.Delete(newName);
        throw;
    }
}
