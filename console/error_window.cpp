#include "console/error_window.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/idle.h"
#include "console/screen.h"
#include "console/state.h"
#include "console/status.h"
#include "console/timing.h"
#include "console/window.h"
#include "platform/platform.h"

namespace {

// Window geometry: rows 14 to 22, the texts centred on rows 16 and 18, the prompt on row 20.
constexpr uint8_t kWindowTop = 14;
constexpr uint8_t kWindowBottom = 22;
constexpr uint8_t kLineRow = 16;
constexpr uint8_t kPathRow = 18;
constexpr uint8_t kPromptRow = 20;
constexpr int kCentreCol = 39;
constexpr int kMinWidthCountdown = 52;
constexpr int kMinWidthKey = 25;
constexpr int kWidthMargin = 4;
// The widest text that keeps the window on the screen: width 75 + 4 = 79 gives columns 0..79.
constexpr size_t kMaxTextLength = 75;
constexpr char kEllipsis[] = "...";
constexpr size_t kEllipsisLength = sizeof kEllipsis - 1;

constexpr uint8_t kCountdownPromptCol = 13;
constexpr char kCountdownPrompt[] = "Automatic retry in 10 seconds.  Press ESC to cancel.";
constexpr uint8_t kCountdownCol = 32;  // the "10" of the prompt
constexpr char kCountdownStartDigit = '9';
constexpr uint8_t kKeyPromptCol = 27;
constexpr char kKeyPrompt[] = "press any key to continue";

// A shown text: at most kMaxTextLength characters and the terminator.
struct ShownText {
    char text[kMaxTextLength + 1];
};

// Longer texts would push the window past the screen's edges. A text keeps its first head
// characters and its end, with "..." standing for what is left out: a path keeps half of each
// (the drive and the file name), the first line keeps its beginning (code, action and verb)
// and ends in "...". Both stay readable and are plainly marked as shortened.
enum class Keep : uint8_t { Beginning, BothEnds };

ShownText shorten(const char* text, Keep keep) {
    ShownText shown{};
    const size_t len = std::strlen(text);
    if (len <= kMaxTextLength) {
        std::memcpy(shown.text, text, len + 1);
        return shown;
    }
    const size_t kept = kMaxTextLength - kEllipsisLength;
    const size_t head = keep == Keep::BothEnds ? kept / 2 : kept;
    const size_t tail = kept - head;
    std::snprintf(shown.text, sizeof shown.text, "%.*s%s%s", static_cast<int>(head), text, kEllipsis,
                  text + len - tail);
    return shown;
}

// A text line of the window for a script reading the plain stream (nothing in full-screen mode).
void windowText(const char* text) { plat::stream().windowText(text, std::strlen(text)); }

// The countdown: ends with 0 once the digit has gone below 0, with -1 on ESC. Other keys are
// taken and dropped without touching the count.
int16_t countdown() {
    ConsoleState& cs = consoleState();
    char digits[] = {' ', kCountdownStartDigit, '\0'};
    clkSecondChanged();  // the current second becomes the reference
    scrPrintAt(kCountdownPromptCol, kPromptRow, kCountdownPrompt, cs.palette[PalPrompt]);
    windowText(kCountdownPrompt);
    for (;;) {
        while (kbdBios(kKbdTest) == 0) {
            sysIdle();
            if (digits[1] < '0') return 0;
            if (clkSecondChanged()) {
                stlShowClock();
                scrPutText(kCountdownCol, kPromptRow, digits, cs.palette[PalPrompt]);
                --digits[1];
            }
            if (kbdLocksChanged()) stlShowLocks();
        }
        uint16_t key = kbdBios(kKbdRead);
        if (plat::keyCharacter(key) == plat::kCharEscape) return -1;
    }
}

int16_t waitForKey() {
    ConsoleState& cs = consoleState();
    sndBeep();
    scrPrintAt(kKeyPromptCol, kPromptRow, kKeyPrompt, cs.palette[PalPrompt]);
    windowText(kKeyPrompt);
    uint8_t extended = 0;
    kbdWaitKey(&extended, cs.clockOn);
    return 0;
}

}  // namespace

int16_t conErrorWindow(const ErrorWindowContent& content) {
    ConsoleState& cs = consoleState();
    const ShownText line = shorten(content.line, Keep::Beginning);
    const ShownText path = shorten(content.path, Keep::BothEnds);

    size_t width = content.autoRetry ? kMinWidthCountdown : kMinWidthKey;
    if (std::strlen(line.text) > width) width = std::strlen(line.text);
    if (std::strlen(path.text) > width) width = std::strlen(path.text);
    width += kWidthMargin;
    const auto left = static_cast<uint8_t>(kCentreCol - static_cast<int>(width / 2));
    const auto right = static_cast<uint8_t>(left + width);

    ScreenImage saved;
    scrSave(saved);
    scrWindow(left, kWindowTop, right, kWindowBottom, cs.palette[PalWindow], BoxSingle);
    const uint8_t col = curGetCol();
    const uint8_t row = curGetRow();
    scrPutCentered(kLineRow, line.text, cs.palette[PalError]);
    scrPutCentered(kPathRow, path.text, cs.palette[PalDetail]);
    // The plain stream has no width to keep to: it gets the texts whole.
    windowText(content.line);
    windowText(content.path);

    // A shape from outside the table (set by another program) cannot be put back by index;
    // the raw shape is noted as well and put back as it was.
    const int shape = curGetShape();
    const uint16_t rawShape = plat::video().cursorShape();
    curSetShape(CursorUnderline);

    const int16_t result = content.autoRetry ? countdown() : waitForKey();

    if (shape >= 0)
        curSetShape(static_cast<uint8_t>(shape));
    else
        plat::video().setCursorShape(rawShape);
    scrRestore(saved);
    curSetPos(col, row);
    plat::stream().flush();
    return result;
}
