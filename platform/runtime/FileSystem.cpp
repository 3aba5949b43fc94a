/*
 * Matches, compares and sorts file names without regard to letter case, and reads mount points and
 * directory listings from the system. Masks, comparison and sorting all work on the keys FoldCase
 * makes, so they agree on which names differ only in case. GetDrives passes the kernel's mount
 * table through ParseMountInfo and keeps the mount points the user can list and enter;
 * DriveOfDirectory then picks among such drives by path prefix alone. System calls report through
 * error codes, and only ReadDirectory turns one into an exception.
 */
#include "platform/runtime/FileSystem.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <numeric>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A byte that does not decode stands for itself, above every character, so it still compares exactly.
constexpr char32_t UndecodedByte = 0x110000;

// Names are decoded as UTF-8 whatever the process's locale, the way the controls show them.
locale_t NameLocale()
{
    // Made once, on first use, and kept until the process ends. Where C.UTF-8 is not installed,
    // the plain C locale takes its place.
    static const locale_t locale = [] {
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        return utf8 ? utf8 : newlocale(LC_CTYPE_MASK, "C", locale_t(nullptr));
    }();
    return locale;
}

// Switches the locale of the calling thread for the object's lifetime and puts the previous one
// back, also when an exception leaves the scope. Other threads keep theirs, which setlocale would
// not allow.
class TThreadLocale
{
public:
    explicit TThreadLocale(locale_t locale) : FPrevious(uselocale(locale)) {}
    ~TThreadLocale() { uselocale(FPrevious); }
    TThreadLocale(const TThreadLocale&) = delete;
    TThreadLocale& operator=(const TThreadLocale&) = delete;

private:
    locale_t FPrevious;
};

// The characters of a name in lower case, for comparing without regard to letter case.
std::u32string FoldCase(const AnsiString& text)
{
    std::u32string folded;
    folded.reserve(text.size());
    // Both branches must fold A to Z alike, because keys from one are compared with keys from the
    // other.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        // Most names: no need for the locale.
        for (char c : text)
            folded.push_back(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
        return folded;
    }
    TThreadLocale locale(NameLocale());
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        wchar_t c = 0;
        const std::size_t length = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
        // -1 means an invalid sequence, -2 one cut off by the end of the name. Just one byte is
        // taken as undecoded, so decoding resumes at the next: "a", byte FF, "b" gives a,
        // 0x1100FF, b. The state is unspecified after an error and must be reset before the next
        // call.
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            folded.push_back(UndecodedByte + static_cast<unsigned char>(text[i]));
            state = std::mbstate_t{};
            ++i;
        } else {
            folded.push_back(static_cast<char32_t>(std::towlower(static_cast<wint_t>(c))));
            // A NUL character reports length 0; stepping by at least 1 keeps the loop moving.
            i += std::max<std::size_t>(length, 1);
        }
    }
    return folded;
}

// Matches without recursion by returning to the last "*" on a mismatch and letting its run take
// one more character. Earlier stars need no second try, since their shortest run leaves the most
// of the name to what follows. With "a*b" and "axbxb", the star first ends before the b at index
// 2, then the pattern is used up too early, and the run grows to "xbx" so that the final b
// matches.
bool WildcardMatch(const std::u32string& pattern, const std::u32string& name)
{
    constexpr std::size_t none = std::u32string::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = none;  // Where the last "*" stands in the pattern,
    std::size_t starName = 0; // and where in the name its run ends so far.
    while (n < name.size()) {
        // Tested before the literal comparison, so that a "*" in the name itself does not use up
        // the pattern's star as an ordinary character.
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != none) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over match the empty run, anything else in the pattern
    // fails.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

AnsiString Trim(const AnsiString& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == AnsiString::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Folds each name once instead of in every comparison, then sorts indexes into the items. Equal
// keys fall back to the bytes of the names, the same order as CompareFileNames; the two must
// change together.
template <class T, class Name> void SortByName(std::vector<T>& items, Name name)
{
    std::vector<std::u32string> keys;
    keys.reserve(items.size());
    for (const T& item : items)
        keys.push_back(FoldCase(name(item)));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byCase = keys[a].compare(keys[b]);
        return byCase != 0 ? byCase < 0 : name(items[a]) < name(items[b]);
    });
    // The items are moved only now, because the comparison above still reads their names in place.
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

// Kernel interfaces rather than places that hold files.
const std::set<AnsiString> PseudoFileSystems = {
    "autofs", "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs",
    "devpts", "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",
    "proc",   "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs",
};

// Mount points in mountinfo write space, tab, newline and backslash as octal escapes ("\040").
AnsiString UnescapeMountPath(const AnsiString& field)
{
    AnsiString path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands. In "My\040Disk"
        // the digits 040 are octal for 32, a space; the step of 3 and the loop's own step pass all
        // four characters.
        const bool escape = field[i] == '\\' && i + 3 < field.size() &&
                            std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                                        [](char c) { return c >= '0' && c <= '7'; });
        if (escape) {
            path.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            path.push_back(field[i]);
        }
    }
    return path;
}

