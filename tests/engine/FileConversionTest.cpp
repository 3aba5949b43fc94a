#include "engine/FileConversion.h"

#include "engine/BackupRestore.h"
#include "engine/CharSetMapping.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/FaultInjection.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"
#include "tests/support/TreeCases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <typeindex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using CaseTables::operator<<;

struct TNameCase
{
    const char* FileName;
    const char* Backup;
    const char* Temporary;
};

using ConversionNamesTest = testing::TestWithParam<TNameCase>;

TEST_P(ConversionNamesTest, BackupAndTemporaryNames)
{
    const TNameCase& c = GetParam();
    EXPECT_EQ(BackupFileName(c.FileName), c.Backup);
    EXPECT_EQ(TemporaryFileName(c.FileName), c.Temporary);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConversionNamesTest,
    testing::Values(
        TNameCase{"UNIT1.PAS", "UNIT1.~PA", "UNIT1.TMP"}, TNameCase{"main.pas", "main.~pa", "main.TMP"},
        TNameCase{"defs.h", "defs.~h", "defs.TMP"}, TNameCase{"code.cpp", "code.~cp", "code.TMP"},
        TNameCase{"readme.txt", "readme.~tx", "readme.TMP"}, TNameCase{"data.ab", "data.~ab", "data.TMP"},
        TNameCase{"index.html", "index.~html", "index.TMP"}, TNameCase{"README", "README.~", "README.TMP"},
        TNameCase{"notes.", "notes.~", "notes.TMP"},
        TNameCase{"archive.tar.gz", "archive.tar.~gz", "archive.tar.TMP"},
        TNameCase{"my.file.pas", "my.file.~pa", "my.file.TMP"},
        TNameCase{"/my.dir/README", "/my.dir/README.~", "/my.dir/README.TMP"},
        TNameCase{"main.~pa", "main.~~p", "main.TMP"}, TNameCase{"x.~~~", "x.~~~", "x.TMP"}),
    CaseTables::CaseName());

// "Privet" in code page 1251 and in 866.
const std::string AnsiWord = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string OemWord = "\x8F\xE0\xA8\xA2\xA5\xE2";

struct TResultCase
{
    const char* Name;
    std::string Content;
    std::string Converted;
};

using ConversionResultTest = testing::TestWithParam<TResultCase>;

TEST_P(ConversionResultTest, ConvertedFileAndBackup)
{
    const TResultCase& c = GetParam();
    TTempDir dir;
    const std::string name = dir.Path("text.txt");
    WriteFileBytes(name, c.Content);
    ConvertFileInPlace(name, true, Russian());
    EXPECT_EQ(ReadFileBytes(name), c.Converted);
    EXPECT_EQ(ReadFileBytes(dir.Path("text.~tx")), c.Content);
    EXPECT_FALSE(ReadFileBytes(dir.Path("text.TMP")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConversionResultTest,
    testing::Values(TResultCase{"Empty", "", ""}, TResultCase{"LastLineGainsCrLf", "abc", "abc\r\n"},
                    TResultCase{"EndingInCrLfKeepsItsLength", AnsiWord + "\r\n", OemWord + "\r\n"},
                    TResultCase{"OnlyCrLf", "\r\n", "\r\n"},
                    TResultCase{"LfOnlyIsOneLine", AnsiWord + "\n" + AnsiWord + "\n",
                                OemWord + "\n" + OemWord + "\n\r\n"},
                    TResultCase{"CrOnlyIsOneLine", "a\rb\r", "a\rb\r\r\n"},
                    TResultCase{"EveryLineMapped", AnsiWord + "\r\n\r\n" + AnsiWord,
                                OemWord + "\r\n\r\n" + OemWord + "\r\n"},
                    TResultCase{"NulIsMappedToo", std::string("\xC0\0\xC0", 3),
                                std::string("\x80\0\x80\r\n", 5)},
                    TResultCase{"LongLines", std::string(5000, '\xE0') + "\r\n" + std::string(3000, 'x'),
                                std::string(5000, '\xA0') + "\r\n" + std::string(3000, 'x') + "\r\n"}),
    CaseTables::CaseName());

TEST(ConvertFileInPlaceTest, TwiceOnlyWhenAskedAndThenKeepsTheOnceConvertedContentAsBackup)
{
    TTempDir dir;
    const std::string name = dir.Path("twice.txt");
    WriteFileBytes(name, AnsiWord);
    ConvertFileInPlace(name, true, Russian());
    try {
        ConvertFileInPlace(name, true, Russian());
        ADD_FAILURE() << "converted twice";
    } catch (const EAlreadyConverted& e) {
        EXPECT_EQ(e.Message(), name + " is already converted from its backup " + dir.Path("twice.~tx") +
                                   "; --force converts it again");
    }
    EXPECT_EQ(ReadFileBytes(dir.Path("twice.~tx")), AnsiWord);
    EXPECT_EQ(ReadFileBytes(name), OemWord + "\r\n");

    TConversionMonitor again;
    again.ConvertAgain = [] { return true; };
    ConvertFileInPlace(name, true, Russian(), again);
    EXPECT_EQ(ReadFileBytes(dir.Path("twice.~tx")), OemWord + "\r\n");
    // The OEM bytes read as ANSI: Dzhe has no OEM counterpart, Ghe with upturn becomes Ghe.
    EXPECT_EQ(ReadFileBytes(name), "?\xA0\xF0\xF7\x83\xA2\r\n");
}

// Converting a file a second time in the same direction would leave its original in no file, whatever the
// guard guesses of the text: on every pair, both ways, it is refused before anything changes, while
// converting back is not.
TEST(ConvertFileInPlaceTest, NeverTwiceOnEveryPair)
{
    std::string highBytes;
    for (int b = 0x80; b < 0x100; ++b)
        highBytes += static_cast<char>(b);
    highBytes += "\r\n";
    for (const TCodePagePair& pair : CodePagePairs())
        for (const bool ansiToOem : {true, false}) {
            SCOPED_TRACE(AnsiCodePageName(pair) + (ansiToOem ? " to " : " from ") + OemCodePageName(pair));
            TTempDir dir;
            const std::string name = dir.Path("text.txt");
            // UTF-8 text is the page's bytes mapped by the other direction.
            const std::string source = !IsUtf8Side(pair, ansiToOem) ? highBytes
                                       : ansiToOem                  ? OemToAnsiStr(highBytes, pair)
                                                                    : AnsiToOemStr(highBytes, pair);
            WriteFileBytes(name, source);
            ConvertFileInPlace(name, ansiToOem, pair);
            const auto once = ReadFileBytes(name);
            if (once == source)
                continue; // the two pages are one: nothing changes, however often
            EXPECT_THROW(ConvertFileInPlace(name, ansiToOem, pair), EAlreadyConverted);
            EXPECT_EQ(ReadFileBytes(name), once);
            EXPECT_EQ(ReadFileBytes(dir.Path("text.~tx")), source);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 2);
            EXPECT_NO_THROW(ConvertFileInPlace(name, !ansiToOem, pair));
            EXPECT_EQ(ReadFileBytes(dir.Path("text.~tx")), once);
        }
}

TEST(ConvertFileInPlaceTest, ThereAndBackAddsOnlyTheFinalCrLf)
{
    TTempDir dir;
    const std::string name = dir.Path("round.txt");
    const std::string original = "Hello\r\n" + AnsiWord + "\r\n\xC0\xDF\xE0\xFF";
    WriteFileBytes(name, original);
    ConvertFileInPlace(name, true, Russian());
    EXPECT_EQ(ReadFileBytes(name)->size(), original.size() + 2);
    ConvertFileInPlace(name, false, Russian());
    EXPECT_EQ(ReadFileBytes(name), original + "\r\n");
}

// Every byte of each page of a pair with UTF-8, on either side, in lines of a file: to UTF-8 in place and
// back gives the file again, with the CR LF that its last line gained; each backup holds what was there
// before.
TEST(ConvertFileInPlaceTest, PageToUtf8AndBackForEveryByteOfEveryPair)
{
    std::string original;
    for (int byte = 0; byte < 256; ++byte)
        original += static_cast<char>(byte) + std::string(byte % 16 == 15 ? "\r\n" : "");
    original += "\xE0";
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (!IsUtf8(pair))
            continue;
        SCOPED_TRACE(CodePagePairText(pair));
        const bool toUtf8 = IsUtf8Side(pair, false);
        TTempDir dir;
        const std::string name = dir.Path("dos.txt");
        WriteFileBytes(name, original);
        ConvertFileInPlace(name, toUtf8, pair);
        const std::optional<std::string> utf8 = ReadFileBytes(name);
        EXPECT_EQ(utf8, (toUtf8 ? AnsiToOemStr(original, pair) : OemToAnsiStr(original, pair)) + "\r\n");
        EXPECT_EQ(ReadFileBytes(dir.Path("dos.~tx")), original);
        ConvertFileInPlace(name, !toUtf8, pair);
        EXPECT_EQ(ReadFileBytes(name), original + "\r\n");
        EXPECT_EQ(ReadFileBytes(dir.Path("dos.~tx")), utf8);
    }
}

