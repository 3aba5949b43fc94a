#pragma once
// The system's own code-page data, through glibc's iconv, which the tests hold the tables and the mapping
// against.

#include <iconv.h>

#include <optional>
#include <string>

class TIconv
{
public:
    TIconv(const std::string& to, const std::string& from) : FHandle(iconv_open(to.c_str(), from.c_str())) {}
    ~TIconv()
    {
        if (Known())
            iconv_close(FHandle);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    bool Known() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted, or nothing when any of it has no counterpart.
    std::optional<std::string> Convert(const std::string& input)
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        std::string in = input;
        // Four bytes of UTF-32 for each byte, and a character held back by a stateful code page at the end.
        std::string out(4 * in.size() + 16, '\0');
        char* inPointer = in.data();
        char* outPointer = out.data();
        std::size_t inLeft = in.size();
        std::size_t outLeft = out.size();
        if (iconv(FHandle, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(FHandle, nullptr, nullptr, &outPointer, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t FHandle;
};

// The name iconv knows a Windows or DOS code page by.
inline std::string IconvName(unsigned short codePage)
{
    return "CP" + std::to_string(codePage);
}
