/*
 * Checks the exact bytes that host::PlainStream sends to standard output, with a pipe put in its
 * place. Each test opens the capture first and the stream in an inner scope, so the stream is gone
 * before the final take() and whatever it still held is included. The tests overwrite the current
 * line in several ways and expect only its end state to come out.
 */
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
        // The write end stays open, so at an empty pipe a blocking read would wait forever; this
        // way it fails and take() returns.
        fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        saved_ = dup(STDOUT_FILENO);
        dup2(pipe_[1], STDOUT_FILENO);
    }
    // Standard output is put back before the pipe closes, so later test output has somewhere to
    // go.
    ~CapturedStdout() {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        close(pipe_[0]);
        close(pipe_[1]);
    }
    // Takes the bytes out of the pipe, so a second call returns only what came since. Nothing
    // reads while the stream writes, so the text must fit in the pipe.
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
        // The prompt has already come out and is not repeated. In the last line X replaces a, the
        // backspace steps back and Y replaces X, which leaves "Yb".
        put(stream, "ANSWER\n\nab\rX\bY\n");
    }
    EXPECT_EQ(out.take(), "ANSWER\n\nYb\n");
}

// A count the stream holds is drawn as it stands when the stream is next called, before what
// that call does; it is held again only when shown again.
TEST(PlainStream, HeldCountIsDrawnBeforeTheNextCall) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*next)(host::PlainStream&, plat::CountText&);
        const char* shown;
    };
    // The prefix is 17 characters, so with "13" drawn the column asked is 19, giving "1319". From
    // position 15 the line reads ". 13", which is then appended to itself.
    const Case cases[] = {
        {"a message behind it", [](host::PlainStream& s, plat::CountText&) { put(s, "\nUnable to add record\n"); },
         "Processing . . . 13\nUnable to add record\n\n"},
        {"text over it", [](host::PlainStream& s, plat::CountText&) { put(s, "\rX"); }, "Xrocessing . . . 13\n"},
        {"a cursor move and text",
         [](host::PlainStream& s, plat::CountText&) {
             s.moveCursor(2, s.row());
             put(s, "Y");
         },
         "PrYcessing . . . 13\n"},
        {"the column asked", [](host::PlainStream& s, plat::CountText&) { put(s, std::to_string(s.column())); },
         "Processing . . . 1319\n"},
        {"the line as it stands", [](host::PlainStream& s, plat::CountText&) { put(s, s.currentLine().substr(15)); },
         "Processing . . . 13. 13\n"},
        {"a flush", [](host::PlainStream& s, plat::CountText&) { s.flush(); }, "Processing . . . 13\n"},
        {"released", [](host::PlainStream& s, plat::CountText& count) { s.releaseCount(count); },
         "Processing . . . 13\n"},
    };
    for (const Case& c : cases) {
        CapturedStdout out;
        {
            host::PlainStream stream;
            put(stream, "Processing . . . ");
            plat::CountText count;
            count.column = stream.column();
            // This 9 must not appear in any result: the digits are replaced while the count is
            // held.
            count.digits[0] = '9';
            stream.showCount(count);
            EXPECT_TRUE(count.held) << c.name;
            // Held: new digits need no call.
            count.digits[0] = '1';
            count.digits[1] = '3';
            count.length = 2;
            c.next(stream, count);
            EXPECT_FALSE(count.held) << c.name;
            // No longer held: digits changed now are not drawn.
            count.digits[1] = '7';
            put(stream, "\n");
        }
        EXPECT_EQ(out.take(), c.shown) << c.name;
    }
}

// Text written over the line goes in place up to a control character, which then acts as ever.
TEST(PlainStream, TextOverTheLineKeepsItsControlCharacters) {
    // Each text goes over "abcdef". In the first case X and Y land on c and d, then the carriage
    // return puts Z on a: "ZbXYef". A newline in mid-line keeps the rest of the line, and the bell
    // neither shows nor moves the column.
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
