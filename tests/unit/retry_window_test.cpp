// The error window: its size and place, its texts and colours, and the screen, cursor and cursor
// shape put back exactly afterwards.
#include <gtest/gtest.h>

#include "fileio/retry.h"
#include "retry_fixture.h"

namespace retrytest {
namespace {

constexpr uint8_t kTop = 14;
constexpr uint8_t kBottom = 22;

class RetryWindow : public RetryTest {
protected:
    void SetUp() override {
        RetryTest::SetUp();
        paintScreen();
    }

    // Ends the window's wait: ESC for the countdown, any key for the other variant.
    int16_t show(const char* path, const char* verb, bool autoRetry, uint16_t code, uint8_t action) {
        fileErrorState().code = code;
        fileErrorState().action = action;
        console->keyboard.pushKey(autoRetry ? fake::kKeyEscape : fake::kKeyEnter, now() + 302);
        return fileErrorWindow(path, verb, autoRetry);
    }

    // Only the window's rectangle (and the status row) may differ from the painted screen.
    void expectOnlyWindowDrawn(const Screen& s, int left, int right) const {
        for (int row = 0; row < plat::kScreenRows - 1; ++row)
            for (int col = 0; col < plat::kScreenColumns; ++col) {
                if (row >= kTop && row <= kBottom && col >= left && col <= right) continue;
                const size_t i = cell(col, row);
                ASSERT_TRUE(s[i] == before_[i] && s[i + 1] == before_[i + 1]) << "cell " << col << "," << row;
            }
    }