// Compares by whole path components: "/mnt/usb2" is not within "/mnt/usb", because the character
// after the prefix is "2" and not "/". The root is handled apart since it already ends in the
// slash that is looked for. Other directories must come without a trailing slash.
bool IsWithin(const AnsiString& path, const AnsiString& directory)
{
    if (directory == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

EDirectoryError DirectoryError(const AnsiString& directory, const std::error_code& error)
{
    return EDirectoryError("Cannot read directory " + directory + ": " + error.message());
}

bool IsProgram(const AnsiString& name, fs::perms permissions)
{
    static const TFileMask programNames("*.exe;*.com;*.bat;*.pif");
    // One execute bit is enough, whoever it is for; it need not be the current user's.
    constexpr fs::perms execute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (permissions & execute) != fs::perms::none || programNames.Matches(name);
}

} // namespace

TFileMask::TFileMask(const AnsiString& mask)
{
    std::istringstream parts(mask);
    AnsiString part;
    while (std::getline(parts, part, ';')) {
        const std::u32string pattern = FoldCase(Trim(part));
        // Empty parts, as in "*.txt;;*.doc" or after a final ";", add no pattern.
        if (pattern.empty())
            continue;
        FPatterns.push_back(pattern);
        // "name.*" stands for the name with any extension or none.
        const std::size_t size = pattern.size();
        // "*.*" is stored as "*.*" and "*", and the second is what matches a name without a dot,
        // such as "Makefile".
        if (size >= 2 && pattern.compare(size - 2, 2, U".*") == 0)
            FPatterns.push_back(pattern.substr(0, size - 2));
    }
}

bool TFileMask::Matches(const AnsiString& name) const
{
    const std::u32string folded = FoldCase(name);
    return std::any_of(FPatterns.begin(), FPatterns.end(),
                       [&](const std::u32string& pattern) { return WildcardMatch(pattern, folded); });
}

int CompareFileNames(const AnsiString& a, const AnsiString& b)
{
    // "README" and "readme" have equal keys, so the bytes decide and "README" comes first. 0 is
    // left for identical names.
    const int byCase = FoldCase(a).compare(FoldCase(b));
    if (byCase != 0)
        return byCase < 0 ? -1 : 1;
    const int byBytes = a.compare(b);
    return byBytes < 0 ? -1 : byBytes > 0 ? 1 : 0;
}

void SortFileNames(std::vector<AnsiString>& names)
{
    SortByName(names, [](const AnsiString& name) -> const AnsiString& { return name; });
}

std::vector<AnsiString> ParseMountInfo(const AnsiString& text)
{
    // Each line: id parent major:minor root mount-point options [optional fields...] - type source options
    std::vector<AnsiString> mounts;
    std::vector<AnsiString> pseudo;
    std::istringstream lines(text);
    AnsiString line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        const std::vector<AnsiString> fields{std::istream_iterator<AnsiString>(words),
                                             std::istream_iterator<AnsiString>()};
        if (fields.size() < 6)
            continue;
        // Optional fields vary in number, so the type is found by the "-" before it. In "36 35
        // 98:0 / /mnt/usb rw shared:1 - ext4 /dev/sdb1 rw", field 4 is the mount point and "ext4"
        // follows the separator. The size check above keeps begin() + 6 in range.
        const auto separator = std::find(fields.begin() + 6, fields.end(), "-");
        if (separator == fields.end() || separator + 1 == fields.end())
            continue;
        const AnsiString mountPoint = UnescapeMountPath(fields[4]);
        (PseudoFileSystems.count(*(separator + 1)) ? pseudo : mounts).push_back(mountPoint);
    }
    std::vector<AnsiString> drives;
    // A second pass, so that every pseudo mount is known whatever the order of the lines. Of
    // repeated mount points the first is kept.
    for (const AnsiString& mount : mounts) {
        const bool inPseudo = std::any_of(pseudo.begin(), pseudo.end(),
                                          [&](const AnsiString& p) { return IsWithin(mount, p); });
        if (!inPseudo && std::find(drives.begin(), drives.end(), mount) == drives.end())
            drives.push_back(mount);
    }
    return drives;
}

