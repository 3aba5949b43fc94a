#pragma once
// Byte streams over files, after the class library's TStream family, with 64-bit positions and sizes.

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/FaultInjection.h"
#include "platform/runtime/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

struct stat;
class TDirectory;

// What changes whenever a file's content is written: its size, and its modification and change times in
// nanoseconds.
struct TFileStamp
{
    std::int64_t Size = 0;
    std::int64_t Modified = 0;
    std::int64_t Changed = 0;
    std::int64_t Accessed = 0; // not compared: reading changes it

    bool operator==(const TFileStamp& other) const
    {
        return Size == other.Size && Modified == other.Modified && Changed == other.Changed;
    }
    bool operator!=(const TFileStamp& other) const { return !(*this == other); }
};

// Open modes of TFileStream: one access value or'ed with one share value; fmCreate stands alone.
enum : unsigned short {
    fmCreate = 0xFFFF, // a new file with read and write access and no sharing; never an existing name

    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,

    fmShareCompat = 0x0000, // no sharing, as fmShareExclusive
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,

    // Or'ed with an open mode: a symbolic link under the name is not opened but refused (EFOpenError).
    fmNoFollow = 0x0100,
};

enum TSeekOrigin {
    soFromBeginning = 0,
    soFromCurrent = 1,
    soFromEnd = 2,
};

class TStream
{
public:
    virtual ~TStream() = default;

    // Reads up to `count` bytes at the position and moves past them; fewer only at the end of the stream.
    // A failing system read raises EReadError instead of answering a short count.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes `count` bytes at the position and moves past them; a failed or short write raises EWriteError.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position by `offset` from `origin`; answers the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t Size() = 0;

    std::int64_t Position() { return Seek(0, soFromCurrent); }
};