TEST(ConvertFileInPlaceTest, KeepsModeAndOwner)
{
    TTempDir dir;
    const std::string name = dir.Path("mode.txt");
    WriteFileBytes(name, "x");
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(name.c_str(), 1234, 2345), 0);
    }
    // Set-user-ID survives only when the owner is set before the mode.
    ASSERT_EQ(chmod(name.c_str(), root ? 04751 : 0640), 0);
    ConvertFileInPlace(name, true, Russian());
    struct stat status;
    ASSERT_EQ(stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, root ? 04751u : 0640u);
    if (root) {
        EXPECT_EQ(status.st_uid, 1234u);
        EXPECT_EQ(status.st_gid, 2345u);
    }
}

TEST(ConvertFileInPlaceTest, ANameWithoutDirectory)
{
    TTempDir dir;
    char* saved = get_current_dir_name();
    ASSERT_EQ(chdir(dir.Dir().c_str()), 0);
    WriteFileBytes("plain", AnsiWord);
    EXPECT_NO_THROW(ConvertFileInPlace("plain", true, Russian()));
    EXPECT_EQ(ReadFileBytes("plain"), OemWord + "\r\n");
    EXPECT_EQ(ReadFileBytes("plain.~"), AnsiWord);
    EXPECT_EQ(chdir(saved), 0);
    std::free(saved);
}

// Each failure: the file holds Original and, where the row says so, an earlier backup holds Earlier;
// the row arranges the failure and keeps alive what must stand while the conversion runs.
const std::string Original = AnsiWord + "\r\nline two";
const std::string Converted = OemWord + "\r\nline two\r\n";
const std::string Earlier = "earlier backup";
const std::string Foreign = "someone else's file";

struct TNames
{
    std::string File;
    std::string Temporary;
    std::string Backup;
};

using THeld = std::shared_ptr<void>;

struct TFailureCase
{
    const char* Name;
    const char* FileName;
    bool EarlierBackup;
    std::function<THeld(const TNames&)> Arrange;
    std::type_index Raised;
    std::function<std::string(const TNames&)> Message;
    // What stands under each name afterwards; nothing where no regular file is.
    std::optional<std::string> File;
    std::optional<std::string> Backup;
    std::optional<std::string> Temporary;
};

using ConversionFailureTest = testing::TestWithParam<TFailureCase>;

// A name ending in "*" stands for every name that begins with what comes before it, such as the fresh
// names under which a conversion keeps a file's content until it takes the backup name.
bool NameMatches(const std::string& pattern, const std::string& fileName)
{
    if (!pattern.empty() && pattern.back() == '*')
        return fileName.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == fileName;
}

bool MessageMatches(const std::string& message, const std::string& pattern)
{
    return pattern.find('*') == std::string::npos ? message == pattern
                                                  : fnmatch(pattern.c_str(), message.c_str(), 0) == 0;
}

TEST_P(ConversionFailureTest, ReportsAndLeavesTheFiles)
{
    const TFailureCase& c = GetParam();
    TTempDir dir;
    const std::string file = dir.Path(c.FileName);
    const TNames names = {file, TemporaryFileName(file), BackupFileName(file)};
    WriteFileBytes(names.File, Original);
    if (c.EarlierBackup)
        WriteFileBytes(names.Backup, Earlier);
    THeld held = c.Arrange(names);
    try {
        ConvertFileInPlace(names.File, true, Russian());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), c.Raised) << typeid(e).name();
        EXPECT_TRUE(MessageMatches(e.Message(), c.Message(names))) << e.Message();
    }
    held.reset();
    EXPECT_EQ(ReadFileBytes(names.File), c.File);
    EXPECT_EQ(ReadFileBytes(names.Backup), c.Backup);
    EXPECT_EQ(ReadFileBytes(names.Temporary), c.Temporary);
}

THeld Nothing(const TNames&)
{
    return nullptr;
}

