#include "engine/FileSteps.h"

#include "engine/ConversionError.h"
#include "engine/ConvertedText.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t FreshTagDigits = 12;

// True for a name that ends in a dot and a fresh name's tag.
bool HasFreshTag(const AnsiString& name)
{
    return name.size() > FreshTagDigits + 1 && name[name.size() - FreshTagDigits - 1] == '.' &&
           std::all_of(name.end() - FreshTagDigits, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::size_t NameLimitOf(const TDirectory& folder)
{
    return static_cast<std::size_t>(folder.NameLimit());
}

// Content left under a fresh name of the backup that no running conversion holds, or nothing.
std::unique_ptr<TFileStream> OpenLeftContent(const TDirectory& folder, const AnsiString& name)
{
    try {
        auto left = std::make_unique<TFileStream>(folder, name, fmOpenRead | fmNoFollow);
        left->RequireRegularFile();
        return left;
    } catch (const EFOpenError&) {
        return nullptr;
    }
}

// True when `name` holds what `content` holds: the same file, or a copy of it.
bool HoldsSameContent(const TDirectory& folder, const AnsiString& name, TFileStream& content)
{
    if (folder.IdentityOf(name) == content.Identity())
        return true;
    const std::unique_ptr<TFileStream> other = OpenLeftContent(folder, name);
    return other && other->Size() == content.Size() && BeginsWith(*other, content);
}

[[noreturn]] void RaiseLeftContent(const TDirectory& folder, const AnsiString& fileName,
                                   const AnsiString& backupName, const AnsiString& left)
{
    AnsiString message = fileName + "'s previous content is in " + folder.PathOf(left);
    if (folder.KindOf(backupName) != 0)
        message += "; the backup " + folder.PathOf(backupName) + " is older";
    throw EConversionError(message);
}

} // namespace

void RequireHeldUnderName(const THandleStream& held, const TDirectory& folder, const AnsiString& name)
{
    held.RequireRegularFile();
    if (!held.IsFileNamed(folder, name))
        throw EFOpenError(folder.PathOf(name), TSystemReason{"Another file took its name"});
}

void RaiseRenameError(const AnsiString& oldName, const AnsiString& newName, int error,
                      const AnsiString& whereContentIs)
{
    throw EInOutError("Cannot rename file " + oldName + " to " + newName + ": " + SysErrorMessage(error) +
                      whereContentIs);
}

void CommitDirectory(const TDirectory& folder)
{
    if (!folder.Sync())
        throw EInOutError("Cannot commit directory " +
                          (folder.Path().empty() ? AnsiString(".") : folder.Path()) +
                          " to disk: " + SysErrorMessage(errno));
}

AnsiString NameWithTag(const AnsiString& name, const AnsiString& tag, std::size_t limit)
{
    return name.substr(0, std::min(name.size(), limit - tag.size() - 1)) + "." + tag;
}

AnsiString Hex(std::uint64_t number, int digits)
{
    char text[17];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(number));
    return text;
}

AnsiString FreshBackupName(const AnsiString& backupName, const TDirectory& folder)
{
    // One generator for each thread: the window's conversion may run beside another.
    thread_local std::mt19937_64 random{std::random_device{}()};
    return NameWithTag(backupName, Hex(random() & 0xFFFFFFFFFFFFull, FreshTagDigits), NameLimitOf(folder));
}

std::vector<AnsiString> NamesWithFreshTags(const TDirectory& folder)
{
    std::vector<AnsiString> names;
    const int handle = openat(folder.Handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = handle < 0 ? nullptr : fdopendir(handle);
    if (listing == nullptr) {
        if (handle >= 0)
            close(handle);
        return names;
    }
    while (const dirent* entry = readdir(listing))
        if (HasFreshTag(entry->d_name))
            names.emplace_back(entry->d_name);
    closedir(listing);
    return names;
}

bool IsFreshBackupName(const AnsiString& name, const AnsiString& backupName, const TDirectory& folder)
{
    const AnsiString tagged = NameWithTag(backupName, AnsiString(FreshTagDigits, '0'), NameLimitOf(folder));
    return HasFreshTag(name) && name.size() == tagged.size() &&
           name.compare(0, name.size() - FreshTagDigits, tagged, 0, tagged.size() - FreshTagDigits) == 0;
}

bool MoveOver(const TDirectory& folder, const AnsiString& oldName, const AnsiString& newName)
{
    if (folder.Replace(oldName, newName))
        return true;
    const int error = errno;
    if (ReplacingRenameUnsupported(error) && (!folder.IdentityOf(newName) || folder.Delete(newName)))
        return folder.Rename(oldName, newName);
    errno = error;
    return false;
}

void SettleLeftContent(const TDirectory& folder, THandleStream& held, const AnsiString& fileName,
                       const AnsiString& backupName, const AnsiString& temporaryName,
                       const std::vector<AnsiString>& leftNames, const TCodePagePair* pair, TLeftContent what)
{
    const TFileIdentity file = held.Identity();
    // A name whose content the file holds too goes: nothing is lost with it.
    const auto drop = [&](const AnsiString& left) {
        if (what == TLeftContent::Settle && !folder.Delete(left))
            throw EInOutError("Cannot delete file " + folder.PathOf(left) + ": " + SysErrorMessage(errno));
    };
    for (const AnsiString& left : leftNames) {
        if (!IsFreshBackupName(left, backupName, folder))
            continue;
        // Gone meanwhile: the conversion that made it moved it on.
        const std::optional<TFileIdentity> identity = folder.IdentityOf(left);
        if (!identity)
            continue;
        if (*identity == file) {
            drop(left);
            continue;
        }
        const std::unique_ptr<TFileStream> kept = OpenLeftContent(folder, left);
        if (!kept)
            continue;
        // In either direction, with either line ends: the conversion that was interrupted is not known.
        bool converted = false;
        for (const bool ansiToOem : {true, false})
            for (const TLineEnds lineEnds : {TLineEnds::CrLf, TLineEnds::Lf})
                converted = converted || (pair != nullptr &&
                                          IsConversionOf(held, *kept, *pair, ansiToOem, {lineEnds, false}));
        // A copy of the file's present content, whole or cut short by the interruption.
        if (!converted && BeginsWith(held, *kept)) {
            drop(left);
            continue;
        }
        if (!converted)
            RaiseLeftContent(folder, fileName, backupName, left);
        if (what == TLeftContent::Look)
            continue;
        // The file is the conversion of the kept content: the interrupted conversion is finished. The
        // original may still stand under the temporary name too, where the copy took its place by a swap;
        // that name goes first.
        if (HoldsSameContent(folder, temporaryName, *kept))
            folder.Delete(temporaryName);
        if (!MoveOver(folder, left, backupName))
            RaiseRenameError(folder.PathOf(left), folder.PathOf(backupName), errno,
                             ". " + fileName + "'s previous content is in " + folder.PathOf(left));
        CommitDirectory(folder);
    }
}

void RefuseLeftContent(const TDirectory& folder, const AnsiString& fileName, const AnsiString& backupName,
                       const std::vector<AnsiString>& leftNames)
{
    for (const AnsiString& left : leftNames)
        if (IsFreshBackupName(left, backupName, folder) && OpenLeftContent(folder, left))
            RaiseLeftContent(folder, fileName, backupName, left);
}
