// The console's error window on its own: it shows the texts it is given, waits as asked and
// answers with the operator's choice, whatever error the file layer last recorded.
#include <gtest/gtest.h>

#include "console/error_window.h"
#include "retry_fixture.h"

namespace retrytest {
namespace {

constexpr char kLine[] = "Any first line";   // 14 characters
constexpr char kPath[] = "B:\\SOME\\X.DAT";  // 13 characters
constexpr char kCountdownPrompt[] = "Automatic retry in 10 seconds.  Press ESC to cancel.";
constexpr char kKeyPrompt[] = "press any key to continue";
constexpr uint16_t kNoKey = 0;

struct Wait {
    const char* name;
    bool autoRetry;
    uint16_t key;  // kNoKey: none comes
    int16_t result;
    int left, right;
    const char* prompt;
    int promptCol;
    int beeps;
};

class ConsoleErrorWindow : public RetryTest {
protected:
    int beeps() const {
        int n = 0;
        for (const fake::ToneEvent& e : console->speaker.events)
            if (e.on) ++n;
        return n;
    }
};

TEST_F(ConsoleErrorWindow, ShowsTheGivenTextsWaitsAsAskedAndPutsTheScreenBack) {
    // A recorded error that the window must not put in place of the texts it is given.
    fileErrorState().code = 2;
    fileErrorState().action = 3;
    const std::vector<Wait> waits = {
        {"key wait", false, fake::kKeyEnter, 0, 25, 54, kKeyPrompt, 27, 1},
        {"countdown, ESC", true, fake::kKeyEscape, -1, 11, 67, kCountdownPrompt, 13, 0},
        {"countdown runs out", true, kNoKey, 0, 11, 67, kCountdownPrompt, 13, 0},
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        paintScreen();
        seen = Seen{};
        console->stream.windowLines.clear();
        console->speaker.events.clear();
        if (w.key != kNoKey) console->keyboard.pushKey(w.key, now() + 302);

        EXPECT_EQ(conErrorWindow({.line = kLine, .path = kPath, .autoRetry = w.autoRetry}), w.result);

        ASSERT_TRUE(seen.any);
        EXPECT_EQ(charIn(seen.first, w.left, 14), 0xDA);
        EXPECT_EQ(charIn(seen.first, w.right, 22), 0xD9);
        EXPECT_EQ(textIn(seen.first, 39 - 7, 16, 14), kLine);
        EXPECT_EQ(textIn(seen.first, 39 - 6, 18, 13), kPath);
        EXPECT_EQ(textIn(seen.first, w.promptCol, 20, static_cast<int>(std::strlen(w.prompt))), w.prompt);
        EXPECT_EQ(windowLines(), (std::vector<std::string>{kLine, kPath, w.prompt}));
        EXPECT_EQ(beeps(), w.beeps);
        if (w.key == kNoKey) {
            EXPECT_EQ(seen.countdown.back(), " 0");  // every digit shown down to 0
        }
        expectRestored();
    }
    EXPECT_EQ(fileErrorState().code, 2);
    EXPECT_EQ(fileErrorState().action, 3);
}

}  // namespace
}  // namespace retrytest