    void expectFrame(const Screen& s, int left, int right) const {
        const uint8_t attr = kColorPalette[PalWindow];
        EXPECT_EQ(charIn(s, left, kTop), 0xDA);
        EXPECT_EQ(charIn(s, right, kTop), 0xBF);
        EXPECT_EQ(charIn(s, left, kBottom), 0xC0);
        EXPECT_EQ(charIn(s, right, kBottom), 0xD9);
        EXPECT_EQ(charIn(s, left + 1, kTop), 0xC4);
        EXPECT_EQ(charIn(s, left, kTop + 1), 0xB3);
        EXPECT_EQ(charIn(s, right, kBottom - 1), 0xB3);
        EXPECT_EQ(charIn(s, left + 1, kTop + 1), ' ');
        EXPECT_EQ(attrIn(s, left, kTop), attr);
        EXPECT_EQ(attrIn(s, right, kBottom), attr);
        EXPECT_EQ(attrIn(s, left + 1, kTop + 1), attr);
        expectOnlyWindowDrawn(s, left, right);
    }
};

struct Geometry {
    const char* name;
    bool autoRetry;
    uint16_t code;
    uint8_t action;
    const char* verb;
    std::string path;
    int left, right;
};

TEST_F(RetryWindow, WidthAndPlaceFollowTheLongestText) {
    const std::string path60(60, 'P');
    const std::vector<Geometry> cases = {
        {"countdown, short texts", true, 33, 2, "Reading", "utimsgs.txt", 11, 67},
        // Every real first line is 27 characters or more; an empty verb and text get below 25.
        {"key wait, short texts", false, 14, 0, "", "", 25, 54},
        {"key wait, 60-character path", false, 2, 3, "Opening", path60, 7, 71},
        // "(41:3) Error Reading File - Insufficient memory for file operation": 66 characters.
        {"first line decides", false, 41, 3, "Reading", "x", 4, 74},
    };
    for (const Geometry& g : cases) {
        SCOPED_TRACE(g.name);
        seen = Seen{};
        EXPECT_EQ(show(g.path.c_str(), g.verb, g.autoRetry, g.code, g.action), g.autoRetry ? -1 : 0);
        ASSERT_TRUE(seen.any);
        expectFrame(seen.first, g.left, g.right);
        expectRestored();
    }
}

TEST_F(RetryWindow, TextsPromptAndCountdownSitAtTheirPlaces) {
    console->keyboard.flags = plat::kFlagCapsLock;
    EXPECT_EQ(show("C:\\WC30\\utimsgs.txt", "Reading", true, 33, 2), -1);
    const std::string line = "(33:2) Error Reading File - Lock violation";  // 42 characters
    EXPECT_EQ(textIn(seen.first, 39 - 21, 16, 42), line);
    EXPECT_EQ(attrIn(seen.first, 18, 16), kColorPalette[PalError]);
    EXPECT_EQ(attrIn(seen.first, 59, 16), kColorPalette[PalError]);
    EXPECT_EQ(textIn(seen.first, 39 - 9, 18, 19), "C:\\WC30\\utimsgs.txt");
    EXPECT_EQ(attrIn(seen.first, 30, 18), kColorPalette[PalDetail]);
    EXPECT_EQ(textIn(seen.first, 13, 20, 52), "Automatic retry in 10 seconds.  Press ESC to cancel.");
    EXPECT_EQ(attrIn(seen.first, 13, 20), kColorPalette[PalPrompt]);
    EXPECT_EQ(attrIn(seen.first, 64, 20), kColorPalette[PalPrompt]);
    EXPECT_EQ(seen.firstShape, 0x0607);  // the underline cursor while the window is up
    // ESC came just after three seconds: the digits had gone down to 7, the clock and lock line current.
    EXPECT_EQ(textIn(seen.last, 32, 20, 2), " 7");
    EXPECT_EQ(attrIn(seen.last, 33, 20), kColorPalette[PalPrompt]);
    EXPECT_EQ(textIn(seen.last, 3, 24, 10), " 10:20:33 ");
    EXPECT_EQ(textIn(seen.last, 47, 24, 31), " caps: ON   num: OFF  ins: OFF ");
    EXPECT_EQ(attrIn(seen.last, 47, 24), kColorPalette[PalStatus]);
    expectRestored();
}

TEST_F(RetryWindow, OverlongTextsAreShortenedToFitTheScreen) {
    std::string path = "C:\\";
    while (path.size() < 100) path += "DEEPDIR\\";
    path += "UTIMSGS.TXT";
    const std::string verb(60, 'V');
    for (bool autoRetry : {false, true}) {
        SCOPED_TRACE(autoRetry ? "countdown" : "key wait");
        seen = Seen{};
        console->stream.windowLines.clear();
        show(path.c_str(), autoRetry ? verb.c_str() : "Opening", autoRetry, 3, 3);
        ASSERT_TRUE(seen.any);
        expectFrame(seen.first, 0, 79);
        if (autoRetry) {
            // The first line keeps its start and ends in "...".
            const std::string shown = textIn(seen.first, 2, 16, 75);
            EXPECT_EQ(shown.substr(0, 20), "(3:3) Error VVVVVVVV");
            EXPECT_EQ(shown.substr(72), "...");
        } else {
            // The path keeps its drive and its file name, the middle marked by "...".
            const std::string shown = textIn(seen.first, 2, 18, 75);
            EXPECT_EQ(shown.substr(0, 36), path.substr(0, 36));
            EXPECT_EQ(shown.substr(36, 3), "...");
            EXPECT_EQ(shown.substr(39), path.substr(path.size() - 36));
        }
        // The plain stream gets both texts whole.
        ASSERT_EQ(windowLines().size(), 3u);
        EXPECT_EQ(windowLines()[1], path);
        if (autoRetry) {
            EXPECT_EQ(windowLines()[0].size(), 94u);
        }
        expectRestored();
    }
}

TEST_F(RetryWindow, CursorShapeComesBackAsItWas) {
    // Table shapes come back by index; others (set by some other program) as the raw value.
    // Insert turns on during the wait, so the lock line changes the shape as well.
    const uint16_t shapes[] = {0x0607, 0x0007, 0x0307, 0x2000, 0x0A0B, 0x0E0F};
    for (bool autoRetry : {true, false})
        for (uint16_t shape : shapes) {
            SCOPED_TRACE(testing::Message() << std::hex << shape << (autoRetry ? " countdown" : " key wait"));
            paintScreen(static_cast<uint8_t>(shape % 80), static_cast<uint8_t>(shape % 25), shape);
            seen = Seen{};
            console->keyboard.flags = static_cast<uint8_t>(console->keyboard.flags ^ plat::kFlagInsert);
            show("F.TXT", "Reading", autoRetry, 33, 2);
            expectRestored();
        }
}

}  // namespace
}  // namespace retrytest