// Closes a descriptor at the end of the conversion.
THeld HeldDescriptor(int handle)
{
    return THeld(nullptr, [handle](void*) { close(handle); });
}

struct TFault
{
    TFileOperation Operation;
    std::function<std::string(const TNames&)> Target;
    int Error;
};

// Fails file operations on their names with errno values until the conversion is over.
std::function<THeld(const TNames&)> InjectFaults(std::vector<TFault> faults)
{
    return [=](const TNames& names) {
        std::vector<std::pair<TFileOperation, std::string>> targets;
        for (const TFault& fault : faults)
            targets.emplace_back(fault.Operation, fault.Target(names));
        return std::make_shared<TFaultHook>([=](TFileOperation op, const AnsiString& fileName) {
            for (std::size_t i = 0; i < faults.size(); ++i)
                if (targets[i].first == op && NameMatches(targets[i].second, fileName))
                    return faults[i].Error;
            return 0;
        });
    };
}

std::function<THeld(const TNames&)> InjectFault(TFileOperation operation,
                                                std::function<std::string(const TNames&)> target, int error)
{
    return InjectFaults({{operation, std::move(target), error}});
}

std::string FileOf(const TNames& names)
{
    return names.File;
}

std::string TemporaryOf(const TNames& names)
{
    return names.Temporary;
}

// The fresh name under which the file's content is kept before it takes the backup name.
std::string KeptOf(const TNames& names)
{
    return names.Backup + ".*";
}

std::string DirectoryOf(const TNames& names)
{
    return ExtractFileDir(names.File);
}

// A file system without hard links, as FAT.
const TFault NoHardLinks = {TFileOperation::Link, FileOf, EPERM};
// One that cannot rename a file over another either, nor swap two names.
const TFault NoReplacingRename = {TFileOperation::Replace, TemporaryOf, EEXIST};
const TFault NoSwapping = {TFileOperation::Exchange, TemporaryOf, EINVAL};

std::string CannotOpen(const TNames& names)
{
    return "Cannot open file " + names.File;
}

std::string CannotCreate(const TNames& names)
{
    return "Cannot create file " + names.Temporary;
}

std::string TemporaryTaken(const TNames& names)
{
    return "Cannot create file " + names.Temporary +
           ": the name is taken by another file, perhaps left by an interrupted conversion; move or delete "
           "it "
           "and convert again";
}

