// Tests engine/EncodingGuess.h on a system that cannot load any locale: the guard's letters come from its
// own tables, so it judges text all the same.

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

TEST(MissingLocaleTest, TheGuardNeedsNoLocale)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("a.txt"),
                   "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xCA\xE0\xEA \xE4\xE5\xEB\xE0?\r\n");
    EXPECT_EQ(CheckText(dir.Path("a.txt"), true, Russian()).Guess.Kind, TEncodingKind::Source);
    EXPECT_EQ(CheckText(dir.Path("a.txt"), false, Russian()).Guess.Kind, TEncodingKind::Target);
}

} // namespace
