// Tests engine/EncodingGuess.h on a system that cannot load the locale which tells letters apart.

#include "engine/EncodingGuess.h"

#include "tests/support/CodePagePairs.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

// Every locale fails to load in this program, as where the locale files are missing or unreadable.
extern "C" locale_t newlocale(int, const char*, locale_t)
{
    errno = ENOENT;
    return nullptr;
}

namespace {

TEST(MissingLocaleTest, TheGuardRaisesAMessageInsteadOfCrashing)
{
    TTempDir dir;
    // Cyrillic text that the guard reads as words, where it asks which characters are letters.
    WriteFileBytes(dir.Path("a.txt"),
                   "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xCA\xE0\xEA \xE4\xE5\xEB\xE0?\r\n");
    try {
        CheckText(dir.Path("a.txt"), true, Russian());
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Cannot load the locale C.UTF-8, which tells letters from other characters: "
                               "No such file or directory");
    }
}

} // namespace
