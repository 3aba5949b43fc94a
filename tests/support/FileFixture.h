#pragma once
// Real files for tests: a fresh temporary directory, whole-file reads and writes, and a limit on the size
// of written files that makes the system's writes fail for real.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

// A directory of its own under $TMPDIR (or /tmp), removed with everything in it at the end.
class TTempDir
{
public:
    TTempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zqv-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        FDir = pattern;
    }
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FDir, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Dir() const { return FDir; }
    std::string Path(const std::string& name) const { return FDir + "/" + name; }

    // A file of one line under `name`, with these permission bits; a directory, with its parents.
    void File(const std::string& name,
              std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write) const
    {
        std::ofstream(Path(name)) << "text\r\n";
        std::filesystem::permissions(Path(name), perms);
    }
    void Directory(const std::string& name) const { std::filesystem::create_directories(Path(name)); }

private:
    std::string FDir;
};

inline void WriteFileBytes(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// The file's bytes, or nothing when no regular file stands under that name.
inline std::optional<std::string> ReadFileBytes(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// While alive, files this process writes cannot grow past `bytes`: a write beyond fails with EFBIG
// (the signal that would end the process is ignored meanwhile).
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {bytes, FSaved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSavedHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FSaved;
    void (*FSavedHandler)(int);
};