const TFailureCase FailureCases[] = {
    {"MissingFile", "missing.txt", false,
     [](const TNames& n) {
         unlink(n.File.c_str());
         return THeld();
     },
     typeid(EFOpenError), CannotOpen, std::nullopt, std::nullopt, std::nullopt},
    {"HeldOpenByAnotherStream", "held.txt", false,
     [](const TNames& n) { return THeld(std::make_shared<TFileStream>(n.File, fmOpenRead)); },
     typeid(EFOpenError), CannotOpen, Original, std::nullopt, std::nullopt},
    {"LockedByAnotherProgram", "locked.txt", false,
     [](const TNames& n) {
         const int handle = open(n.File.c_str(), O_RDONLY | O_CLOEXEC);
         flock(handle, LOCK_EX);
         return HeldDescriptor(handle);
     },
     typeid(EFOpenError), CannotOpen, Original, std::nullopt, std::nullopt},
    // No regular file: refused for what stands under the name, before it is opened.
    {"ADirectory", "dir.txt", false,
     [](const TNames& n) {
         unlink(n.File.c_str());
         mkdir(n.File.c_str(), 0700);
         return THeld();
     },
     typeid(EConversionError), CannotOpen, std::nullopt, std::nullopt, std::nullopt},
    {"AFifo", "fifo.txt", false,
     [](const TNames& n) {
         unlink(n.File.c_str());
         mkfifo(n.File.c_str(), 0600);
         return THeld();
     },
     typeid(EConversionError), CannotOpen, std::nullopt, std::nullopt, std::nullopt},
    {"TemporaryNameIsTheFileItself", "x.TMP", false, Nothing, typeid(EFCreateError), CannotCreate, Original,
     std::nullopt, Original},
    {"BackupNameIsTheFileItself", "x.~~~", false, Nothing, typeid(EConversionError),
     [](const TNames& n) { return "Cannot convert file " + n.File + ": its backup name is its own name"; },
     Original, Original, std::nullopt},
    {"BackupNameTakenByADirectory", "dirbackup.txt", false,
     [](const TNames& n) {
         mkdir(n.Backup.c_str(), 0700);
         WriteFileBytes(n.Backup + "/inside", Foreign);
         return THeld();
     },
     typeid(EConversionError),
     [](const TNames& n) {
         return "Cannot convert file " + n.File + ": its backup name " + n.Backup +
                " is taken by a directory";
     },
     Original, std::nullopt, std::nullopt},
    {"ReadError", "unreadable.txt", true, InjectFault(TFileOperation::Read, FileOf, EIO), typeid(EReadError),
     [](const TNames& n) { return "Stream read error in file " + n.File + ": Input/output error"; }, Original,
     Earlier, std::nullopt},
    {"WriteError", "full.txt", true, [](const TNames&) { return THeld(std::make_shared<TFileSizeLimit>(8)); },
     typeid(EWriteError),
     [](const TNames& n) { return "Stream write error in file " + n.Temporary + ": File too large"; },
     Original, Earlier, std::nullopt},
    {"TemporaryNameTaken", "taken.txt", false,
     [](const TNames& n) {
         WriteFileBytes(n.Temporary, Foreign);
         return THeld();
     },
     typeid(EFCreateError), TemporaryTaken, Original, std::nullopt, Foreign},
    // A conversion of table.csv writing table.TMP while table.css is converted: not a file to delete.
    {"TemporaryNameHeldByAnotherConversion", "busy.txt", false,
     [](const TNames& n) {
         WriteFileBytes(n.Temporary, Foreign);
         return THeld(std::make_shared<TFileStream>(n.Temporary, fmOpenRead));
     },
     typeid(EFCreateError), CannotCreate, Original, std::nullopt, Foreign},
    {"TemporaryNameIsASymlink", "link.txt", false,
     [](const TNames& n) {
         WriteFileBytes(n.File + ".elsewhere", Foreign);
         symlink((n.File + ".elsewhere").c_str(), n.Temporary.c_str());
         return THeld();
     },
     typeid(EFCreateError), TemporaryTaken, Original, std::nullopt, Foreign},
    {"MissingFileWithABackup", "crashed.txt", true,
     [](const TNames& n) {
         unlink(n.File.c_str());
         return THeld();
     },
     typeid(EFOpenError),
     [](const TNames& n) {
         return "Cannot open file " + n.File + ": it is missing, but its backup " + n.Backup +
                " exists (a conversion may have been interrupted)";
     },
     std::nullopt, Earlier, std::nullopt},
    // Another conversion between its two renames still holds the file, under the backup name.
    {"MissingWhileAnotherConversionHoldsTheBackup", "between.txt", true,
     [](const TNames& n) {
         unlink(n.File.c_str());
         return THeld(std::make_shared<TFileStream>(n.Backup, fmOpenRead));
     },
     typeid(EFOpenError), CannotOpen, std::nullopt, Earlier, std::nullopt},
    // Every file operation of a conversion failing in turn.
    {"OpenFails", "open.txt", true, InjectFault(TFileOperation::Open, FileOf, EACCES), typeid(EFOpenError),
     CannotOpen, Original, Earlier, std::nullopt},
    {"CreateFails", "create.txt", true, InjectFault(TFileOperation::Create, TemporaryOf, EACCES),
     typeid(EFCreateError), CannotCreate, Original, Earlier, std::nullopt},
    {"WriteFails", "write.txt", true, InjectFault(TFileOperation::Write, TemporaryOf, EIO),
     typeid(EWriteError),
     [](const TNames& n) { return "Stream write error in file " + n.Temporary + ": Input/output error"; },
     Original, Earlier, std::nullopt},
    {"FlushFails", "flush.txt", true, InjectFault(TFileOperation::Flush, TemporaryOf, EIO),
     typeid(EWriteError),
     [](const TNames& n) { return "Stream write error in file " + n.Temporary + ": Input/output error"; },
     Original, Earlier, std::nullopt},
    {"OwnerCannotBeKept", "owner.txt", true, InjectFault(TFileOperation::Owner, TemporaryOf, EPERM),
     typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot give file " + n.Temporary + " the owner and group of " + n.File +
                ": Operation not permitted";
     },
     Original, Earlier, std::nullopt},
    {"AccessControlListCannotBeCopied", "acl.txt", true,
     InjectFault(TFileOperation::AccessControl, TemporaryOf, EIO), typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot copy the access control list of file " + n.File + " to " + n.Temporary +
                ": Input/output error";
     },
     Original, Earlier, std::nullopt},
    {"ModeCannotBeSet", "mode.txt", true, InjectFault(TFileOperation::Mode, TemporaryOf, EPERM),
     typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot set the mode of file " + n.Temporary + ": Operation not permitted";
     },
     Original, Earlier, std::nullopt},
    {"ExtendedAttributesCannotBeCopied", "xattr.txt", true,
     InjectFault(TFileOperation::ExtendedAttributes, TemporaryOf, EIO), typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot copy the extended attributes of file " + n.File + " to " + n.Temporary +
                ": Input/output error";
     },
     Original, Earlier, std::nullopt},
    // The converted file is in place; the earlier backup stays, and the message says where the
    // previous content is.
    {"EarlierBackupCannotBeReplaced", "delete.txt", true,
     InjectFault(TFileOperation::Replace, KeptOf, EACCES), typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot rename file " + n.Backup + ".* to " + n.Backup + ": Permission denied. " + n.File +
                " is converted; its previous content is in " + n.Backup + ".*";
     },
     Converted, Earlier, std::nullopt},
    {"LinkFails", "link.txt", true, InjectFault(TFileOperation::Link, FileOf, EIO), typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot rename file " + n.File + " to " + n.Backup +
                ".*: Input/output error. Nothing was changed";
     },
     Original, Earlier, std::nullopt},
    {"SwapFails", "replace.txt", true, InjectFault(TFileOperation::Exchange, TemporaryOf, EIO),
     typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot rename file " + n.Temporary + " to " + n.File +
                ": Input/output error. Nothing was changed";
     },
     Original, Earlier, std::nullopt},
    {"DirectoryCannotBeCommitted", "dirsync.txt", true,
     InjectFault(TFileOperation::SyncDirectory, DirectoryOf, EIO), typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot commit directory " + ExtractFileDir(n.File) + " to disk: Input/output error";
     },
     Converted, Original, std::nullopt},
    // Without hard links the backup is a copy of the file; one that cannot be made is removed again.
    {"WithoutHardLinksBackupCannotBeCreated", "copy.txt", true,
     InjectFaults({NoHardLinks, {TFileOperation::Create, KeptOf, EACCES}}), typeid(EFCreateError),
     [](const TNames& n) { return "Cannot create file " + n.Backup + ".*"; }, Original, Earlier,
     std::nullopt},
    {"WithoutHardLinksBackupWriteFails", "copywrite.txt", true,
     InjectFaults({NoHardLinks, {TFileOperation::Write, KeptOf, EIO}}), typeid(EWriteError),
     [](const TNames& n) { return "Stream write error in file " + n.Backup + ".*: Input/output error"; },
     Original, Earlier, std::nullopt},
    {"WithoutHardLinksBackupOwnerCannotBeKept", "copyowner.txt", true,
     InjectFaults({NoHardLinks, {TFileOperation::Owner, KeptOf, EPERM}}), typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot give file " + n.Backup + ".* the owner and group of " + n.File +
                ": Operation not permitted";
     },
     Original, Earlier, std::nullopt},
    {"WithoutHardLinksBackupTimesCannotBeSet", "copytimes.txt", true,
     InjectFaults({NoHardLinks, {TFileOperation::Times, KeptOf, EIO}}), typeid(EInOutError),
     [](const TNames& n) { return "Cannot set the times of file " + n.Backup + ".*: Input/output error"; },
     Original, Earlier, std::nullopt},
    {"WithoutHardLinksBackupFlushFails", "copyflush.txt", true,
     InjectFaults({NoHardLinks, {TFileOperation::Flush, KeptOf, EIO}}), typeid(EWriteError),
     [](const TNames& n) { return "Stream write error in file " + n.Backup + ".*: Input/output error"; },
     Original, Earlier, std::nullopt},
    {"WithoutHardLinksSwapFails", "copyreplace.txt", true,
     InjectFaults({NoHardLinks, {TFileOperation::Exchange, TemporaryOf, EIO}}), typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot rename file " + n.Temporary + " to " + n.File +
                ": Input/output error. Nothing was changed";
     },
     Original, Earlier, std::nullopt},
    // Where a file system can neither link nor rename over a file, the file's name is freed once its
    // content is kept under a fresh name, and the temporary file then takes it.
    {"WithoutSwappingReplaceFails", "noswap.txt", true,
     InjectFaults({NoSwapping, {TFileOperation::Replace, TemporaryOf, EIO}}), typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot rename file " + n.Temporary + " to " + n.File +
                ": Input/output error. Nothing was changed";
     },
     Original, Earlier, std::nullopt},
    {"WithoutReplacingRenameFileCannotBeRemoved", "first.txt", true,
     InjectFaults({NoHardLinks, NoReplacingRename, NoSwapping, {TFileOperation::Delete, FileOf, EIO}}),
     typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot rename file " + n.Temporary + " to " + n.File + ": File exists. Nothing was changed";
     },
     Original, Earlier, std::nullopt},
    {"WithoutReplacingRenameFinalRenameFails", "last.txt", true,
     InjectFaults({NoHardLinks, NoReplacingRename, NoSwapping, {TFileOperation::Rename, TemporaryOf, EIO}}),
     typeid(EInOutError),
     [](const TNames& n) {
         return "Cannot rename file " + n.Temporary + " to " + n.File +
                ": Input/output error. The previous content is in " + n.Backup +
                ".*, the converted content in " + n.Temporary;
     },
     std::nullopt, Earlier, Converted},
};

