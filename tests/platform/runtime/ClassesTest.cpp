/*
 * Exercises buffered file streams against real files: positions and sizes, error classes and
 * messages, creation, and sharing between holders of one file. Tests work in a temporary directory
 * and check what a stream did by a second route, such as reading the file by name, a raw POSIX
 * call or another stream. Scope matters throughout: leaving an inner block destroys the stream,
 * which writes out its buffer and gives up its hold on the file, so checks placed after the block
 * see the finished file.
 */
#include "platform/runtime/Classes.h"

#include "platform/runtime/Directory.h"
#include "platform/runtime/Exceptions.h"
#include "tests/support/CaseTables.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CaseTables::operator<<;

// Sizes the string from Size() and then trims it to what Read returned, so a short read gives a
// shorter string and not one padded with NULs. Moves the stream's position.
std::string ReadAll(TStream& stream)
{
    std::string content(static_cast<std::size_t>(stream.Size()), '\0');
    stream.Seek(0, soFromBeginning);
    content.resize(stream.Read(content.data(), content.size()));
    return content;
}

// Random reads, writes and seeks of every size against a string that models the file: the buffer must
// never show stale bytes, lose written ones or misplace the position.
TEST(THandleStreamTest, MixedReadsWritesAndSeeksMatchAModelOfTheFile)
{
    TTempDir dir;
    const std::string name = dir.Path("model.bin");
    std::string model;
    // The seed is fixed, so a failing step comes up again on the next run.
    std::mt19937 random(12345);
    {
        TFileStream stream(name, fmCreate);
        std::size_t position = 0;
        for (int step = 0; step < 3000; ++step) {
            // About three quarters of the counts are below 3000 and the others go up to 199999,
            // which mixes runs of small operations with large ones. A count of 0 can occur and
            // must change nothing.
            const std::size_t count = random() % 4 == 0 ? random() % 200000 : random() % 3000;
            switch (random() % 3) {
            case 0: {
                std::string data(count, '\0');
                for (char& c : data)
                    c = static_cast<char>(random());
                ASSERT_EQ(stream.Write(data.data(), count), count);
                // The model grows when a write passes its end, otherwise the tail after the
                // written part stays. With 100 bytes, position 90 and count 20, it grows to 110
                // and bytes 90 to 109 are replaced.
                if (model.size() < position + count)
                    model.resize(position + count, '\0');
                model.replace(position, count, data);
                position += count;
                break;
            }
            case 1: {
                std::string data(count, '\0');
                const std::size_t got = stream.Read(data.data(), count);
                // Near the end a read gives what is left: size 100, position 90 and count 20 give
                // 10. The subtraction cannot wrap, because no branch moves position past the end
                // of the model.
                ASSERT_EQ(got, std::min(count, model.size() - position)) << "step " << step;
                ASSERT_EQ(data.substr(0, got), model.substr(position, got));
                position += got;
                break;
            }
            default:
                // The added 1 allows a position exactly at the end and keeps the divisor from
                // being 0 while the model is empty.
                position = random() % (model.size() + 1);
                // The target becomes an offset from the stream's own position, often negative,
                // while the result must be the absolute position.
                ASSERT_EQ(stream.Seek(static_cast<std::int64_t>(position) - stream.Position(), soFromCurrent),
                          static_cast<std::int64_t>(position));
                break;
            }
            ASSERT_EQ(stream.Position(), static_cast<std::int64_t>(position));
            ASSERT_EQ(stream.Size(), static_cast<std::int64_t>(model.size()));
        }
        EXPECT_EQ(ReadAll(stream), model);
    }
    // The stream is closed by now, so this also covers bytes that may still have been in its
    // buffer during the comparison above.
    EXPECT_EQ(ReadFileBytes(name), model);
}

// The handle belongs to the caller: the stream writes out its buffer but leaves the handle open.
TEST(THandleStreamTest, WorksOnTheCallersHandleAndLeavesItOpen)
{
    TTempDir dir;
    const int handle = open(dir.Path("f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(handle, 0);
    {
        THandleStream stream(handle);
        stream.Write("hello", 5);
        // Nobody has asked for a flush, yet the size must already count the five bytes.
        EXPECT_EQ(stream.Size(), 5);
    }
    char data[8] = {};
    // pread takes its own offset, so the check does not depend on where the stream left the
    // handle's position.
    EXPECT_EQ(pread(handle, data, sizeof data, 0), 5);
    EXPECT_STREQ(data, "hello");
    EXPECT_EQ(close(handle), 0);
}

TEST(THandleStreamTest, SeekFromEachOrigin)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("f"), "0123456789");
    TFileStream stream(dir.Path("f"), fmOpenRead);
    EXPECT_EQ(stream.Seek(3, soFromBeginning), 3);
    EXPECT_EQ(stream.Seek(2, soFromCurrent), 5);
    // The file has 10 bytes, so 4 before the end is position 6, where the digit is also 6. Reading
    // it moves the position to 7.
    EXPECT_EQ(stream.Seek(-4, soFromEnd), 6);
    char c = 0;
    EXPECT_EQ(stream.Read(&c, 1), 1u);
    EXPECT_EQ(c, '6');
    // 7 - 8 would be before the start: the seek throws and the position stays at 7.
    EXPECT_THROW(stream.Seek(-8, soFromCurrent), EStreamError);
    EXPECT_EQ(stream.Position(), 7);
}

