#include "converter/StandardInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// A pipe that is never closed, as from `tail -f`: what is read ahead ends after its first MiB, whatever it
// holds, and the rest comes as it is written.
TEST(TStandardInputTest, ReadsAheadNoMoreThanTheFirstMegabyteOfAnOpenPipe)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const std::string text(TStandardInput::LookAhead + 100, 'a');
    std::atomic<bool> readAhead{false};
    bool closedBeforeTheEnd = false;
    std::thread writer([&] {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(pipeEnds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        // The input stays open until the reader has what it reads ahead, or for ten seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!readAhead && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        closedBeforeTheEnd = !readAhead;
        close(pipeEnds[1]);
    });
    const std::atomic<bool> stop{false};
    {
        TStandardInput input(pipeEnds[0], stop);
        readAhead = true;
        std::string read;
        char piece[4096];
        while (const std::size_t count = input.Read(piece, sizeof piece))
            read.append(piece, count);
        EXPECT_TRUE(read == text) << read.size() << " bytes read";
    }
    writer.join();
    close(pipeEnds[0]);
    EXPECT_FALSE(closedBeforeTheEnd) << "the reading ahead waited for the end of the input";
}

} // namespace