INSTANTIATE_TEST_SUITE_P(Rows, ConversionFailureTest, testing::ValuesIn(FailureCases),
                         CaseTables::CaseName());

// A dot file (which would get ".TMP" like every other) and a name too long for NAME.TMP get a temporary
// name of their own beside the file: begun with the name, ended with ".TMP", different for each name,
// never too long. Each converts; one left over under its name is reported as for any other file.
TEST(TemporaryNameTest, DotFilesAndLongNamesGetNamesOfTheirOwn)
{
    TTempDir dir;
    const std::vector<std::string> names = {".profile",
                                            ".bashrc",
                                            ".txt",
                                            std::string(253, 'n'),
                                            std::string(252, 'n') + ".x",
                                            std::string(200, 'n') + ".txt"};
    std::set<std::string> temporaries;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string file = dir.Path(name);
        const std::string temporary = TemporaryFileName(file);
        const std::string own = temporary.substr(dir.Dir().size() + 1);
        EXPECT_EQ(ExtractFileDir(temporary), dir.Dir());
        EXPECT_LE(own.size(), 255u);
        EXPECT_EQ(own.substr(own.size() - 4), ".TMP");
        if (ChangeFileExt(name, ".TMP").size() <= 255 && name[0] != '.')
            EXPECT_EQ(temporary, ChangeFileExt(file, ".TMP"));
        else
            EXPECT_EQ(own.compare(0, std::min<std::size_t>(name.size(), 20), name, 0, 20), 0) << own;
        EXPECT_TRUE(temporaries.insert(temporary).second) << "shared by two files: " << temporary;

        WriteFileBytes(file, Original);
        ASSERT_NO_THROW(ConvertFileInPlace(file, true, Russian()));
        EXPECT_EQ(ReadFileBytes(file), Converted);
        EXPECT_EQ(ReadFileBytes(BackupFileName(file)), Original);
        EXPECT_FALSE(ReadFileBytes(temporary));

        WriteFileBytes(temporary, Foreign);
        try {
            ConvertFileInPlace(file, true, Russian());
            ADD_FAILURE() << "no exception";
        } catch (const EFCreateError& e) {
            EXPECT_NE(e.Message().find("Cannot create file " + temporary + ": the name is taken"),
                      std::string::npos)
                << e.Message();
        }
        EXPECT_EQ(ReadFileBytes(temporary), Foreign);
        EXPECT_EQ(ReadFileBytes(file), Converted);
        std::filesystem::remove(temporary);
    }
}

// A file whose backup name would pass the folder's limit of 255 bytes is refused, by the conversion and by
// the restore, before anything changes; one whose backup name just fits converts.
TEST(BackupNameTest, OneTooLongForTheFolderIsRefusedBeforeAnythingChanges)
{
    for (const std::string& name : {std::string(253, 'x') + ".c", std::string(252, 'y') + ".ab"}) {
        SCOPED_TRACE(name.substr(0, 1) + " " + std::to_string(name.size()));
        TTempDir dir;
        const std::string file = dir.Path(name);
        WriteFileBytes(file, Original);
        try {
            ConvertFileInPlace(file, true, Russian());
            ADD_FAILURE() << "converted";
        } catch (const EConversionError& e) {
            EXPECT_EQ(e.Message(), "Cannot convert file " + file + ": its backup name would be too long");
        }
        try {
            RestoreBackup(file, &Russian());
            ADD_FAILURE() << "restored";
        } catch (const EConversionError& e) {
            EXPECT_EQ(e.Message(), "Cannot restore file " + file + ": its backup name would be too long");
        }
        EXPECT_EQ(ReadFileBytes(file), Original);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1);
    }
    for (const std::string& name : {std::string(252, 'x') + ".c", std::string(251, 'z') + ".txt"}) {
        TTempDir dir;
        const std::string file = dir.Path(name);
        WriteFileBytes(file, Original);
        ASSERT_NO_THROW(ConvertFileInPlace(file, true, Russian()));
        EXPECT_EQ(ReadFileBytes(BackupFileName(file)), Original);
        EXPECT_EQ(ExtractFileName(BackupFileName(file)).size(), 255u);
    }
}

TEST(ConvertFileInPlaceTest, ADirectoryInTheBackupsPlaceIsLeftAlone)
{
    TTempDir dir;
    const std::string name = dir.Path("a.txt");
    WriteFileBytes(name, Original);
    ASSERT_EQ(mkdir(dir.Path("a.~tx").c_str(), 0700), 0);
    WriteFileBytes(dir.Path("a.~tx/inside"), Foreign);
    EXPECT_THROW(ConvertFileInPlace(name, true, Russian()), EConversionError);
    EXPECT_EQ(ReadFileBytes(dir.Path("a.~tx/inside")), Foreign);
}

// Some file systems (shared folders of virtual machines among them) cannot commit a directory at all:
// the file is in place, and reporting a failure would only have it converted a second time.
TEST(ConvertFileInPlaceTest, AFileSystemWithoutDirectoryCommitIsNoFailure)
{
    TTempDir dir;
    const std::string name = dir.Path("share.txt");
    WriteFileBytes(name, Original);
    const TFaultHook hook([](TFileOperation operation, const AnsiString&) {
        return operation == TFileOperation::SyncDirectory ? EINVAL : 0;
    });
    EXPECT_NO_THROW(ConvertFileInPlace(name, true, Russian()));
    EXPECT_EQ(ReadFileBytes(name), Converted);
    EXPECT_EQ(ReadFileBytes(dir.Path("share.~tx")), Original);
}

