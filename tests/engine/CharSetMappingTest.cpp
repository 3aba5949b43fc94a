#include "engine/CharSetMapping.h"

#include <gtest/gtest.h>

namespace {

const TCodePagePair& Russian()
{
    return CodePagePairForLocale("ru_RU.UTF-8");
}

struct TMappingCase
{
    const char* Name;
    std::string Ansi;
    std::string Oem;
};

void PrintTo(const TMappingCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TCharSetMappingTest : public testing::TestWithParam<TMappingCase>
{
};

TEST_P(TCharSetMappingTest, BothDirections)
{
    const TMappingCase& c = GetParam();
    EXPECT_EQ(AnsiToOemStr(c.Ansi, Russian()), c.Oem);
    EXPECT_EQ(OemToAnsiStr(c.Oem, Russian()), c.Ansi);
}

// "Privet, mir" and the alphabet's ends in code pages 1251 and 866.
INSTANTIATE_TEST_SUITE_P(Russian, TCharSetMappingTest,
                         testing::Values(TMappingCase{"Empty", "", ""},
                                         TMappingCase{"Ascii", "Hello, world\r\n", "Hello, world\r\n"},
                                         TMappingCase{"Cyrillic", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0",
                                                      "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0"},
                                         TMappingCase{"AlphabetEnds", "\xC0\xDF\xE0\xFF\xA8\xB8",
                                                      "\x80\x9F\xA0\xEF\xF0\xF1"},
                                         TMappingCase{"NulInside", std::string("\xC0\0\xC1\0", 4),
                                                      std::string("\x80\0\x81\0", 4)}),
                         [](const testing::TestParamInfo<TMappingCase>& info) { return info.param.Name; });

TEST(CharSetMappingTest, LengthIsKeptForEveryByteAndTheInputIsLeftAlone)
{
    std::string all;
    for (int byte = 255; byte >= 0; --byte)
        all += static_cast<char>(byte);
    const std::string copy = all;
    EXPECT_EQ(AnsiToOemStr(all, Russian()).size(), 256u);
    EXPECT_EQ(OemToAnsiStr(all, Russian()).size(), 256u);
    EXPECT_EQ(all, copy);
}

} // namespace

namespace {

// The conversion maps whole pieces of a file, line ends included, which is mapping line by line only
// because CR and LF stay themselves.
TEST(CharSetMappingTest, LineEndsStayThemselvesInEveryPair)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        SCOPED_TRACE(std::to_string(pair.Ansi) + "/" + std::to_string(pair.Oem));
        EXPECT_EQ(AnsiToOemStr("\r\n", pair), "\r\n");
        EXPECT_EQ(OemToAnsiStr("\r\n", pair), "\r\n");
    }
}

} // namespace