// A stream over an open file handle, which it does not own. It keeps its own position, starting at 0,
// and reads and writes through one buffer, so that small reads and writes are gathered; a derived stream
// may also scan the buffered bytes where they lie (PeekBuffer). Written data reaches the system when the
// buffer fills, before a read, in FlushBuffers and at destruction; only FlushBuffers can report a failure
// of that last step.
class THandleStream : public TStream
{
public:
    explicit THandleStream(int handle);
    ~THandleStream() override;
    THandleStream(const THandleStream&) = delete;
    THandleStream& operator=(const THandleStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    inline std::size_t Write(const void* buffer, std::size_t count) override;
    inline std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    // Writes out what is buffered and commits the file's data to disk; raises EWriteError on failure.
    void FlushBuffers();
    // Writes out what is buffered and commits every file of the file system that holds this stream's file to
    // disk in one step: for many small files, far cheaper than FlushBuffers on each. Reports a failure to
    // write any file of that file system since this stream was opened; raises EWriteError.
    void FlushFileSystem();
    // Gives this stream's file the owner, group, permission bits, access control list and extended
    // attributes of `source`'s file. Where the file system has no such attribute and the source has
    // nothing of it to carry, the file keeps what the file system gives it. Raises EInOutError when one
    // cannot be kept: the caller is not to put this file in the source's place then. What is buffered is
    // written out first; write nothing more afterwards, since a write clears set-ID bits and capabilities.
    void CopyAttributesFrom(const THandleStream& source);
    // Gives this stream's file the access and modification times of `source`'s file, as far as the file
    // system keeps them. What is buffered is written out first; write nothing more afterwards, since a
    // write sets the modification time. Raises EInOutError when they cannot be set.
    void CopyTimesFrom(const THandleStream& source);
    // The same with the access and modification times of `stamp`.
    void SetTimes(const TFileStamp& stamp);
    // The stream's file as the system holds it now; raises EReadError when it cannot be asked.
    TFileStamp Stamp() const;
    TFileIdentity Identity() const;
    // The user id of the file's owner; raises EReadError when it cannot be asked.
    unsigned OwnerId() const;
    // How many names (hard links) the file has; raises EReadError when it cannot be asked.
    unsigned LinkCount() const;
    // Raises EFOpenError naming the file, with the kind of file it is as the reason, unless the handle refers
    // to a regular file (not a directory, device or pipe).
    void RequireRegularFile() const;
    // True when `name` in `folder` itself names this stream's file (same device and inode), and not another
    // one that took its name, nor a symbolic link to it.
    bool IsFileNamed(const TDirectory& folder, const AnsiString& name) const;

protected:
    // `fileName` names the file in error messages. With `sizeTracked` the size is taken once from the
    // system and then followed through this stream's own writes: for files that no one else may write.
    THandleStream(int handle, AnsiString fileName, bool sizeTracked);

    // The buffered bytes from the position on, read in from the position first when the buffer holds none
    // there; empty at the end of the file. They stay valid until the next Read, Write or PeekBuffer; the
    // position does not move (Seek past the bytes taken).
    std::string_view PeekBuffer();

    int Handle() const { return FHandle; }
    const AnsiString& FileName() const { return FFileName; }
    // Writes out the buffer at the end of the stream's life, where a failure can no longer be reported.
    void FlushQuietly() noexcept;

private:
    static constexpr std::size_t BufferSize = 64 * 1024;

    // Write for bytes that do not fit behind those just written: writes out the buffer and starts it
    // anew at the position, or writes a piece as large as the buffer directly.
    std::size_t WriteElsewhere(const void* buffer, std::size_t count);
    void AppendToBuffer(const void* buffer, std::size_t count)
    {
        std::memcpy(FBuffer.get() + FBufferLength, buffer, count);
        FBufferLength += count;
        FBufferDirty = true;
        MovePastWritten(count);
    }
    void MovePastWritten(std::size_t count)
    {
        FPosition += static_cast<std::int64_t>(count);
        if (FTrackedSize >= 0 && FPosition > FTrackedSize)
            FTrackedSize = FPosition;
    }
    [[noreturn]] static void RaiseSeekError();
    // Writes out what is buffered, then commits through `commit` (fsync, syncfs).
    void CommitToDisk(int (*commit)(int handle));
    // Runs the call that sets one attribute of the file, or fails it as the fault seam says; answers the
    // errno value of a failure, else 0.
    template <class Call> int SetAttribute(TFileOperation operation, Call call) const;
    // Whether the file has the owner and group, or the permission bits, of `wanted`.
    bool HasOwnerOf(const struct stat& wanted) const;
    // What the system holds of the file; raises EReadError when it cannot be asked.
    struct stat Status() const;
    bool HasModeOf(const struct stat& wanted) const;
    bool BufferHoldsPosition() const;
    void WriteOut();
    std::size_t SystemRead(char* buffer, std::size_t count, std::int64_t position);
    void SystemWrite(const char* buffer, std::size_t count, std::int64_t position);
    // Once a stride of data has been written up to `end`, has the system start writing it to the disk
    // without waiting for it: a later FlushBuffers then finds most of it there, and the disk works while
    // the caller computes. Only a hint; FlushBuffers alone makes the data durable.
    void StartWriteBack(std::int64_t end);
    [[noreturn]] void RaiseReadError(int error) const;
    [[noreturn]] void RaiseWriteError(int error) const;

    int FHandle;
    AnsiString FFileName;
    std::int64_t FPosition = 0;
    std::int64_t FTrackedSize = -1; // -1: the size is asked of the system each time
    std::unique_ptr<char[]> FBuffer;
    std::int64_t FBufferStart = 0; // file offset of the buffer's first byte
    std::size_t FBufferLength = 0;
    bool FBufferDirty = false;        // the buffer holds written bytes the file does not have yet
    std::int64_t FWriteBackStart = 0; // where the data not yet handed to the disk begins
};

// Write and Seek are inline: a text writer or reader calls them for every line. A write that fits
// behind the bytes just written only adds to the buffer.
std::size_t THandleStream::Write(const void* buffer, std::size_t count)
{
    if (!FBufferDirty || FPosition != FBufferStart + static_cast<std::int64_t>(FBufferLength) ||
        count > BufferSize - FBufferLength)
        return WriteElsewhere(buffer, count);
    AppendToBuffer(buffer, count);
    return count;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const std::int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? FPosition : Size();
    if (base + offset < 0)
        RaiseSeekError();
    FPosition = base + offset;
    return FPosition;
}

// A stream over a named file that it opens (or creates) and closes.
//
// Sharing works as on the system this class library comes from: a share value says which access
// others may have while this stream holds the file. Within the process every file stream is checked
// against the others on the same file (same device and inode, whatever name reached it); other
// programs are kept out by an advisory lock (exclusive for no sharing, shared for a partial share).
class TFileStream : public THandleStream
{
public:
    // Opens `fileName` with `mode` (access | share), or creates it when `mode` is fmCreate: exclusively,
    // without following a symbolic link, with the permission bits `rights` less the umask. Raises
    // EFOpenError or EFCreateError ("Cannot open file %s", "Cannot create file %s").
    TFileStream(const AnsiString& fileName, unsigned short mode, unsigned rights = 0666);
    // The same for the file `name` of a held folder; messages name it as the folder's path leads to it.
    TFileStream(const TDirectory& folder, const AnsiString& name, unsigned short mode,
                unsigned rights = 0666);
    ~TFileStream() override;

    using THandleStream::FileName;
};

// Files are copied and converted this many bytes at a time: memory stays bounded whatever the file's size.
constexpr std::size_t CopyPieceSize = 1024 * 1024;
// Permission bits of a file being written until it takes over those of the file it stands in for: nobody else
// reads it half-written.
constexpr unsigned PrivateRights = 0600;

// Creates `newName` in `folder` exclusively as a copy of `source`'s file, read from its start, with its
// owner, group, permission bits, access control list, extended attributes and times (CopyAttributesFrom,
// CopyTimesFrom), committed to disk: for a file system without hard links, where a second name of a file
// has to be a copy. Moves `source`'s position. Raises as TFileStream and those calls do; a copy that fails
// is removed again.
void CopyToNewFile(THandleStream& source, const TDirectory& folder, const AnsiString& newName);