struct TLinklessCase
{
    const char* Name;
    std::vector<TFault> Faults;
};

using ConversionWithoutHardLinksTest = testing::TestWithParam<TLinklessCase>;

// Without hard links the backup is a copy that looks as the original did: same data, permission bits
// and times. Where the temporary file cannot be renamed over the file either, the file itself becomes
// the backup.
TEST_P(ConversionWithoutHardLinksTest, TheBackupLooksAsTheOriginalDid)
{
    TTempDir dir;
    const TNames names = {dir.Path("doc.txt"), dir.Path("doc.TMP"), dir.Path("doc.~tx")};
    WriteFileBytes(names.File, Original);
    WriteFileBytes(names.Backup, Earlier);
    ASSERT_EQ(chmod(names.File.c_str(), 0604), 0);
    const struct timespec times[2] = {{1000000000, 123456789}, {900000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, names.File.c_str(), times, 0), 0);
    const THeld unhook = InjectFaults(GetParam().Faults)(names);
    ConvertFileInPlace(names.File, true, Russian());
    struct stat backup;
    ASSERT_EQ(stat(names.Backup.c_str(), &backup), 0);
    EXPECT_EQ(backup.st_mode & 07777, 0604u);
    EXPECT_EQ(backup.st_nlink, 1u);
    // The access time is the one the conversion's own reading gave the original.
    EXPECT_EQ(backup.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(backup.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(ReadFileBytes(names.File), Converted);
    EXPECT_EQ(ReadFileBytes(names.Backup), Original);
    EXPECT_FALSE(ReadFileBytes(names.Temporary));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ConversionWithoutHardLinksTest,
                         testing::Values(TLinklessCase{"WithoutHardLinks", {NoHardLinks}},
                                         TLinklessCase{"WithoutReplacingRename",
                                                       {NoHardLinks, NoReplacingRename, NoSwapping}}),
                         CaseTables::CaseName());

} // namespace

namespace {

TEST(ConversionMonitorTest, ReportsProgressUpToTheWholeSize)
{
    TTempDir dir;
    const std::string name = dir.Path("large.txt");
    const std::string line = AnsiWord + " " + AnsiWord + "\r\n";
    std::string content;
    while (content.size() < 3 * 1024 * 1024 + 1000)
        content += line;
    WriteFileBytes(name, content);
    const auto total = static_cast<std::int64_t>(content.size());
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    TConversionMonitor monitor;
    monitor.Progress = [&](std::int64_t done, std::int64_t all) { reports.emplace_back(done, all); };
    ConvertFileInPlace(name, true, Russian(), monitor);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_LE(reports.size(), 6u);
    EXPECT_EQ(reports.back(), std::make_pair(total, total));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, total);
        if (i > 0) {
            EXPECT_GT(reports[i].first, reports[i - 1].first);
        }
    }
    EXPECT_EQ(ReadFileBytes(dir.Path("large.~tx")), content);
}

TEST(ConversionMonitorTest, CancelLeavesEverythingAsItWas)
{
    TTempDir dir;
    const std::string name = dir.Path("cancel.txt");
    std::string content;
    while (content.size() < 3 * 1024 * 1024)
        content += AnsiWord + "\r\n";
    WriteFileBytes(name, content);
    WriteFileBytes(dir.Path("cancel.~tx"), Earlier);
    std::atomic<bool> cancel{false};
    TConversionMonitor monitor;
    monitor.Cancel = &cancel;
    monitor.Progress = [&](std::int64_t done, std::int64_t) { cancel = done > 0; };
    try {
        ConvertFileInPlace(name, true, Russian(), monitor);
        ADD_FAILURE() << "no exception";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.Message(), "Operation aborted");
    }
    EXPECT_EQ(ReadFileBytes(name), content);
    EXPECT_EQ(ReadFileBytes(dir.Path("cancel.~tx")), Earlier);
    EXPECT_FALSE(ReadFileBytes(dir.Path("cancel.TMP")));
}

// Another program that does not take the lock changes the file while it is copied: the conversion
// stops rather than put a converted copy of part of the file in its place.
TEST(ConversionMonitorTest, AFileChangedWhileCopiedIsLeftAsItIs)
{
    struct TChange
    {
        const char* Name;
        std::function<void(const std::string& file)> Change;
        const char* Reason;
    };
    const TChange changes[] = {
        {"Grows",
         [](const std::string& file) { std::ofstream(file, std::ios::binary | std::ios::app) << "tail"; },
         "the file grew while it was read"},
        {"Shrinks", [](const std::string& file) { ASSERT_EQ(truncate(file.c_str(), 1000), 0); },
         "nothing could be read before the end of the file"},
    };
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string name = dir.Path("changing.txt");
        std::string content;
        while (content.size() < 3 * 1024 * 1024 / 2)
            content += AnsiWord + "\r\n";
        WriteFileBytes(name, content);
        bool changed = false;
        TConversionMonitor monitor;
        monitor.Progress = [&](std::int64_t, std::int64_t) {
            if (!std::exchange(changed, true))
                c.Change(name);
        };
        try {
            ConvertFileInPlace(name, true, Russian(), monitor);
            ADD_FAILURE() << "no exception";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error in file " + name + ": " + c.Reason);
        }
        EXPECT_TRUE(changed);
        // No backup: nothing took the file's place.
        EXPECT_FALSE(ReadFileBytes(dir.Path("changing.~tx")));
        EXPECT_FALSE(ReadFileBytes(dir.Path("changing.TMP")));
    }
}

TEST(ConversionBatchTest, RefusesAFileWhoseBackupTheBatchMade)
{
    TTempDir dir;
    const std::string css = dir.Path("table.css");
    const std::string csv = dir.Path("table.csv");
    WriteFileBytes(css, "css " + AnsiWord);
    WriteFileBytes(csv, "csv " + AnsiWord);
    TConversionBatch batch;
    batch.ConvertFile(css, true, Russian());
    try {
        batch.ConvertFile(csv, true, Russian());
        ADD_FAILURE() << "no exception";
    } catch (const EConversionError& e) {
        EXPECT_EQ(e.Message(), "Cannot convert file " + csv + ": its backup " + dir.Path("table.~cs") +
                                   " holds the previous content of " + css +
                                   ", converted before in this batch");
    }
    EXPECT_EQ(ReadFileBytes(dir.Path("table.~cs")), "css " + AnsiWord);
    EXPECT_EQ(ReadFileBytes(csv), "csv " + AnsiWord);
    EXPECT_FALSE(ReadFileBytes(dir.Path("table.TMP")));

    // The same file reached by another name is refused alike; a new batch replaces the old backup.
    EXPECT_THROW(batch.ConvertFile(dir.Dir() + "/./table.css", true, Russian()), EConversionError);
    TConversionBatch().ConvertFile(csv, true, Russian());
    EXPECT_EQ(ReadFileBytes(dir.Path("table.~cs")), "csv " + AnsiWord);
}