// Positions past 2 GiB, in a sparse file that costs no disk space.
TEST(THandleStreamTest, PositionsAndSizesBeyondTwoGigabytes)
{
    TTempDir dir;
    // This is 3221225479, above the largest signed 32-bit value. The shift is done in 64 bits
    // because its left operand is.
    const std::int64_t far = (std::int64_t{3} << 30) + 7;
    {
        TFileStream stream(dir.Path("sparse"), fmCreate);
        stream.Seek(far, soFromBeginning);
        stream.Write("xyz", 3);
        EXPECT_EQ(stream.Size(), far + 3);
    }
    TFileStream stream(dir.Path("sparse"), fmOpenRead);
    EXPECT_EQ(stream.Size(), far + 3);
    // far + 3 - 4 is far - 1, the last byte of the hole, which reads as NUL before the three
    // written bytes.
    EXPECT_EQ(stream.Seek(-4, soFromEnd), far - 1);
    char data[8] = {};
    EXPECT_EQ(stream.Read(data, sizeof data), 4u);
    EXPECT_EQ(std::string(data, 4), std::string("\0xyz", 4));
    EXPECT_EQ(stream.Position(), far + 3);
}

TEST(TFileStreamTest, OpeningAMissingFileRaisesEFOpenError)
{
    TTempDir dir;
    const std::string name = dir.Path("missing.txt");
    try {
        TFileStream stream(name, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + name);
        // The system's text is kept apart from the message, which names just the file.
        EXPECT_EQ(e.SystemReason(), "No such file or directory");
    }
}

