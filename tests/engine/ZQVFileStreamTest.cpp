#include "engine/ZQVFileStream.h"

#include "platform/runtime/Exceptions.h"
#include "tests/support/CaseTables.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using CaseTables::operator<<;

struct TLine
{
    std::string Text;
    std::int64_t PositionAfter;
};

struct TSplitCase
{
    const char* Name;
    std::string Content;
    std::vector<TLine> Lines;
};

using TReadLineTest = testing::TestWithParam<TSplitCase>;

// Reads as the conversion does (ReadLine while not EndOfStream), then once more at the end.
TEST_P(TReadLineTest, LinesAndPositions)
{
    const TSplitCase& c = GetParam();
    TTempDir dir;
    WriteFileBytes(dir.Path("text"), c.Content);
    TZQVFileStream stream(dir.Path("text"), fmOpenRead);

    std::vector<TLine> lines;
    while (!stream.EndOfStream()) {
        AnsiString text = stream.ReadLine();
        lines.push_back({std::move(text), stream.Position()});
    }
    ASSERT_EQ(lines.size(), c.Lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Text, c.Lines[i].Text) << "line " << i;
        EXPECT_EQ(lines[i].PositionAfter, c.Lines[i].PositionAfter) << "line " << i;
    }
    EXPECT_EQ(stream.ReadLine(), "");
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(c.Content.size()));
}

std::string Bytes(std::size_t count, char c = 'x')
{
    return std::string(count, c);
}

// A line longer than several chunks, with lone CRs and LFs falling on chunk boundaries.
std::string LongLineWithLoneBreaks()
{
    std::string line = Bytes(5000);
    line[1023] = '\r';
    line[2048] = '\n';
    line[3071] = '\r';
    line[4096] = '\n';
    return line;
}

const std::string Long = LongLineWithLoneBreaks();

const TSplitCase SplitCases[] = {
    {"EmptyFile", "", {}},
    {"TwoLines", "abc\r\ndef", {{"abc", 5}, {"def", 8}}},
    {"NoLineEnd", "abc", {{"abc", 3}}},
    {"EndsWithCrLf", "abc\r\n", {{"abc", 5}}},
    {"OnlyCrLf", "\r\n", {{"", 2}}},
    {"EmptyLineBetween", "a\r\n\r\nb", {{"a", 3}, {"", 5}, {"b", 6}}},
    {"CrCrLf", "a\r\r\nb", {{"a\r", 4}, {"b", 5}}},
    {"LoneCrAndLfAreContent", "a\rb\nc\n\r", {{"a\rb\nc\n\r", 7}}},
    {"LoneCrAtTheEnd", "abc\r\ndef\r", {{"abc", 5}, {"def\r", 9}}},
    {"NulIsContent", std::string("a\0b\r\n\0", 6), {{std::string("a\0b", 3), 5}, {std::string("\0", 1), 6}}},
    {"CrLfEndsTheFirstChunk", Bytes(1022) + "\r\nz", {{Bytes(1022), 1024}, {"z", 1025}}},
    {"CrLfSplitAcrossChunks", Bytes(1023) + "\r\nz", {{Bytes(1023), 1025}, {"z", 1026}}},
    {"CrLfStartsTheSecondChunk", Bytes(1024) + "\r\nz", {{Bytes(1024), 1026}, {"z", 1027}}},
    {"CrLfInTheSecondChunk", Bytes(1025) + "\r\n", {{Bytes(1025), 1027}}},
    {"CrLfSplitAcrossLaterChunks",
     Bytes(2047) + "\r\n" + Bytes(10, 'y'),
     {{Bytes(2047), 2049}, {Bytes(10, 'y'), 2059}}},
    {"LongLineWithLoneBreaks", Long + "\r\n" + Long, {{Long, 5002}, {Long, 10002}}},
    // The base stream reads 64 KiB at a time: pairs and lone CRs on the edge between two of its reads.
    {"CrLfSplitAcrossBuffers", Bytes(65535) + "\r\nz", {{Bytes(65535), 65537}, {"z", 65538}}},
    {"CrCrLfSplitAcrossBuffers",
     "a\r\n" + Bytes(65531) + "\r\r\nz",
     {{"a", 3}, {Bytes(65531) + "\r", 65537}, {"z", 65538}}},
    {"LoneCrEndsABuffer", Bytes(65535) + "\rz\r\n", {{Bytes(65535) + "\rz", 65539}}},
    {"LoneLfStartsABuffer", Bytes(65536) + "\nz\r\n", {{Bytes(65536) + "\nz", 65540}}},
    {"LfOnlyIsOneLine", Bytes(3000, '\n'), {{Bytes(3000, '\n'), 3000}}},
    {"CrOnlyIsOneLine", Bytes(3000, '\r'), {{Bytes(3000, '\r'), 3000}}},
    {"ManyShortLines",
     "1\r\n22\r\n333\r\n\r\n4444",
     {{"1", 3}, {"22", 7}, {"333", 12}, {"", 14}, {"4444", 18}}},
};