// FAT and exFAT give a file read in again a new inode number: the backup is known by its name as well.
TEST(ConversionBatchTest, KnowsItsBackupAlsoUnderANewInodeNumber)
{
    TTempDir dir;
    const std::string css = dir.Path("table.css");
    const std::string csv = dir.Path("table.csv");
    const std::string backup = dir.Path("table.~cs");
    WriteFileBytes(css, "css " + AnsiWord);
    WriteFileBytes(csv, "csv " + AnsiWord);
    TConversionBatch batch;
    batch.ConvertFile(css, true, Russian());
    WriteFileBytes(dir.Path("copy"), *ReadFileBytes(backup));
    ASSERT_EQ(rename(dir.Path("copy").c_str(), backup.c_str()), 0);
    EXPECT_THROW(batch.ConvertFile(csv, true, Russian()), EConversionError);
    EXPECT_EQ(ReadFileBytes(backup), "css " + AnsiWord);
    EXPECT_EQ(ReadFileBytes(csv), "csv " + AnsiWord);
}

} // namespace

namespace {

// What the conversion writes, worked out line by line: each line between CR LF pairs mapped by itself
// and ended with CR LF.
std::string ConvertedLineByLine(const std::string& content)
{
    std::string result;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = std::min(content.find("\r\n", start), content.size());
        result += AnsiToOemStr(content.substr(start, end - start), Russian()) + "\r\n";
        start = end + 2;
    }
    return result;
}

struct TPieceCase
{
    const char* Name;
    std::function<std::string()> Content;
};

using ConversionPiecesTest = testing::TestWithParam<TPieceCase>;

// The file is read in pieces of CopyPieceSize bytes: a CR LF split between two of them, or a CR that ends
// one, must come out as line by line.
TEST_P(ConversionPiecesTest, WritesWhatLineByLineWrites)
{
    const std::string content = GetParam().Content();
    TTempDir dir;
    const std::string name = dir.Path("pieces.txt");
    WriteFileBytes(name, content);
    ConvertFileInPlace(name, true, Russian());
    // Compared whole: a dump of megabytes would help no one.
    EXPECT_TRUE(ReadFileBytes(name) == ConvertedLineByLine(content));
    EXPECT_TRUE(ReadFileBytes(dir.Path("pieces.~tx")) == content);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConversionPiecesTest,
    testing::Values(
        TPieceCase{"CrLfSplitBetweenPieces",
                   [] { return std::string(CopyPieceSize - 1, '\xE0') + "\r\n" + AnsiWord; }},
        TPieceCase{"CrLfEndsTheFirstPiece", [] { return std::string(CopyPieceSize - 2, '\xE0') + "\r\n"; }},
        TPieceCase{"LoneCrEndsTheFile", [] { return std::string(CopyPieceSize - 1, '\xE0') + "\r"; }},
        TPieceCase{
            "LoneCrEndsAPieceAndLfEndsTheFile",
            [] { return std::string(CopyPieceSize - 1, '\xE0') + "\r" + std::string(10, 'x') + "\n"; }},
        TPieceCase{"LfOnlyOverSeveralPieces",
                   [] {
                       std::string text;
                       while (text.size() < 2 * CopyPieceSize + CopyPieceSize / 2)
                           text += AnsiWord + "\n";
                       return text;
                   }},
        TPieceCase{"RandomBytesDenseWithCrAndLf",
                   [] {
                       std::minstd_rand random(866);
                       const char pick[] = {'\r', '\n', '\xC0', '\xFF', 'a', '\0'};
                       std::string text(3 * CopyPieceSize + 7, '\0');
                       for (char& c : text)
                           c = pick[random() % sizeof pick];
                       return text;
                   }}),
    CaseTables::CaseName());

} // namespace

namespace {

// Each file operation of a conversion failing in turn, with an error of each kind: a plain fault, one
// that a file system without links gives, one of an attribute the file system lacks; on a file system
// with hard links and on one without. Whatever fails, the files hold the old content, or the new one with
// the old as backup, or the split the message reports; a temporary file stays only where the message
// names it.
TEST(ConversionFaultTest, EveryFailingOperationLeavesTheOldOrTheNewContent)
{
    for (const bool hardLinks : {true, false})
        for (const int error : {EIO, EPERM, ENOTSUP}) {
            bool passedTheLast = false;
            for (int step = 1; !passedTheLast; ++step) {
                SCOPED_TRACE(SysErrorMessage(error) + " at file operation " + std::to_string(step) +
                             (hardLinks ? "" : " without hard links"));
                ASSERT_LT(step, 100) << "the conversion never finished";
                TTempDir dir;
                const TNames names = {dir.Path("doc.txt"), dir.Path("doc.TMP"), dir.Path("doc.~tx")};
                WriteFileBytes(names.File, Original);
                WriteFileBytes(names.Backup, Earlier);
                int count = 0;
                std::optional<std::string> message;
                {
                    const TFaultHook hook([&](TFileOperation operation, const AnsiString&) {
                        if (++count == step)
                            return error;
                        return !hardLinks && operation == TFileOperation::Link ? EPERM : 0;
                    });
                    try {
                        ConvertFileInPlace(names.File, true, Russian());
                    } catch (const Exception& e) {
                        message = e.Message();
                    }
                }
                passedTheLast = count < step;

                const auto file = ReadFileBytes(names.File);
                const auto backup = ReadFileBytes(names.Backup);
                const auto temporary = ReadFileBytes(names.Temporary);
                // The fresh name that keeps the previous content, where the message names one.
                const std::size_t keptAt = message ? message->find(names.Backup + ".") : std::string::npos;
                const std::string kept =
                    keptAt == std::string::npos
                        ? std::string()
                        : message->substr(keptAt, message->find_first_of(" ,", keptAt) - keptAt);
                if (!message) {
                    EXPECT_EQ(file, Converted);
                    EXPECT_EQ(backup, Original);
                } else if (file == Converted && backup == Original) {
                    // Once both are in place, only the original's second name under the temporary name
                    // may fail to go, or the folder fail to be committed.
                    if (message->rfind("Cannot delete file " + names.Temporary, 0) == 0) {
                        EXPECT_EQ(temporary, Original);
                        continue;
                    }
                    EXPECT_EQ(message->rfind("Cannot commit directory", 0), 0u) << *message;
                } else if (file == Converted) {
                    EXPECT_EQ(backup, Earlier);
                    EXPECT_NE(message->find(names.File + " is converted; its previous content is in " + kept),
                              std::string::npos)
                        << *message;
                    EXPECT_EQ(ReadFileBytes(kept), Original) << *message;
                } else if (file) {
                    // Any failure before the file is replaced costs no earlier backup.
                    EXPECT_EQ(file, Original);
                    EXPECT_EQ(backup, Earlier) << *message;
                } else {
                    EXPECT_EQ(backup, Earlier);
                    EXPECT_EQ(temporary, Converted);
                    EXPECT_NE(message->find("The previous content is in " + kept +
                                            ", the converted content in " + names.Temporary),
                              std::string::npos)
                        << *message;
                    EXPECT_EQ(ReadFileBytes(kept), Original) << *message;
                    continue;
                }
                EXPECT_FALSE(temporary);
                // No content is kept under a fresh name that no message names.
                for (const auto& entry : std::filesystem::directory_iterator(dir.Dir())) {
                    const std::string path = entry.path().string();
                    EXPECT_TRUE(path == names.File || path == names.Backup || path == kept) << path;
                }
            }
        }
}

} // namespace