TEST(TFileStreamTest, CreateNeverTouchesAnExistingName)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("taken"), "keep");
    WriteFileBytes(dir.Path("target"), "target");
    ASSERT_EQ(symlink(dir.Path("target").c_str(), dir.Path("link").c_str()), 0);
    // A creation that followed this link would make the file "nowhere", which is looked for after
    // the loop.
    ASSERT_EQ(symlink(dir.Path("nowhere").c_str(), dir.Path("dangling").c_str()), 0);

    for (const char* taken : {"taken", "link", "dangling"}) {
        SCOPED_TRACE(taken);
        try {
            TFileStream stream(dir.Path(taken), fmCreate);
            // Unlike FAIL, this does not return from the test, so the remaining names are still
            // tried.
            ADD_FAILURE() << "created over an existing name";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Cannot create file " + dir.Path(taken));
        }
    }
    EXPECT_EQ(ReadFileBytes(dir.Path("taken")), "keep");
    EXPECT_EQ(ReadFileBytes(dir.Path("target")), "target");
    EXPECT_FALSE(ReadFileBytes(dir.Path("nowhere")));
    struct stat status;
    // lstat looks at the link itself; stat would follow it and could not tell whether the link had
    // been replaced by a file.
    EXPECT_EQ(lstat(dir.Path("link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(TFileStreamTest, CreateUsesTheGivenRights)
{
    TTempDir dir;
    {
        TFileStream stream(dir.Path("private"), fmCreate, 0600);
    }
    struct stat status;
    ASSERT_EQ(stat(dir.Path("private").c_str(), &status), 0);
    // The mask drops the file type from st_mode but keeps the set-ID and sticky bits, so those
    // must be clear too.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// One row: the mode of a stream that stays open, the mode of a second one, and whether the second
// may open meanwhile.
struct TSharingCase
{
    const char* Name;
    unsigned short First;
    unsigned short Second;
    bool SecondOpens;
};

using TFileStreamSharingTest = testing::TestWithParam<TSharingCase>;

// The second stream reaches the file through a hard link: sharing goes by the file, not the name.
TEST_P(TFileStreamSharingTest, SecondStreamOnTheSameFile)
{
    const TSharingCase& c = GetParam();
    TTempDir dir;
    WriteFileBytes(dir.Path("file"), "data");
    ASSERT_EQ(link(dir.Path("file").c_str(), dir.Path("other-name").c_str()), 0);

    TFileStream first(dir.Path("file"), c.First);
    if (c.SecondOpens) {
        EXPECT_NO_THROW(TFileStream(dir.Path("other-name"), c.Second));
    } else {
        EXPECT_THROW(TFileStream(dir.Path("other-name"), c.Second), EFOpenError);
    }
}

// A mode without a share flag shares nothing. The test works in both directions: the second open
// fails if the first holder denies its access, and also if it would itself deny access the first
// already has, as when a writer is there and the newcomer denies writing.
const TSharingCase SharingCases[] = {
    {"NoSharingExcludesAReader", fmOpenRead, fmOpenRead, false},
    {"ExclusiveExcludesAReaderThatShares", fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone,
     false},
    {"AReaderThatSharesNothingIsExcludedByAnyHolder", fmOpenRead | fmShareDenyNone, fmOpenRead, false},
    {"FullSharingAdmitsAWriter", fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true},
    {"DenyWriteAdmitsAReader", fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
    {"DenyWriteExcludesAWriter", fmOpenRead | fmShareDenyWrite, fmOpenWrite | fmShareDenyNone, false},
    {"AnExistingWriterExcludesDenyWrite", fmOpenWrite | fmShareDenyNone, fmOpenRead | fmShareDenyWrite,
     false},
    {"DenyReadAdmitsAWriter", fmOpenRead | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
    {"DenyReadExcludesAReader", fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, TFileStreamSharingTest, testing::ValuesIn(SharingCases),
                         CaseTables::CaseName());

TEST(TFileStreamTest, KnowsWhetherANameStillNamesItsFile)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("a"), "first");
    const TDirectory folder(dir.Dir());
    TFileStream stream(folder, "a", fmOpenRead);
    EXPECT_EQ(stream.FileName(), dir.Path("a"));
    EXPECT_TRUE(stream.IsFileNamed(folder, "a"));
    ASSERT_EQ(rename(dir.Path("a").c_str(), dir.Path("b").c_str()), 0);
    // The stream still holds the first file, now called "b", while "a" names a different one. The
    // answer must follow the open file, not the name it was opened by.
    WriteFileBytes(dir.Path("a"), "second");
    EXPECT_FALSE(stream.IsFileNamed(folder, "a"));
    EXPECT_TRUE(stream.IsFileNamed(folder, "b"));
    EXPECT_FALSE(stream.IsFileNamed(folder, "missing"));
}

TEST(TFileStreamTest, ClosingReleasesTheFile)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("file"), "data");
    {
        // This mode shares nothing, so a hold that outlived the block would make the next open
        // throw.
        TFileStream first(dir.Path("file"), fmOpenRead);
    }
    EXPECT_NO_THROW(TFileStream(dir.Path("file"), fmOpenRead));
}

// Another program is another open file description: the advisory lock works both ways.
TEST(TFileStreamTest, TheAdvisoryLockKeepsOtherProgramsOut)
{
    TTempDir dir;
    const std::string name = dir.Path("file");
    WriteFileBytes(name, "data");
    const int other = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    {
        TFileStream stream(name, fmOpenRead);
        // LOCK_NB makes flock fail at once instead of waiting. Refusing even a shared lock shows
        // that the stream's lock is exclusive.
        EXPECT_EQ(flock(other, LOCK_SH | LOCK_NB), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    // With the stream closed the lock is free, and the roles turn round: now the raw handle keeps
    // the stream out, unless the stream shares everything.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_THROW(TFileStream(name, fmOpenRead), EFOpenError);
    EXPECT_NO_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone));
    close(other);
}

TEST(TFileStreamTest, OpeningAFifoDoesNotWaitForAWriter)
{
    TTempDir dir;
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    // A blocking open for reading would hang here until a writer came. Opening accepts the FIFO;
    // it is RequireRegularFile that refuses it.
    TFileStream stream(dir.Path("fifo"), fmOpenRead);
    try {
        stream.RequireRegularFile();
        FAIL() << "a FIFO taken for a regular file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + dir.Path("fifo"));
        EXPECT_EQ(e.SystemReason(), "Not a regular file");
    }
}

TEST(TFileStreamTest, AFailingSystemReadRaisesEReadError)
{
    TTempDir dir;
    // A directory can be opened for reading, but reading from it fails, which gives a system read
    // error without special setup.
    TFileStream stream(dir.Dir(), fmOpenRead);
    char c;
    try {
        stream.Read(&c, 1);
        FAIL() << "read a directory";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error in file " + dir.Dir() + ": Is a directory");
    }
}

TEST(TFileStreamTest, AWriteBeyondTheFileSizeLimitRaisesEWriteError)
{
    TTempDir dir;
    const std::string small(1000, 's');
    const std::string large(200000, 'l');
    TFileStream buffered(dir.Path("buffered"), fmCreate);
    TFileStream direct(dir.Path("direct"), fmCreate);
    // Declared after the streams, so it is destroyed before their destructors run.
    TFileSizeLimit limit(4096);

    // Small writes are gathered: the failure shows when they are written out.
    for (int i = 0; i < 10; ++i)
        buffered.Write(small.data(), small.size());
    // Ten writes of 1000 bytes passed the limit of 4096 without an exception; one thrown there
    // would be outside this try and fail the test.
    try {
        buffered.FlushBuffers();
        FAIL() << "flushed past the limit";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream write error in file " + dir.Path("buffered") + ": File too large");
    }
    // A block of 200000 bytes is not gathered: Write itself must report the failure, with no
    // flush.
    EXPECT_THROW(direct.Write(large.data(), large.size()), EWriteError);
}

TEST(TFileStreamTest, FlushBuffersPutsTheDataInTheFile)
{
    TTempDir dir;
    TFileStream stream(dir.Path("f"), fmCreate);
    stream.Write("abc", 3);
    stream.FlushBuffers();
    // The stream is still open, so the bytes come from the flush and not from its destructor.
    EXPECT_EQ(ReadFileBytes(dir.Path("f")), "abc");
}

} // namespace
