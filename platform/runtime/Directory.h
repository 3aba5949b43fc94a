#pragma once
// A folder held open: every name is looked up in the folder that was opened, whatever happens to the
// path that led there afterwards (a parent renamed, or exchanged for a symbolic link by another user).
// Names are single path components, byte strings without '/'.
//
//     TDirectory folder("docs");
//     TFileStream file(folder, "notes.txt", fmOpenRead | fmNoFollow);
//     folder.Replace("notes.TMP", "notes.txt");

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/FileIdentity.h"

#include <optional>

// What the system tells of the file under a name itself, a symbolic link not followed: the flags that keep
// it from being renamed over, and whether it is mounted there on its own (a bind mount of one file).
struct TNameFlags
{
    bool Immutable = false;
    bool AppendOnly = false;
    bool MountPoint = false;
};

class TDirectory
{
public:
    // Opens the folder `path` ("" for the current one); links on the way are followed as in any path.
    // Raises EFOpenError.
    explicit TDirectory(const AnsiString& path);
    // Opens the folder that holds `fileName` (its directory part, the current folder for a bare name).
    static TDirectory Holding(const AnsiString& fileName);
    ~TDirectory();
    TDirectory(TDirectory&& other) noexcept;
    TDirectory(const TDirectory&) = delete;
    TDirectory& operator=(const TDirectory&) = delete;
    TDirectory& operator=(TDirectory&&) = delete;

    int Handle() const { return FHandle; }
    // The path the folder was opened by, and a name in it as the user would write it, for messages and for
    // the fault seam; neither is used to reach a file.
    const AnsiString& Path() const { return FPath; }
    AnsiString PathOf(const AnsiString& name) const;
    // The folder itself, and the longest name it takes.
    TFileIdentity Identity() const { return FIdentity; }
    long NameLimit() const;

    // Each false (errno set) when it could not; each a fault-seam operation named by PathOf(name).
    // Removes a file, never a directory.
    bool Delete(const AnsiString& name) const;
    // Renames a file; never replaces an existing target, also where the file system lacks a no-replace
    // rename or hard links.
    bool Rename(const AnsiString& oldName, const AnsiString& newName) const;
    // Renames a file over `newName`, replacing a file there in one step.
    bool Replace(const AnsiString& oldName, const AnsiString& newName) const;
    // Gives the file under `existingName` (not followed) the second name `newName`, which must be free.
    bool Link(const AnsiString& existingName, const AnsiString& newName) const;
    // Swaps two names in one step: each then holds what the other held. EINVAL where the file system
    // cannot swap names.
    bool Exchange(const AnsiString& oneName, const AnsiString& otherName) const;
    // Commits the folder's entries to disk; true where the file system cannot commit directories at all.
    bool Sync() const;

    // The file under a name itself (a symbolic link is not followed), or nothing when none is there.
    std::optional<TFileIdentity> IdentityOf(const AnsiString& name) const;
    // The kind of file under a name (S_IFREG, S_IFDIR, S_IFLNK ...), or 0 when none is there.
    unsigned KindOf(const AnsiString& name) const;
    // The text of the symbolic link under `name`: nothing when no link stands there, an empty text when
    // it could not be read (it vanished meanwhile).
    std::optional<AnsiString> SymbolicLinkTarget(const AnsiString& name) const;
    // All false where the file system does not say, or no file stands under the name.
    TNameFlags NameFlags(const AnsiString& name) const;
    // The same of the folder itself.
    TNameFlags Flags() const;

private:
    AnsiString FPath;
    int FHandle = -1;
    TFileIdentity FIdentity;
};
