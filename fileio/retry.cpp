#include "fileio/retry.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/screen.h"
#include "console/state.h"
#include "console/status.h"
#include "console/timing.h"
#include "console/idle.h"
#include "console/window.h"
#include "fileio/convlog.h"
#include "fileio/outcome.h"
#include "platform/platform.h"

namespace {

constexpr const char* kVerbOpening = "Opening";
constexpr const char* kVerbReading = "Reading";
constexpr const char* kVerbWriting = "Writing";

// Device error n of the critical handler is error code n + 19.
constexpr uint16_t kDeviceCodeBase = 19;
// Silent retries, each after a wait of a quarter of a second, before the window shows.
constexpr int16_t kSilentAttempts = 3;
constexpr uint16_t kSilentWaitHundredths = 25;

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

constexpr uint8_t kCountdownPromptCol = 13;
constexpr char kCountdownPrompt[] = "Automatic retry in 10 seconds.  Press ESC to cancel.";
constexpr uint8_t kCountdownCol = 32;  // the "10" of the prompt
constexpr char kCountdownStartDigit = '9';
constexpr uint8_t kKeyPromptCol = 27;
constexpr char kKeyPrompt[] = "press any key to continue";
constexpr uint8_t kCharEscape = 27;

// Longer texts would push the window past the screen's edges. A path keeps its beginning and
// its end (the drive and the file name), with "..." standing for the middle; the first line
// keeps its beginning (code, action and verb) and ends in "...". Both stay readable and are
// plainly marked as shortened.
void shortenPath(const char* path, char* out, size_t outSize) {
    size_t len = std::strlen(path);
    if (len <= kMaxTextLength) {
        std::snprintf(out, outSize, "%s", path);
        return;
    }
    size_t keep = kMaxTextLength - (sizeof kEllipsis - 1);
    size_t head = keep / 2;
    size_t tail = keep - head;
    std::snprintf(out, outSize, "%.*s%s%s", static_cast<int>(head), path, kEllipsis, path + len - tail);
}

void shortenLine(char* line) {
    if (std::strlen(line) <= kMaxTextLength) return;
    std::memcpy(line + kMaxTextLength - (sizeof kEllipsis - 1), kEllipsis, sizeof kEllipsis);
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
        if ((key & 0xFF) == kCharEscape) return -1;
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

const char* nameOf(FileHandle handle) { return handleNameTable().name(handle); }

// A failed read or write on a handle this layer never opened cannot be helped by waiting.
void markUnknownHandle(FileHandle handle) {
    if (!handleNameTable().holds(handle)) fileErrorState().action = kActionUnknownHandle;
}

}  // namespace

int16_t fileErrorRetry(int16_t attempt, const char* path, const char* verb) {
    FileErrorState& state = fileErrorState();
    if (state.code == kCodeCriticalFail) {
        const CriticalErrorRecord& critical = criticalErrorRecord();
        state.code = static_cast<uint16_t>(critical.deviceCode + kDeviceCodeBase);
        state.action = critical.action;
    }
    if (state.action > kActionWaitRetry) {
        fileErrorWindow(path, verb, false);
        outcomeFailed();
        return -1;
    }
    // There is no limit on the number of retries; the count stops short of wrapping so that a
    // condition lasting for days keeps showing the window instead of reading as "give up".
    if (attempt < INT16_MAX) ++attempt;
    if (attempt <= kSilentAttempts) {
        tmrDelay(kSilentWaitHundredths);
        return attempt;
    }
    if (fileErrorWindow(path, verb, true) == -1) {
        outcomeFailed();  // given up: the operation fails
        return -1;
    }
    return attempt;
}

int16_t fileErrorWindow(const char* path, const char* verb, bool autoRetry) {
    ConsoleState& cs = consoleState();
    const FileErrorState& state = fileErrorState();
    if (path == nullptr) path = "";

    char line[160];
    std::snprintf(line, sizeof line, "(%d:%d) Error %s File - %s", state.code, state.action, verb, fileErrorText());
    char shownLine[sizeof line];
    std::memcpy(shownLine, line, sizeof line);
    shortenLine(shownLine);
    char shownPath[kMaxTextLength + 1];
    shortenPath(path, shownPath, sizeof shownPath);

    size_t width = autoRetry ? kMinWidthCountdown : kMinWidthKey;
    if (std::strlen(shownLine) > width) width = std::strlen(shownLine);
    if (std::strlen(shownPath) > width) width = std::strlen(shownPath);
    width += kWidthMargin;
    const auto left = static_cast<uint8_t>(kCentreCol - static_cast<int>(width / 2));
    const auto right = static_cast<uint8_t>(left + width);

    ScreenImage saved;
    scrSave(saved);
    scrWindow(left, kWindowTop, right, kWindowBottom, cs.palette[PalWindow], BoxSingle);
    const uint8_t col = curGetCol();
    const uint8_t row = curGetRow();
    scrPutCentered(kLineRow, shownLine, cs.palette[PalError]);
    scrPutCentered(kPathRow, shownPath, cs.palette[PalDetail]);
    // The plain stream has no width to keep to: it gets the texts whole.
    windowText(line);
    windowText(path);
    convlogEvent("error window: %s, %s", line, path);

    // A shape from outside the table (set by another program) cannot be put back by index;
    // the raw shape is noted as well and put back as it was.
    const int shape = curGetShape();
    const uint16_t rawShape = plat::video().cursorShape();
    curSetShape(CursorUnderline);

    const int16_t result = autoRetry ? countdown() : waitForKey();
    convlogEvent("error window: %s", !autoRetry ? "key pressed, the operation fails"
                                     : result == -1 ? "given up" : "trying again");

    if (shape >= 0)
        curSetShape(static_cast<uint8_t>(shape));
    else
        plat::video().setCursorShape(rawShape);
    scrRestore(saved);
    curSetPos(col, row);
    plat::stream().flush();
    return result;
}

FileHandle fileOpenRetry(const char* path, uint8_t mode) {
    for (int16_t attempt = 0;;) {
        FileHandle handle = fileOpen(path, mode);
        if (handle != -1) return handle;
        attempt = fileErrorRetry(attempt, path, kVerbOpening);
        if (attempt == -1) return -1;
    }
}

FileHandle fileCreateRetry(const char* path, uint8_t mode, uint8_t attributes) {
    for (int16_t attempt = 0;;) {
        FileHandle handle = fileCreate(path, mode, attributes);
        if (handle != -1) return handle;
        attempt = fileErrorRetry(attempt, path, kVerbOpening);
        if (attempt == -1) return -1;
    }
}

FileHandle fileOpenAppendRetry(const char* path, uint8_t mode) {
    for (int16_t attempt = 0;;) {
        FileHandle handle = fileOpenAppend(path, mode);
        if (handle != -1) return handle;
        attempt = fileErrorRetry(attempt, path, kVerbOpening);
        if (attempt == -1) return -1;
    }
}

int16_t fileReadRetry(FileHandle handle, void* buffer, uint16_t count) {
    for (int16_t attempt = 0;;) {
        int16_t n = fileRead(handle, buffer, count);
        if (n == static_cast<int32_t>(count)) return n;
        // A short read is the end of the file: never retried, the caller sees the count.
        if (fileErrorState().code == kCodeShortRead) return n;
        markUnknownHandle(handle);
        attempt = fileErrorRetry(attempt, nameOf(handle), kVerbReading);
        if (attempt == -1) return -1;
    }
}

int16_t fileWriteRetry(FileHandle handle, const void* buffer, uint16_t count) {
    for (int16_t attempt = 0;;) {
        int16_t n = fileWrite(handle, buffer, count);
        if (n == static_cast<int32_t>(count)) return 0;
        markUnknownHandle(handle);
        attempt = fileErrorRetry(attempt, nameOf(handle), kVerbWriting);
        if (attempt == -1) return -1;
    }
}
