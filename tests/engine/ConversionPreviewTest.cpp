#include "engine/ConversionPreview.h"

#include "engine/FileConversion.h"
#include "platform/runtime/Classes.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The preview reads CopyPieceSize bytes at a time; the rows put a CR LF across the border of two pieces.
struct TPreviewCase
{
    const char* Name;
    std::string Content;
    bool AnsiToOem;
    std::int64_t Lines;
    std::int64_t ConvertedBytes;
    std::int64_t Substituted;
};

void PrintTo(const TPreviewCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TConversionPreviewTest : public testing::TestWithParam<TPreviewCase>
{
};

TEST_P(TConversionPreviewTest, CountsAsTheConversionSplitsAndMaps)
{
    const TPreviewCase& c = GetParam();
    TTempDir dir;
    const std::string name = dir.Path("text.txt");
    WriteFileBytes(name, c.Content);
    const TConversionPreview preview = PreviewConversion(name, c.AnsiToOem, CodePagePairForLocale("ru_RU"));
    EXPECT_EQ(preview.Lines, c.Lines);
    EXPECT_EQ(preview.Bytes, static_cast<std::int64_t>(c.Content.size()));
    EXPECT_EQ(preview.ConvertedBytes, c.ConvertedBytes);
    EXPECT_EQ(preview.Substituted, c.Substituted);
    // Nothing written: the file as it was, alone in its directory.
    EXPECT_EQ(ReadFileBytes(name), c.Content);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1);

    // The conversion itself agrees.
    ConvertFileInPlace(name, c.AnsiToOem, CodePagePairForLocale("ru_RU"));
    EXPECT_EQ(static_cast<std::int64_t>(ReadFileBytes(name)->size()), c.ConvertedBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TConversionPreviewTest,
    testing::Values(
        TPreviewCase{"Empty", "", true, 0, 0, 0}, TPreviewCase{"LastLineWithoutCrLf", "abc", true, 1, 5, 0},
        TPreviewCase{"LastLineWithCrLf", "abc\r\n", true, 1, 5, 0},
        TPreviewCase{"LoneCrAndLfStayInTheLine", "a\nb\rc\r\n\r\nd", true, 3, 12, 0},
        // Russian letters map exactly; the en dash and the guillemets of 1251 have no DOS 866 character.
        TPreviewCase{"AnsiCharactersWithoutCounterpart", "\xCF\xF0\xE8\x96\xE2\xE5\xF2 \xAB\xBB\r\n", true, 1,
                     12, 3},
        // Box drawing of DOS 866 has no Windows-1251 character.
        TPreviewCase{"OemCharactersWithoutCounterpart", "\xC9\xCD\xBB\r\n\x8F\xE0\r\n", false, 2, 9, 3},
        TPreviewCase{"CrLfAcrossTwoPieces", std::string(CopyPieceSize - 1, 'x') + "\r\ny", true, 2,
                     CopyPieceSize + 4, 0},
        TPreviewCase{"LastPieceOnlyTheLf", std::string(CopyPieceSize - 1, 'x') + "\r\n", true, 1,
                     CopyPieceSize + 1, 0}),
    [](const testing::TestParamInfo<TPreviewCase>& info) { return info.param.Name; });

TEST(ConversionPreviewTest, AMissingFileCannotBeOpened)
{
    TTempDir dir;
    EXPECT_THROW(PreviewConversion(dir.Path("missing.txt"), true), EFOpenError);
    EXPECT_THROW(PreviewConversion(dir.Dir(), true), EFOpenError);
}

TEST(ConversionPreviewTest, AStopRequestEndsTheReading)
{
    TTempDir dir;
    const std::string name = dir.Path("text.txt");
    WriteFileBytes(name, std::string(2 * CopyPieceSize, 'x'));
    std::atomic<bool> stop{true};
    EXPECT_THROW(PreviewConversion(name, true, CodePagePairForLocale("ru_RU"), &stop), EAbort);
    stop = false;
    EXPECT_EQ(PreviewConversion(name, true, CodePagePairForLocale("ru_RU"), &stop).Bytes,
              static_cast<std::int64_t>(2 * CopyPieceSize));
}

} // namespace
