#pragma once
// The steps that the conversion and the restore of a file share: checking the file they hold, the fresh
// names under which a file's previous content waits for its backup name, reporting a rename that failed,
// committing the folder.

#include "platform/runtime/Classes.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Directory.h"

#include <cstdint>
#include <vector>

// Raises EFOpenError unless `held` is a regular file that `name` in `folder` still names (no other file
// took the name between the look-up and the open).
void RequireHeldUnderName(const THandleStream& held, const TDirectory& folder, const AnsiString& name);
// Raises "Cannot rename file OLD to NEW: <reason>", followed by where the contents are.
[[noreturn]] void RaiseRenameError(const AnsiString& oldName, const AnsiString& newName, int error,
                                   const AnsiString& whereContentIs = AnsiString());
// Commits the names of the folder to disk; raises EInOutError when it cannot.
void CommitDirectory(const TDirectory& folder);

// As much of `name` as fits in `limit` bytes beside a dot and `tag`, the dot and the tag.
AnsiString NameWithTag(const AnsiString& name, const AnsiString& tag, std::size_t limit);
// `number` in `digits` lower-case hexadecimal digits.
AnsiString Hex(std::uint64_t number, int digits);

// A fresh name in the folder for a file's present content until it replaces the backup `backupName`.
AnsiString FreshBackupName(const AnsiString& backupName, const TDirectory& folder);
// The names of a folder that may be content an interrupted conversion left under a fresh name.
std::vector<AnsiString> NamesWithFreshTags(const TDirectory& folder);
// True when `name` is a fresh name of `backupName` in `folder`.
bool IsFreshBackupName(const AnsiString& name, const AnsiString& backupName, const TDirectory& folder);

// Gives the content under `oldName` the name `newName`, replacing a file there: in one step, or where the
// file system cannot rename over a file, by freeing the name first. False (errno set) when it could not.
bool MoveOver(const TDirectory& folder, const AnsiString& oldName, const AnsiString& newName);

// What SettleLeftContent may do: settle what it is certain of, or only look (a preview changes nothing).
enum class TLeftContent { Settle, Look };

// Deals with content that an interrupted conversion of the file held as `held` left under a fresh name of
// its backup (one of `leftNames`), before anything else is done with the file: a second name of the held
// file, or a copy of its content whole or cut short, goes, nothing being lost with it; content of which the
// file is certainly the conversion, in either direction of `pair` (where known) and with either line ends,
// takes the backup name, which finishes that conversion; any other content is named in an EConversionError
// ("F's previous content is in K; the backup B is older"). A name that a running conversion holds is its own
// and left alone. Raises EInOutError when a name cannot be moved or removed.
void SettleLeftContent(const TDirectory& folder, THandleStream& held, const AnsiString& fileName,
                       const AnsiString& backupName, const AnsiString& temporaryName,
                       const std::vector<AnsiString>& leftNames, const TCodePagePair* pair,
                       TLeftContent what);
// Raises that EConversionError for a file that is missing where such content was left.
void RefuseLeftContent(const TDirectory& folder, const AnsiString& fileName, const AnsiString& backupName,
                       const std::vector<AnsiString>& leftNames);