namespace {

class TreeCaseTest : public testing::TestWithParam<TreeCases::TTreeCase>
{
};

// The engine's batch as the converter drives it: each name through FileToConvert, then converted or
// restored; what stands under every name afterwards, and the one failure reported.
TEST_P(TreeCaseTest, LeavesEveryNameAsItMust)
{
    const TreeCases::TTreeCase& c = GetParam();
    const TreeCases::TTree tree(c);
    if (!tree.Arranged.SkipReason.empty())
        GTEST_SKIP() << tree.Arranged.SkipReason;
    const std::string& root = tree.Root;
    std::vector<std::string> messages;
    {
        TConversionBatch batch;
        for (const std::string& name : c.Files) {
            try {
                if (c.Restore)
                    RestoreBackup(root + name, &Russian());
                else
                    batch.ConvertFile(FileToConvert(root + name, c.Follow), true, Russian());
            } catch (const Exception& e) {
                messages.push_back(e.Message());
            }
        }
    }
    EXPECT_EQ(messages, TreeCases::ExpectedMessages(c, root));
    TreeCases::ExpectEveryName(c, root);
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeCaseTest, testing::ValuesIn(TreeCases::Cases()), CaseTables::CaseName());

} // namespace

namespace {

const std::string LateLine = "a line written meanwhile\r\n";

struct TStagingCase
{
    const char* Name;
    std::vector<std::string> Files;
    // Runs after every file is staged, before the commit; what it answers is undone after the commit.
    std::function<THeld(const std::string& dir)> BeforeCommit;
    // The files that fail, with the message of the first ("@" standing for the directory and its "/").
    std::vector<std::string> Failed;
    std::string Message;
};

using ConversionStagingTest = testing::TestWithParam<TStagingCase>;

// Files staged together go to disk together and then take their places one by one: a file that fails
// is left as it was beside its earlier backup, every other one is converted.
TEST_P(ConversionStagingTest, EachFileIsConvertedOrLeftAsItWas)
{
    const TStagingCase& c = GetParam();
    TTempDir dir;
    for (const std::string& name : c.Files) {
        WriteFileBytes(dir.Path(name), Original);
        WriteFileBytes(dir.Path(BackupFileName(name)), Earlier);
    }
    std::vector<TConversionFailure> failures;
    {
        TConversionBatch batch;
        for (const std::string& name : c.Files)
            batch.Stage(batch.Hold(dir.Path(name), Russian()), true, Russian());
        const THeld undo = c.BeforeCommit ? c.BeforeCommit(dir.Dir()) : nullptr;
        failures = batch.Commit();
    }
    std::vector<std::string> failed;
    for (const TConversionFailure& failure : failures)
        failed.push_back(failure.FileName.substr(dir.Dir().size() + 1));
    EXPECT_EQ(failed, c.Failed);
    if (!failures.empty()) {
        try {
            std::rethrow_exception(failures.front().Error);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), TreeCases::Expand(c.Message, dir.Dir() + "/"));
        }
    }
    for (const std::string& name : c.Files) {
        SCOPED_TRACE(name);
        const bool fails = std::find(c.Failed.begin(), c.Failed.end(), name) != c.Failed.end();
        if (!fails) {
            EXPECT_EQ(ReadFileBytes(dir.Path(name)), Converted);
            EXPECT_EQ(ReadFileBytes(dir.Path(BackupFileName(name))), Original);
        } else {
            const auto now = ReadFileBytes(dir.Path(name));
            EXPECT_TRUE(now == Original || now == Original + LateLine);
            EXPECT_EQ(ReadFileBytes(dir.Path(BackupFileName(name))), Earlier);
        }
        EXPECT_FALSE(ReadFileBytes(TemporaryFileName(dir.Path(name))));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 2 * c.Files.size());
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ConversionStagingTest,
    testing::Values(
        // Both would write a.TMP: the first goes in place before the second is staged.
        TStagingCase{"TwoFilesOfOneTemporaryName", {"a.txt", "a.md"}, nullptr, {}, ""},
        TStagingCase{"TheGroupCannotBeCommitted",
                     {"a.txt", "b.txt", "c.txt"},
                     [](const std::string& dir) {
                         const auto failFlush = [dir](TFileOperation operation, const AnsiString& name) {
                             return operation == TFileOperation::Flush && name == dir + "/a.txt" ? EIO : 0;
                         };
                         return THeld(std::make_shared<TFaultHook>(failFlush));
                     },
                     {"a.txt", "b.txt", "c.txt"},
                     "Stream write error in file @a.txt: Input/output error"},
        TStagingCase{"OneFileWrittenMeanwhile",
                     {"a.txt", "b.txt", "c.txt"},
                     [](const std::string& dir) {
                         std::ofstream(dir + "/b.txt", std::ios::binary | std::ios::app) << LateLine;
                         return THeld();
                     },
                     {"b.txt"},
                     "@b.txt changed while it was converted"}),
    CaseTables::CaseName());

} // namespace
