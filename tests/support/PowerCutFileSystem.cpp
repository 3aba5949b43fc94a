// Serves an in-memory file tree through low-level FUSE callbacks and keeps two states per node:
// Now, which calls read and change, and Durable, which a cut falls back to. Callbacks other than
// release enter through Serve, which locks the model and refuses work once the power is off. Those
// that change something edit Now, reply, then call TModel::Changed, which may journal metadata and
// trigger the armed cut. Flushes copy Now to Durable; a cut copies Durable back. A session thread
// started by Mount runs the callbacks while tests use the public methods, so both sides take the
// model's mutex. The syncfs and sync defined here reach mounted instances through a registry.
#define FUSE_USE_VERSION 314

#include "tests/support/PowerCutFileSystem.h"

#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What a disk holds of one file or directory at one instant.
struct TNodeState
{
    std::string Data;
    // Permission bits only, at most 07777; Status adds the file type from TNode::Directory.
    mode_t Mode = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
    timespec Accessed = {};
    timespec Modified = {};
    timespec Changed = {};
    std::map<std::string, fuse_ino_t> Entries; // of a directory
};

// Nodes are never erased from the model, even when their last name goes: an open handle may still
// use the number, and some directory's Durable.Entries may bring the name back after a cut.
struct TNode
{
    bool Directory = false;
    TNodeState Now;
    TNodeState Durable;
};

timespec Clock()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

} // namespace

// Outlives each mount, which is how contents carry over a Restart. Its methods take no lock
// themselves; callers hold Mutex.
class TPowerCutFileSystem::TModel
{
public:
    explicit TModel(TFileSystemFeatures features) : Features(features)
    {
        TNode& root = Nodes[FUSE_ROOT_ID];
        root.Directory = true;
        root.Now.Mode = 0755;
        root.Now.Accessed = root.Now.Modified = root.Now.Changed = Clock();
        // The root starts out durable, so a cut before the first flush gives back an empty
        // directory with its proper mode.
        root.Durable = root.Now;
    }

    // Not recursive: code running inside Serve must not call the public methods that lock it
    // again.
    std::mutex Mutex;
    const TFileSystemFeatures Features;
    std::map<fuse_ino_t, TNode> Nodes;
    fuse_ino_t NextNode = FUSE_ROOT_ID + 1;
    bool PoweredOff = false;
    int ChangesLeft = 0; // before the armed cut; 0 when none is armed

    // Called after every change that took place, with the nodes whose names or attributes it changed:
    // the armed cut falls right after it.
    void Changed(std::initializer_list<fuse_ino_t> metadata = {})
    {
        // Journaling comes before the countdown, so the metadata of the very change that triggers
        // the cut survives. Data stays behind: a file created, written and renamed but never
        // flushed keeps its new name after the cut and is empty. Number 0, which DoRename passes
        // when nothing was replaced, finds no node and is skipped.
        if (Features.JournaledMetadata)
            for (const fuse_ino_t number : metadata)
                if (TNode* node = Find(number))
                    CommitMetadata(*node);
        // After CutAfter(2) the first change lowers the count to 1 and the second to 0, which
        // cuts. An unarmed count fails the first test and so never goes below 0.
        if (ChangesLeft > 0 && --ChangesLeft == 0)
            CutNow();
    }

    // All but the data.
    static void CommitMetadata(TNode& node)
    {
        // The size is not copied, because it follows from Data: with journaling, a file that is
        // extended and then given a new mode comes back with that mode and its old length.
        node.Durable.Mode = node.Now.Mode;
        node.Durable.Owner = node.Now.Owner;
        node.Durable.Group = node.Now.Group;
        node.Durable.Accessed = node.Now.Accessed;
        node.Durable.Modified = node.Now.Modified;
        node.Durable.Changed = node.Now.Changed;
        node.Durable.Entries = node.Now.Entries;
    }

    void CutNow()
    {
        // A node created since the last flush stays in the map, but no path leads to it unless its
        // directory's durable entries name it.
        for (auto& [number, node] : Nodes)
            node.Now = node.Durable;
        PoweredOff = true;
        ChangesLeft = 0;
    }

    void SyncAll()
    {
        for (auto& [number, node] : Nodes)
            node.Durable = node.Now;
    }