std::vector<AnsiString> GetDrives()
{
    std::ifstream file("/proc/self/mountinfo");
    const AnsiString text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // "/" is put in first, so the list is never empty, even when the mount table cannot be read.
    std::vector<AnsiString> drives{"/"};
    for (const AnsiString& mount : ParseMountInfo(text)) {
        std::error_code error;
        // "/" is skipped as it is already listed. The directory test drops bind mounts of single
        // files; listing a directory needs read permission and entering it needs execute.
        if (mount != "/" && fs::is_directory(mount, error) && access(mount.c_str(), R_OK | X_OK) == 0)
            drives.push_back(mount);
    }
    SortFileNames(drives);
    return drives;
}

AnsiString DriveOfDirectory(const AnsiString& directory, const std::vector<AnsiString>& drives)
{
    AnsiString drive;
    // The longest match wins: "/mnt/usb/docs" lies in both "/" and "/mnt/usb" and gets the latter.
    // The result is empty when no drive holds the path.
    for (const AnsiString& candidate : drives)
        if (IsWithin(directory, candidate) && candidate.size() > drive.size())
            drive = candidate;
    return drive;
}

AnsiString CurrentDirectory()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? AnsiString("/") : current.native();
}

AnsiString NormalizeDirectory(const AnsiString& path)
{
    fs::path absolute(path);
    if (absolute.is_relative())
        absolute = fs::path(CurrentDirectory()) / absolute;
    // Works on the text alone, so "/a/link/.." becomes "/a" wherever the link leads. An empty path
    // has by now become the current directory plus a slash, which the loop below removes.
    AnsiString normal = absolute.lexically_normal().native();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

AnsiString NearestExistingDirectory(const AnsiString& directory)
{
    fs::path path(NormalizeDirectory(directory));
    std::error_code error;
    // Normalizing first makes the path absolute, so the climb ends at "/", which has no relative
    // part. A directory whose status cannot be read counts as missing.
    while (path.has_relative_path() && !fs::is_directory(path, error))
        path = path.parent_path();
    return path.native();
}

EDirectoryError VanishedDirectoryError(const AnsiString& gone, const AnsiString& shown)
{
    return EDirectoryError("Directory " + gone + " no longer exists; showing " + shown);
}

std::vector<TFileEntry> ReadDirectory(const AnsiString& directory, TEntryKind kind)
{
    std::vector<TFileEntry> entries;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        // The type comes with the name where the file system gives it; only links and files are looked at.
        std::error_code typeError;
        // Errors on one entry go to typeError and skip that entry; sharing the listing's own error
        // would end the loop.
        const bool wanted =
            kind == TEntryKind::Directories ? it->is_directory(typeError) : it->is_regular_file(typeError);
        if (!wanted || typeError)
            continue; // also a dangling link, or an entry gone since the directory was read
        TFileEntry entry;
        entry.Name = it->path().filename().native();
        entry.Hidden = entry.Name[0] == '.';
        if (kind == TEntryKind::Files) {
            // The status follows links, so a linked file is judged by its target's permissions.
            const fs::file_status status = it->status(typeError);
            if (typeError)
                continue;
            entry.Program = IsProgram(entry.Name, status.permissions());
        }
        entries.push_back(std::move(entry));
    }
    // The loop also stops on a failed open or step, so a partial listing is thrown away here and
    // not returned as complete.
    if (error)
        throw DirectoryError(directory, error);
    SortByName(entries, [](const TFileEntry& entry) -> const AnsiString& { return entry.Name; });
    return entries;
}
