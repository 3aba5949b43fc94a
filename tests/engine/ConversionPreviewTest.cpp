#include "engine/ConversionPreview.h"

#include "engine/FileConversion.h"
#include "platform/runtime/Classes.h"
#include "tests/support/CaseTables.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using CaseTables::operator<<;

// The preview reads CopyPieceSize bytes at a time; the rows put a CR LF across the border of two pieces.
struct TPreviewCase
{
    const char* Name;
    std::string Content;
    bool AnsiToOem;
    std::int64_t Lines;
    std::int64_t ConvertedBytes;
    std::int64_t Substituted;
    const char* CodePages = "1251/866";
    TLineEnds LineEnds = TLineEnds::CrLf;
};

using ConversionPreviewFilesTest = testing::TestWithParam<TPreviewCase>;

TEST_P(ConversionPreviewFilesTest, CountsAsTheConversionSplitsAndMaps)
{
    const TPreviewCase& c = GetParam();
    TTempDir dir;
    const std::string name = dir.Path("text.txt");
    WriteFileBytes(name, c.Content);
    const TCodePagePair& pair = ParseCodePagePair(c.CodePages);
    const TConversionPreview preview = [&] {
        TFileStream file(name, fmOpenRead);
        return PreviewConversion(file, c.AnsiToOem, pair, {c.LineEnds, false});
    }();
    EXPECT_EQ(preview.Lines, c.Lines);
    EXPECT_EQ(preview.Bytes, static_cast<std::int64_t>(c.Content.size()));
    EXPECT_EQ(preview.ConvertedBytes, c.ConvertedBytes);
    EXPECT_EQ(preview.Substituted, c.Substituted);
    // Nothing written: the file as it was, alone in its directory.
    EXPECT_EQ(ReadFileBytes(name), c.Content);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1);

    // The conversion itself agrees.
    ConvertFileInPlace(name, c.AnsiToOem, pair, {c.LineEnds, false});
    EXPECT_EQ(static_cast<std::int64_t>(ReadFileBytes(name)->size()), c.ConvertedBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConversionPreviewFilesTest,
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
                     CopyPieceSize + 1, 0},
        // UTF-8: a character is one byte in DOS 866, a missing one one "?" however many bytes it takes.
        TPreviewCase{"Utf8CharactersWithoutCounterpart", "Да — “нет” €😀\r\n", true, 1, 15, 5, "UTF-8/866"},
        TPreviewCase{"Utf8CharacterAcrossTwoPieces", std::string(CopyPieceSize - 1, 'x') + "Ж\r\n", true, 1,
                     CopyPieceSize + 2, 0, "UTF-8/866"},
        TPreviewCase{"Utf8ByteOrderMarkDropped",
                     "\xEF\xBB\xBF"
                     "abc",
                     true, 1, 5, 0, "UTF-8/866"},
        TPreviewCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", true, 0, 0, 0, "UTF-8/866"},
        TPreviewCase{"DosToUtf8", "\x8F\xE0\xC9\r\nab", false, 2, 13, 0, "UTF-8/866"},
        // With LF line ends: each CR LF becomes LF, and a last line without one counts without gaining it.
        TPreviewCase{"LfLastLineWithoutLf", "abc", true, 1, 3, 0, "1251/866", TLineEnds::Lf},
        TPreviewCase{"LfMixed", "a\nb\rc\r\n\r\nd", true, 4, 8, 0, "1251/866", TLineEnds::Lf},
        TPreviewCase{"LfCrLfAcrossTwoPieces", std::string(CopyPieceSize - 1, 'x') + "\r\ny\r", true, 2,
                     CopyPieceSize + 2, 0, "1251/866", TLineEnds::Lf},
        TPreviewCase{"LfDosToUtf8", "\x8F\xE0\xC9\r\nab\n", false, 2, 11, 0, "UTF-8/866", TLineEnds::Lf}),
    CaseTables::CaseName());

TEST(ConversionPreviewTest, AStopRequestEndsTheReading)
{
    TTempDir dir;
    const std::string name = dir.Path("text.txt");
    WriteFileBytes(name, std::string(2 * CopyPieceSize, 'x'));
    TFileStream file(name, fmOpenRead);
    std::atomic<bool> stop{true};
    EXPECT_THROW(PreviewConversion(file, true, CodePagePairForLocale("ru_RU"), {}, &stop), EAbort);
    stop = false;
    EXPECT_EQ(PreviewConversion(file, true, CodePagePairForLocale("ru_RU"), {}, &stop).Bytes,
              static_cast<std::int64_t>(2 * CopyPieceSize));
}

} // namespace
