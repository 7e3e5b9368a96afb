#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/host/plain_console.h"

namespace {

// Captures what the stream writes to standard output.
class CapturedStdout {
public:
    CapturedStdout() {
        EXPECT_EQ(pipe(pipe_), 0);
        fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        saved_ = dup(STDOUT_FILENO);
        dup2(pipe_[1], STDOUT_FILENO);
    }
    ~CapturedStdout() {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        close(pipe_[0]);
        close(pipe_[1]);
    }
    std::string take() {
        std::string text;
        char chunk[4096];
        ssize_t got;
        while ((got = read(pipe_[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(got));
        return text;
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

void put(host::PlainStream& stream, const std::string& text) { stream.write(text.data(), text.size()); }

TEST(PlainStream, InPlaceCountShowsOnceWithItsFinalValue) {
    CapturedStdout out;
    {
        host::PlainStream stream;
        put(stream, "Processing . . . ");
        const uint8_t column = stream.column();
        for (int count = 1; count <= 13; ++count) {
            stream.moveCursor(column, stream.row());
            put(stream, std::to_string(count));
            stream.flushLines();  // a key wait in between keeps the line back
        }
        put(stream, "\nFinished!\n\n");
        put(stream, "Prompt:  ");
        stream.flush();
        EXPECT_EQ(out.take(), "Processing . . . 13\nFinished!\n\nPrompt:  ");
        put(stream, "ANSWER\n\nab\rX\bY\n");
    }
    EXPECT_EQ(out.take(), "ANSWER\n\nYb\n");
}

// Text written over the line goes in place up to a control character, which then acts as ever.
TEST(PlainStream, TextOverTheLineKeepsItsControlCharacters) {
    const struct {
        uint8_t column;
        const char* text;
        const char* shown;
    } cases[] = {
        {2, "XY\rZ", "ZbXYef\n"}, {1, "X\bY", "aYcdef\n"}, {0, "XY\nZ", "XYcdef\nZ\n"},
        {3, "\aQ", "abcQef\n"},   {4, "PQ", "abcdPQ\n"},
    };
    for (const auto& c : cases) {
        CapturedStdout out;
        {
            host::PlainStream stream;
            put(stream, "abcdef");
            stream.moveCursor(c.column, stream.row());
            put(stream, c.text);
            put(stream, "\n");
        }
        EXPECT_EQ(out.take(), c.shown) << c.text;
    }
}

}  // namespace
