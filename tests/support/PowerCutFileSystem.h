#pragma once
// A file system in memory, mounted through FUSE inside the test process, that loses on a power cut what a
// disk loses. A file's data and attributes survive a cut once the file was flushed (fsync; fdatasync for
// its data alone) or the whole file system synced (syncfs, sync); a directory's names (files created,
// renamed, linked or removed in it) once the directory was flushed or the file system synced, or at once
// where names are journaled (TFileSystemFeatures::JournaledMetadata). A cut puts
// every file and directory back as it was when last made durable; the file system then answers every call
// with EIO until it is started again, as after a reboot.
//
// The kernel passes syncfs and sync on to no FUSE file system but virtiofs. A program linked with this
// file therefore calls its syncfs and sync instead of the C library's: they make the mounted instances
// durable, then do what the system's do.
//
// Needs root and /dev/fuse; the constructor throws std::runtime_error, saying why, where it cannot mount.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <sys/types.h>

struct TFileImage
{
    std::string Content;
    mode_t Mode = 0; // permission bits
    uid_t Owner = 0;
    gid_t Group = 0;

    bool operator==(const TFileImage& other) const
    {
        return Content == other.Content && Mode == other.Mode && Owner == other.Owner && Group == other.Group;
    }
    bool operator!=(const TFileImage& other) const { return !(*this == other); }
};

// For test messages: the size and the attributes, not the bytes.
void PrintTo(const TFileImage& image, std::ostream* out);

// What the file system can do beyond plain files and renames that replace a file.
struct TFileSystemFeatures
{
    bool HardLinks = true;   // else link fails with EPERM, as on FAT
    bool RenameFlags = true; // RENAME_NOREPLACE and RENAME_EXCHANGE; else they fail with EINVAL
    // Names and attributes durable at once, in the order they were changed, as in a journal that any
    // other program's flush, or the file system's own timer, may commit at any moment; data still only
    // when flushed.
    bool JournaledMetadata = false;
};

class TPowerCutFileSystem
{
public:
    // Mounts an empty file system on `mountPoint`, an existing empty directory.
    TPowerCutFileSystem(std::string mountPoint, TFileSystemFeatures features);
    ~TPowerCutFileSystem();
    TPowerCutFileSystem(const TPowerCutFileSystem&) = delete;
    TPowerCutFileSystem& operator=(const TPowerCutFileSystem&) = delete;

    const std::string& MountPoint() const { return FMountPoint; }
    std::string Path(const std::string& name) const { return FMountPoint + "/" + name; }

    // Makes everything durable, as sync does.
    void Sync();
    // The power goes off right after `changes` more changes: creates, writes, attribute changes, names
    // made or removed, flushes and syncs. 0 disarms.
    void CutAfter(int changes);
    // The power goes off now.
    void Cut();
    bool IsCut() const;
    // Unmounts and mounts again on what survived, with the power back on and no cut armed.
    void Restart();
    // Every regular file by its path below the mount point ("dir/name"), as the file system holds them
    // now: after a cut, what survived it.
    std::map<std::string, TFileImage> Files() const;

    class TModel;

private:
    void Mount();
    void Unmount();

    std::string FMountPoint;
    std::unique_ptr<TModel> FModel;
    struct TSession;
    std::unique_ptr<TSession> FSession;
};