INSTANTIATE_TEST_SUITE_P(Files, TReadLineTest, testing::ValuesIn(SplitCases), CaseTables::CaseName());

// Lines whose starts move across the base stream's buffer boundaries (every 64 KiB).
TEST(TZQVFileStreamTest, ManyLinesAcrossBufferBoundaries)
{
    TTempDir dir;
    std::string content;
    std::vector<std::string> expected;
    for (std::size_t i = 0; content.size() < 300000; ++i) {
        expected.push_back(Bytes(i % 1500, static_cast<char>('a' + i % 26)));
        content += expected.back() + "\r\n";
    }
    WriteFileBytes(dir.Path("text"), content);
    TZQVFileStream stream(dir.Path("text"), fmOpenRead);
    std::vector<std::string> lines;
    while (!stream.EndOfStream())
        lines.push_back(stream.ReadLine());
    EXPECT_EQ(lines, expected);
}

// A long line read into the string before a short one leaves nothing of itself behind.
TEST(TZQVFileStreamTest, ReadLineIntoAReusedString)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("text"), Bytes(3000, 'a') + "\r\nbc\r\n\r\nd");
    TZQVFileStream stream(dir.Path("text"), fmOpenRead);
    AnsiString line;
    std::vector<std::string> lines;
    while (!stream.EndOfStream()) {
        stream.ReadLine(line);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{Bytes(3000, 'a'), "bc", "", "d"}));
    stream.ReadLine(line);
    EXPECT_EQ(line, "");
}

// A line longer than the base stream's buffer, then a sparse rest of the file far larger.
std::string LongLineBeforeALargeRest(const TTempDir& dir)
{
    const std::string name = dir.Path("text");
    WriteFileBytes(name, Bytes(100000) + "\r\nz");
    if (truncate(name.c_str(), std::int64_t{4} << 30) != 0)
        throw std::runtime_error("cannot extend " + name);
    return name;
}

// While alive, the process may map no more than `extra` bytes beyond what it has mapped now.
class TAddressSpaceLimit
{
public:
    explicit TAddressSpaceLimit(rlim_t extra)
    {
        getrlimit(RLIMIT_AS, &FSaved);
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        const rlimit limit = {pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra, FSaved.rlim_max};
        setrlimit(RLIMIT_AS, &limit);
    }
    ~TAddressSpaceLimit() { setrlimit(RLIMIT_AS, &FSaved); }
    TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
    TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

private:
    rlimit FSaved;
};

// Room for the rest of the file is only a saving: where the system refuses it, the line is read all
// the same.
TEST(TZQVFileStreamTest, ALongLineIsReadWhenTheRestOfTheFileDoesNotFitInMemory)
{
    TTempDir dir;
    TZQVFileStream stream(LongLineBeforeALargeRest(dir), fmOpenRead);
    AnsiString line;
    {
        TAddressSpaceLimit limit(std::size_t{256} << 20);
        stream.ReadLine(line);
    }
    EXPECT_EQ(line, Bytes(100000));
    EXPECT_EQ(stream.Position(), 100002);
}