    // Null for an unknown number, 0 included, since numbering starts at FUSE_ROOT_ID.
    TNode* Find(fuse_ino_t number)
    {
        const auto found = Nodes.find(number);
        return found == Nodes.end() ? nullptr : &found->second;
    }

    // The node that `name` in directory `parent` names now, or 0.
    fuse_ino_t Lookup(fuse_ino_t parent, const std::string& name)
    {
        TNode* directory = Find(parent);
        if (directory == nullptr || !directory->Directory)
            return 0;
        const auto found = directory->Now.Entries.find(name);
        return found == directory->Now.Entries.end() ? 0 : found->second;
    }

    // The names of a file.
    nlink_t Links(fuse_ino_t number)
    {
        // Counted from the current entries of all directories, not stored, so the number cannot
        // fall out of step after a cut. A file unlinked while open has 0. The cost grows with the
        // number of names in the whole tree.
        nlink_t links = 0;
        for (const auto& [owner, node] : Nodes)
            for (const auto& [name, entry] : node.Now.Entries)
                links += entry == number;
        return links;
    }

    struct stat Status(fuse_ino_t number)
    {
        // Throws for an unknown number, so callers establish first that the node exists.
        const TNode& node = Nodes.at(number);
        struct stat status = {};
        status.st_ino = number;
        status.st_mode = (node.Directory ? S_IFDIR : S_IFREG) | node.Now.Mode;
        status.st_nlink = node.Directory ? 2 : Links(number);
        status.st_uid = node.Now.Owner;
        status.st_gid = node.Now.Group;
        status.st_size = static_cast<off_t>(node.Now.Data.size());
        status.st_blksize = 4096;
        // Counted in units of 512 bytes, rounded up: 513 bytes give (513 + 511) / 512 = 2 blocks,
        // an empty file 0.
        status.st_blocks = static_cast<blkcnt_t>((node.Now.Data.size() + 511) / 512);
        status.st_atim = node.Now.Accessed;
        status.st_mtim = node.Now.Modified;
        status.st_ctim = node.Now.Changed;
        return status;
    }

    // The new node has no name yet; the caller must enter it in a directory.
    fuse_ino_t MakeNode(bool directory, mode_t mode, const fuse_ctx* caller)
    {
        const fuse_ino_t number = NextNode++;
        TNode& node = Nodes[number];
        node.Directory = directory;
        // A requested 0666 under a umask of 022 becomes 0644; the mask 07777 drops any file type
        // bits.
        node.Now.Mode = mode & 07777 & ~caller->umask;
        node.Now.Owner = caller->uid;
        node.Now.Group = caller->gid;
        node.Now.Accessed = node.Now.Modified = node.Now.Changed = Clock();
        // A new file that is never flushed but whose name survives a cut is empty.
        node.Durable = node.Now;
        return number;
    }

    void Files(fuse_ino_t directory, const std::string& prefix, std::map<std::string, TFileImage>& files)
    {
        // Recurses into directories, so an empty one leaves no trace in the result, and a file
        // with two names appears under both.
        for (const auto& [name, number] : Nodes.at(directory).Now.Entries) {
            const TNode& node = Nodes.at(number);
            if (node.Directory)
                Files(number, prefix + name + "/", files);
            else
                files[prefix + name] = {node.Now.Data, node.Now.Mode, node.Now.Owner, node.Now.Group};
        }
    }
};

