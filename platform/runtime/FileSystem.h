#pragma once
// What the drive, directory, file and filter controls need of the file system: Windows-style name masks,
// the order in which list boxes sort names, the mounted file systems as drives, and directory listings.
// Names and paths are byte strings (any byte but '/' and NUL), kept exactly as the system gives them.

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Exceptions.h"

#include <string>
#include <vector>

// A directory that cannot be read, such as one removed meanwhile or a drive that is gone.
class EDirectoryError : public Exception
{
public:
    using Exception::Exception;
};

// A list of patterns separated by ";": "*" stands for any run of characters, "?" for one, letter case is
// ignored, and a pattern ending in ".*" also matches the name without that extension, so "*.*" matches
// every name. Spaces around a pattern are dropped; a mask without patterns matches nothing.
class TFileMask
{
public:
    explicit TFileMask(const AnsiString& mask);
    bool Matches(const AnsiString& name) const;

private:
    std::vector<std::u32string> FPatterns;
};

// Orders names as a sorted list box does: letter case ignored; names that differ only in case by their
// bytes, so the order is total.
int CompareFileNames(const AnsiString& a, const AnsiString& b);
void SortFileNames(std::vector<AnsiString>& names);

// The mount points of the real file systems in a /proc/self/mountinfo text, in order of mounting, each
// once. Pseudo file systems (proc, sysfs, cgroup ...) are left out, and so is everything mounted inside
// one of them.
std::vector<AnsiString> ParseMountInfo(const AnsiString& text);

// The drives: mounted file systems whose mount point is a directory the user can read, "/" always among
// them, sorted.
std::vector<AnsiString> GetDrives();

// The drive that holds a directory: the longest of the drives that the path lies in ("/" for any absolute
// path when "/" is among them).
AnsiString DriveOfDirectory(const AnsiString& directory, const std::vector<AnsiString>& drives);

// The process's current directory, or "/" when it has none (removed meanwhile).
AnsiString CurrentDirectory();

// An absolute path with "." and ".." resolved by name and no empty parts, without a trailing "/" except
// for the root. A relative path is taken from the process's current directory; an empty one is that
// directory itself.
AnsiString NormalizeDirectory(const AnsiString& path);

// The directory itself while it is one, else its nearest parent that is ("/" at last).
AnsiString NearestExistingDirectory(const AnsiString& directory);
// What a list that showed the vanished directory `gone` says when it moves to `shown`.
EDirectoryError VanishedDirectoryError(const AnsiString& gone, const AnsiString& shown);

struct TFileEntry
{
    AnsiString Name;
    bool Hidden = false;  // The name begins with a dot.
    bool Program = false; // A file with an execute bit set, or a name ending in .exe, .com, .bat or .pif.
};

enum class TEntryKind {
    Directories, // also links to directories; never "." and ".."
    Files,       // regular files, also through links; no devices, pipes or sockets
};

// The entries of one kind in a directory, sorted by CompareFileNames. Throws EDirectoryError when the
// directory cannot be read.
std::vector<TFileEntry> ReadDirectory(const AnsiString& directory, TEntryKind kind);