// A line handed out by value keeps no room for the rest of the file: the caller may keep many lines.
TEST(TZQVFileStreamTest, ALineReadByValueHoldsNoRoomBeyondItself)
{
    TTempDir dir;
    TZQVFileStream stream(LongLineBeforeALargeRest(dir), fmOpenRead);
    const AnsiString line = stream.ReadLine();
    EXPECT_EQ(line, Bytes(100000));
    EXPECT_LT(line.capacity(), std::size_t{1} << 20);
}

TEST(TZQVFileStreamTest, ReadLineFromTheMiddleOfALine)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("text"), "abc\r\ndef");
    TZQVFileStream stream(dir.Path("text"), fmOpenRead);
    stream.Seek(1, soFromBeginning);
    EXPECT_EQ(stream.ReadLine(), "bc");
    EXPECT_EQ(stream.Position(), 5);
}

// Positions past 2 GiB, in a sparse file: the hole reads as NUL bytes.
TEST(TZQVFileStreamTest, LinesBeyondTwoGigabytes)
{
    TTempDir dir;
    const std::int64_t far = (std::int64_t{2} << 30) + 100;
    {
        TZQVFileStream stream(dir.Path("sparse"), fmCreate);
        stream.Seek(far, soFromBeginning);
        stream.WriteLine("abc");
        stream.Write("def", 3);
    }
    TZQVFileStream stream(dir.Path("sparse"), fmOpenRead);
    stream.Seek(far - 10, soFromBeginning);
    EXPECT_EQ(stream.ReadLine(), Bytes(10, '\0') + "abc");
    EXPECT_EQ(stream.Position(), far + 5);
    EXPECT_EQ(stream.ReadLine(), "def");
    EXPECT_TRUE(stream.EndOfStream());
}

// The file shrinks under the stream: a read brings nothing although the size says there is more.
TEST(TZQVFileStreamTest, AReadWithoutProgressRaisesInsteadOfLooping)
{
    TTempDir dir;
    const std::string name = dir.Path("text");
    WriteFileBytes(name, Bytes(3000));
    TZQVFileStream stream(name, fmOpenRead);
    ASSERT_EQ(truncate(name.c_str(), 100), 0);
    try {
        stream.ReadLine();
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(),
                  "Stream read error in file " + name + ": nothing could be read before the end of the file");
    }
}

TEST(TZQVFileStreamTest, ASystemReadErrorReachesTheCaller)
{
    TTempDir dir;
    TZQVFileStream stream(dir.Dir(), fmOpenRead);
    ASSERT_FALSE(stream.EndOfStream());
    EXPECT_THROW(stream.ReadLine(), EReadError);
}

TEST(TZQVFileStreamTest, WriteLineAppendsCrLf)
{
    TTempDir dir;
    {
        TZQVFileStream stream(dir.Path("out"), fmCreate);
        for (const char* line : {"abc", "", "x\r", "\n"})
            stream.WriteLine(line);
        stream.WriteLine(std::string("\0", 1));
    }
    EXPECT_EQ(ReadFileBytes(dir.Path("out")), std::string("abc\r\n\r\nx\r\r\n\n\r\n\0\r\n", 17));
}

TEST(TZQVFileStreamTest, WrittenLinesReadBack)
{
    TTempDir dir;
    const std::vector<std::string> lines = {"first", "", Bytes(70000, 'L'), "last"};
    {
        TZQVFileStream stream(dir.Path("out"), fmCreate);
        for (const std::string& line : lines)
            stream.WriteLine(line);
    }
    TZQVFileStream stream(dir.Path("out"), fmOpenRead);
    std::vector<std::string> read;
    while (!stream.EndOfStream())
        read.push_back(stream.ReadLine());
    EXPECT_EQ(read, lines);
}

TEST(TZQVFileStreamTest, AFailedWriteRaises)
{
    TTempDir dir;
    TZQVFileStream gathered(dir.Path("gathered"), fmCreate);
    TZQVFileStream direct(dir.Path("direct"), fmCreate);
    TFileSizeLimit limit(1000);
    EXPECT_THROW(direct.WriteLine(Bytes(100000)), EWriteError);
    for (int i = 0; i < 20; ++i)
        gathered.WriteLine(Bytes(100));
    EXPECT_THROW(gathered.FlushBuffers(), EWriteError);
}

} // namespace