namespace {

using TModel = TPowerCutFileSystem::TModel;

// Every request holds the model's lock; one whose file system lost its power fails with EIO.
template <class Body> void Serve(fuse_req_t request, Body body)
{
    // The pointer that Mount gave to fuse_session_new.
    TModel& model = *static_cast<TModel*>(fuse_req_userdata(request));
    // Held until the body returns, thus past its reply. A caller may wake as soon as it is
    // answered, but its next request, or a Cut from the test, waits here until Changed has
    // finished.
    const std::lock_guard<std::mutex> guard(model.Mutex);
    if (model.PoweredOff) {
        fuse_reply_err(request, EIO);
        return;
    }
    // The body must answer the request exactly once on each of its paths, or the calling process
    // hangs.
    body(model);
}

// Timeouts of 0: neither the kernel's name cache nor its attribute cache outlives a change, every look-up
// comes here.
void ReplyEntry(fuse_req_t request, TModel& model, fuse_ino_t number)
{
    fuse_entry_param entry = {};
    entry.ino = number;
    // Can stay constant because NextNode never hands out a number twice.
    entry.generation = 1;
    entry.attr = model.Status(number);
    fuse_reply_entry(request, &entry);
}

void ReplyStatus(fuse_req_t request, TModel& model, fuse_ino_t number)
{
    const struct stat status = model.Status(number);
    fuse_reply_attr(request, &status, 0);
}

void DoLookup(fuse_req_t request, fuse_ino_t parent, const char* name)
{
    Serve(request, [&](TModel& model) {
        if (const fuse_ino_t number = model.Lookup(parent, name))
            ReplyEntry(request, model, number);
        else
            fuse_reply_err(request, ENOENT);
    });
}

void DoGetAttr(fuse_req_t request, fuse_ino_t number, fuse_file_info*)
{
    Serve(request, [&](TModel& model) {
        if (model.Find(number) == nullptr)
            fuse_reply_err(request, ENOENT);
        else
            ReplyStatus(request, model, number);
    });
}

void DoSetAttr(fuse_req_t request, fuse_ino_t number, struct stat* wanted, int toSet, fuse_file_info*)
{
    // One request may set several attributes at once; it still counts as a single change.
    Serve(request, [&](TModel& model) {
        TNode* node = model.Find(number);
        if (node == nullptr) {
            fuse_reply_err(request, ENOENT);
            return;
        }
        TNodeState& state = node->Now;
        const timespec now = Clock();
        if (toSet & FUSE_SET_ATTR_MODE)
            state.Mode = wanted->st_mode & 07777;
        if (toSet & FUSE_SET_ATTR_UID)
            state.Owner = wanted->st_uid;
        if (toSet & FUSE_SET_ATTR_GID)
            state.Group = wanted->st_gid;
        if (toSet & FUSE_SET_ATTR_SIZE) {
            // Growing fills with zero bytes, shrinking drops the tail. Even with journaled
            // metadata the new length is lost in a cut unless the file is flushed, since it is
            // part of Data.
            state.Data.resize(static_cast<std::size_t>(wanted->st_size));
            state.Modified = now;
        }
        if (toSet & FUSE_SET_ATTR_ATIME)
            state.Accessed = wanted->st_atim;
        // Tested after the explicit time, so the current time wins when both bits are set; the
        // same holds for the modification time below.
        if (toSet & FUSE_SET_ATTR_ATIME_NOW)
            state.Accessed = now;
        if (toSet & FUSE_SET_ATTR_MTIME)
            state.Modified = wanted->st_mtim;
        if (toSet & FUSE_SET_ATTR_MTIME_NOW)
            state.Modified = now;
        state.Changed = (toSet & FUSE_SET_ATTR_CTIME) ? wanted->st_ctim : now;
        // Replies before Changed: the call that sets off the cut still succeeds and reports the
        // state it made, and only the next one gets EIO. The other way round it would report the
        // attributes after the rollback.
        ReplyStatus(request, model, number);
        model.Changed({number});
    });
}

// Makes a file or directory under a free name.
void MakeEntry(fuse_req_t request, fuse_ino_t parent, const char* name, mode_t mode, bool directory,
               const std::function<void(TModel&, fuse_ino_t)>& reply)
{
    Serve(request, [&](TModel& model) {
        TNode* node = model.Find(parent);
        if (node == nullptr || !node->Directory) {
            fuse_reply_err(request, ENOENT);
            return;
        }
        if (node->Now.Entries.count(name) != 0) {
            fuse_reply_err(request, EEXIST);
            return;
        }
        // Made only after both checks, so a refused request leaves no nameless node behind.
        const fuse_ino_t number = model.MakeNode(directory, mode, fuse_req_ctx(request));
        model.Nodes.at(parent).Now.Entries[name] = number;
        reply(model, number);
        // The parent for its new name, the node for its attributes: with journaling both survive a
        // cut from here on.
        model.Changed({parent, number});
    });
}

// Creates and opens in one request, so the answer carries the open file besides the entry and
// cannot go through ReplyEntry.
void DoCreate(fuse_req_t request, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* file)
{
    MakeEntry(request, parent, name, mode, false, [&](TModel& model, fuse_ino_t number) {
        fuse_entry_param entry = {};
        entry.ino = number;
        entry.generation = 1;
        entry.attr = model.Status(number);
        fuse_reply_create(request, &entry, file);
    });
}

void DoMakeDirectory(fuse_req_t request, fuse_ino_t parent, const char* name, mode_t mode)
{
    MakeEntry(request, parent, name, mode, true,
              [&](TModel& model, fuse_ino_t number) { ReplyEntry(request, model, number); });
}

// Serves opendir too. No state is kept per handle; later requests find their node by number alone.
void DoOpen(fuse_req_t request, fuse_ino_t number, fuse_file_info* file)
{
    Serve(request, [&](TModel& model) {
        if (model.Find(number) == nullptr)
            fuse_reply_err(request, ENOENT);
        else
            fuse_reply_open(request, file);
    });
}

void DoRead(fuse_req_t request, fuse_ino_t number, size_t size, off_t offset, fuse_file_info*)
{
    Serve(request, [&](TModel& model) {
        const std::string& data = model.Nodes.at(number).Now.Data;
        // Clamped to the end of the file: with 10 bytes, a read of 4 at offset 8 returns 2, and
        // one at offset 20 returns none, which means end of file.
        const std::size_t start = std::min(static_cast<std::size_t>(offset), data.size());
        fuse_reply_buf(request, data.data() + start, std::min(size, data.size() - start));
    });
}

void DoWrite(fuse_req_t request, fuse_ino_t number, const char* buffer, size_t size, off_t offset,
             fuse_file_info*)
{
    Serve(request, [&](TModel& model) {
        TNodeState& state = model.Nodes.at(number).Now;
        const std::size_t start = static_cast<std::size_t>(offset);
        // Writing past the end leaves a gap of zeros: 2 bytes at offset 5 of a 3-byte file make it
        // 7 long, with bytes 3 and 4 zero.
        if (state.Data.size() < start + size)
            state.Data.resize(start + size);
        std::memcpy(state.Data.data() + start, buffer, size);
        state.Modified = state.Changed = Clock();
        fuse_reply_write(request, size);
        // No node is passed, so even with journaling a write makes nothing durable. A write that
        // the kernel splits into several requests counts as several changes.
        model.Changed();
    });
}

// Sent when a descriptor is closed. It makes nothing durable and does not count as a change; after
// a cut, close gets EIO.
void DoFlush(fuse_req_t request, fuse_ino_t, fuse_file_info*)
{
    Serve(request, [&](TModel&) { fuse_reply_err(request, 0); });
}

// Also after a cut: the kernel lets go of its handles whatever the answer.
void DoRelease(fuse_req_t request, fuse_ino_t, fuse_file_info*)
{
    fuse_reply_err(request, 0);
}

void DoFileSync(fuse_req_t request, fuse_ino_t number, int dataOnly, fuse_file_info*)
{
    Serve(request, [&](TModel& model) {
        TNode& node = model.Nodes.at(number);
        // Mode, owner and change time keep their durable values here. Neither branch touches the
        // parent directory, so the name of a new file needs a flush of its own.
        if (dataOnly) {
            node.Durable.Data = node.Now.Data;
            node.Durable.Modified = node.Now.Modified;
        } else {
            node.Durable = node.Now;
        }
        fuse_reply_err(request, 0);
        // Counted after the copy, so a cut that falls on the flush keeps what was flushed.
        model.Changed();
    });
}

void DoDirectorySync(fuse_req_t request, fuse_ino_t number, int, fuse_file_info*)
{
    Serve(request, [&](TModel& model) {
        TNode& node = model.Nodes.at(number);
        // Covers this directory's names, not the contents of its files. After a move between two
        // directories without journaling, flushing only the target leaves both names after a cut,
        // and flushing only the source leaves neither.
        node.Durable = node.Now;
        fuse_reply_err(request, 0);
        model.Changed();
    });
}

void DoReadDirectory(fuse_req_t request, fuse_ino_t number, size_t size, off_t offset, fuse_file_info*)
{
    Serve(request, [&](TModel& model) {
        const TNode* node = model.Find(number);
        if (node == nullptr || !node->Directory) {
            fuse_reply_err(request, ENOTDIR);
            return;
        }
        std::vector<std::pair<std::string, fuse_ino_t>> entries = {{".", number}, {"..", FUSE_ROOT_ID}};
        entries.insert(entries.end(), node->Now.Entries.begin(), node->Now.Entries.end());
        std::string buffer(size, '\0');
        std::size_t used = 0;
        // The offset is the index of the next entry to send, because each entry carries i + 1 as
        // its continuation point. If three entries fit, the next request starts at 3.
        for (std::size_t i = static_cast<std::size_t>(offset); i < entries.size(); ++i) {
            const struct stat status = model.Status(entries[i].second);
            const std::size_t wanted =
                fuse_add_direntry(request, buffer.data() + used, size - used, entries[i].first.c_str(),
                                  &status, static_cast<off_t>(i + 1));
            // The entry did not fit and was not written; it is sent again as the first of the next
            // request.
            if (wanted > size - used)
                break;
            used += wanted;
        }
        // An empty buffer tells the kernel that the listing is complete.
        fuse_reply_buf(request, buffer.data(), used);
    });
}

void DoUnlink(fuse_req_t request, fuse_ino_t parent, const char* name)
{
    Serve(request, [&](TModel& model) {
        const fuse_ino_t number = model.Lookup(parent, name);
        // The test for 0 comes first, since at() would throw for it.
        if (number == 0 || model.Nodes.at(number).Directory) {
            fuse_reply_err(request, number == 0 ? ENOENT : EISDIR);
            return;
        }
        // Removes the name alone; the node and its data stay readable through open handles.
        model.Nodes.at(parent).Now.Entries.erase(name);
        model.Nodes.at(number).Now.Changed = Clock();
        fuse_reply_err(request, 0);
        model.Changed({parent, number});
    });
}

void DoRename(fuse_req_t request, fuse_ino_t parent, const char* name, fuse_ino_t newParent,
              const char* newName, unsigned int flags)
{
    Serve(request, [&](TModel& model) {
        if (flags != 0 && (!model.Features.RenameFlags || (flags & ~(RENAME_NOREPLACE | RENAME_EXCHANGE)))) {
            fuse_reply_err(request, EINVAL);
            return;
        }
        const fuse_ino_t moved = model.Lookup(parent, name);
        // Both names are resolved before anything changes. The result is 0 when the new name is
        // free.
        const fuse_ino_t replaced = model.Lookup(newParent, newName);
        const TNode* target = model.Find(newParent);
        if (moved == 0 || target == nullptr || !target->Directory) {
            fuse_reply_err(request, ENOENT);
            return;
        }
        if ((flags & RENAME_NOREPLACE) && replaced != 0) {
            fuse_reply_err(request, EEXIST);
            return;
        }
        if ((flags & RENAME_EXCHANGE) && replaced == 0) {
            fuse_reply_err(request, ENOENT);
            return;
        }
        // Only a file may replace a file. An exchange is exempt, because nothing disappears in it.
        if (replaced != 0 && replaced != moved && !(flags & RENAME_EXCHANGE) &&
            (model.Nodes.at(moved).Directory || model.Nodes.at(replaced).Directory)) {
            fuse_reply_err(request, EISDIR);
            return;
        }
        // When both names already lead to the same node, rename succeeds and leaves both in place,
        // as POSIX asks.
        if (replaced != moved) {
            // Both references are the same map for a rename within one directory. The names differ
            // then, since equal ones would have given equal nodes, so erasing one cannot remove
            // the other.
            auto& from = model.Nodes.at(parent).Now.Entries;
            auto& to = model.Nodes.at(newParent).Now.Entries;
            if (flags & RENAME_EXCHANGE) {
                from[name] = replaced;
                to[newName] = moved;
            } else {
                from.erase(name);
                to[newName] = moved;
            }
            const timespec now = Clock();
            model.Nodes.at(moved).Now.Changed = now;
            if (replaced != 0)
                model.Nodes.at(replaced).Now.Changed = now;
        }
        fuse_reply_err(request, 0);
        // Passed in one call, so a journaled rename is committed whole before the countdown can
        // cut: no cut falls between losing the old name and gaining the new one.
        model.Changed({parent, newParent, moved, replaced});
    });
}

void DoLink(fuse_req_t request, fuse_ino_t number, fuse_ino_t newParent, const char* newName)
{
    Serve(request, [&](TModel& model) {
        if (!model.Features.HardLinks) {
            fuse_reply_err(request, EPERM);
            return;
        }
        TNode* target = model.Find(newParent);
        if (target == nullptr || !target->Directory || model.Find(number) == nullptr) {
            fuse_reply_err(request, ENOENT);
            return;
        }
        if (target->Now.Entries.count(newName) != 0) {
            fuse_reply_err(request, EEXIST);
            return;
        }
        // Both names share one node, so a write through either shows under both.
        target->Now.Entries[newName] = number;
        model.Nodes.at(number).Now.Changed = Clock();
        ReplyEntry(request, model, number);
        model.Changed({newParent, number});
    });
}

// Requests with no callback here, such as symlink, are answered by libfuse itself and never reach
// the model.
const fuse_lowlevel_ops Operations = [] {
    fuse_lowlevel_ops operations = {};
    operations.lookup = DoLookup;
    operations.getattr = DoGetAttr;
    operations.setattr = DoSetAttr;
    operations.mkdir = DoMakeDirectory;
    operations.unlink = DoUnlink;
    operations.rename = DoRename;
    operations.link = DoLink;
    operations.open = DoOpen;
    operations.read = DoRead;
    operations.write = DoWrite;
    operations.flush = DoFlush;
    operations.release = DoRelease;
    operations.fsync = DoFileSync;
    operations.opendir = DoOpen;
    operations.readdir = DoReadDirectory;
    operations.releasedir = DoRelease;
    operations.fsyncdir = DoDirectorySync;
    operations.create = DoCreate;
    return operations;
}();

// The mounted instances, for syncfs and sync.
struct TMounted
{
    std::mutex Mutex;
    // Pointers that own nothing. They stay valid while Mutex is held, because Unmount must take it
    // to remove its instance before tearing down.
    std::map<TPowerCutFileSystem*, dev_t> Devices;
};

TMounted& Mounted()
{
    // Built on first use, so a sync called during static initialisation finds it ready.
    static TMounted mounted;
    return mounted;
}

// Makes the mounted instances on `device` (all with 0) durable, as a sync reaching them would. False
// when one of them has lost its power.
bool SyncMounted(dev_t device)
{
    TMounted& mounted = Mounted();
    // The registry's lock is taken before a model's, which IsCut and Sync acquire below. Code
    // holding a model's lock must not ask for this one, or the two could deadlock.
    const std::lock_guard<std::mutex> guard(mounted.Mutex);
    bool alive = true;
    for (const auto& [fileSystem, mountedDevice] : mounted.Devices)
        if (device == 0 || device == mountedDevice) {
            if (fileSystem->IsCut()) {
                // Goes on with the rest, so one instance without power does not keep the others
                // from being synced.
                alive = false;
            } else {
                fileSystem->Sync();
            }
        }
    return alive;
}

template <class Function> Function* SystemFunction(const char* name)
{
    // RTLD_NEXT skips the definition in this program and finds the C library's; an ordinary lookup
    // could return the function below and recurse without end.
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int syncfs(int handle) noexcept
{
    struct stat status;
    // A bad handle falls through to the system's syncfs, which then sets the error.
    if (fstat(handle, &status) == 0 && !SyncMounted(status.st_dev)) {
        errno = EIO;
        return -1;
    }
    static const auto system = SystemFunction<int(int)>("syncfs");
    return system(handle);
}

extern "C" void sync() noexcept
{
    // The result is dropped, since sync has no way to report a failure.
    SyncMounted(0);
    static const auto system = SystemFunction<void()>("sync");
    system();
}

void PrintTo(const TFileImage& image, std::ostream* out)
{
    *out << image.Content.size() << " bytes, mode " << std::oct << image.Mode << std::dec << ", owner "
         << image.Owner << ":" << image.Group;
}

// What belongs to a single mount. Restart replaces it while the model stays.
struct TPowerCutFileSystem::TSession
{
    fuse_session* Session = nullptr;
    std::thread Loop;
};

TPowerCutFileSystem::TPowerCutFileSystem(std::string mountPoint, TFileSystemFeatures features)
    : FMountPoint(std::move(mountPoint)), FModel(std::make_unique<TModel>(features))
{
    // If this throws, the destructor does not run, so Mount itself undoes whatever it had set up.
    Mount();
}

TPowerCutFileSystem::~TPowerCutFileSystem()
{
    Unmount();
}

void TPowerCutFileSystem::Mount()
{
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
        throw std::runtime_error("mounting through FUSE needs root and /dev/fuse");
    const char* arguments[] = {"zqv-powercut", "-o", "fsname=zqv-powercut,subtype=powercut"};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(arguments));
    auto session = std::make_unique<TSession>();
    session->Session = fuse_session_new(&args, &Operations, sizeof Operations, FModel.get());
    fuse_opt_free_args(&args);
    if (session->Session == nullptr)
        throw std::runtime_error("FUSE refused the file system's options");
    if (fuse_session_mount(session->Session, FMountPoint.c_str()) != 0) {
        // FSession does not own the session yet, so Unmount would not release it.
        fuse_session_destroy(session->Session);
        throw std::runtime_error("FUSE cannot mount on " + FMountPoint + " here");
    }
    // A plain pointer for the thread, because the owning object is moved away just below.
    fuse_session* fuse = session->Session;
    session->Loop = std::thread([fuse] { fuse_session_loop(fuse); });
    // Handed over before the check, so that Unmount can stop the thread and release the session if
    // the check fails.
    FSession = std::move(session);
    struct stat status;
    // Needs the loop already running, as the answer comes from the callbacks on that thread. It
    // also yields the device number by which syncfs recognises this mount.
    if (stat(FMountPoint.c_str(), &status) != 0) {
        Unmount();
        throw std::runtime_error("the FUSE file system on " + FMountPoint + " does not answer");
    }
    const std::lock_guard<std::mutex> guard(Mounted().Mutex);
    Mounted().Devices[this] = status.st_dev;
}

void TPowerCutFileSystem::Unmount()
{
    // Lets the destructor follow a Restart whose Mount failed.
    if (!FSession)
        return;
    {
        // Leaves the registry before unmounting, so a sync from another thread cannot reach an
        // instance being taken down.
        const std::lock_guard<std::mutex> guard(Mounted().Mutex);
        Mounted().Devices.erase(this);
    }
    // The kernel then ends the connection, and the loop with it.
    if (umount2(FMountPoint.c_str(), 0) != 0)
        umount2(FMountPoint.c_str(), MNT_DETACH);
    // The loop still uses the session, so it must end before the session is destroyed.
    FSession->Loop.join();
    fuse_session_destroy(FSession->Session);
    FSession.reset();
}

void TPowerCutFileSystem::Sync()
{
    const std::lock_guard<std::mutex> guard(FModel->Mutex);
    FModel->SyncAll();
    // Counts as a change, after the copy: a cut that falls on it loses nothing.
    FModel->Changed();
}

void TPowerCutFileSystem::CutAfter(int changes)
{
    const std::lock_guard<std::mutex> guard(FModel->Mutex);
    // Replaces a count armed earlier; it does not add to it.
    FModel->ChangesLeft = changes;
}

void TPowerCutFileSystem::Cut()
{
    // Waits for a request in progress, so a cut never splits one.
    const std::lock_guard<std::mutex> guard(FModel->Mutex);
    FModel->CutNow();
}

bool TPowerCutFileSystem::IsCut() const
{
    const std::lock_guard<std::mutex> guard(FModel->Mutex);
    return FModel->PoweredOff;
}

void TPowerCutFileSystem::Restart()
{
    // Comes first, while a cut file system still answers EIO, so late requests cannot alter what
    // survived. Without a preceding cut nothing is rolled back, and unflushed changes carry over.
    Unmount();
    {
        const std::lock_guard<std::mutex> guard(FModel->Mutex);
        FModel->PoweredOff = false;
        FModel->ChangesLeft = 0;
    }
    Mount();
}

std::map<std::string, TFileImage> TPowerCutFileSystem::Files() const
{
    // Reads the model directly and not through the mount, so it also works after a cut, when the
    // mount answers EIO.
    const std::lock_guard<std::mutex> guard(FModel->Mutex);
    std::map<std::string, TFileImage> files;
    FModel->Files(FUSE_ROOT_ID, "", files);
    return files;
}
