#include "platform/host/terminal.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/host/cp437.h"
#include "platform/host/emulated_video.h"
#include "platform/host/line_view.h"
#include "platform/host/screen_renderer.h"
#include "platform/host/signals.h"
#include "platform/host/teletype_stream.h"
#include "platform/host/terminal_keyboard.h"
#include "platform/host/terminal_session.h"
#include "platform/host/terminfo_caps.h"
#include "platform/host/write_all.h"

namespace host {

namespace {

// Showing the screen never holds a conversion up: at most about 30 times a second, except
// before a wait, a child process and the end, when it is always brought up to date.
constexpr int64_t kPresentIntervalMs = 33;
constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
// A terminal that does not tell its size is taken as the size of the PC's screen.
constexpr int kDefaultColumns = plat::kScreenColumns;
constexpr int kDefaultRows = plat::kScreenRows;
constexpr size_t kRestoreCapacity = 512;

// A terminal that is gone has nothing left to show.
void show(const std::string& text) { writeAll(kOutputFd, text.data(), text.size()); }

class TerminalSpeaker : public plat::Speaker {
public:
    void toneOn(uint16_t) override;
    void toneOff() override {}
};

struct Session {
    bool active = false;
    bool suspended = false;
    pid_t owner = 0;
    EmulatedVideo* video = nullptr;
    TermControls controls;
    ScreenRenderer renderer{controls.screen};
    TerminalKeyboard keyboard;
    TerminalMultitasker multitasker{keyboard};
    TerminalSpeaker speaker;
    std::optional<TeletypeStream> stream;
    // While the terminal is smaller than the screen, the stream's text is shown line by line.
    LineView lines;
    bool lineMode = false;
    termios original{};
    termios raw{};
    int columns = kDefaultColumns;
    int rows = kDefaultRows;
    int64_t lastPresentMs = -kPresentIntervalMs;
    bool exitHandlerRegistered = false;
    std::string out;
    bool bellPending = false;
};

Session state;

// For the signals that end the program: what puts the terminal back, built ahead of time in one of two
// buffers; the handler reads the one that was complete when the signal came.
char restoreText[2][kRestoreCapacity];
volatile sig_atomic_t restoreLength[2] = {0, 0};
volatile sig_atomic_t restoreIndex = 0;
volatile sig_atomic_t restoreModes = 0;
volatile sig_atomic_t lentToChild = 0;  // the export tool has the terminal, in whatever modes it set

void setRestoreText(const std::string& text, bool modes) {
    const int next = 1 - restoreIndex;
    const size_t length = text.size() < kRestoreCapacity ? text.size() : kRestoreCapacity;
    memcpy(restoreText[next], text.data(), length);
    restoreLength[next] = static_cast<sig_atomic_t>(length);
    restoreIndex = next;
    restoreModes = modes ? 1 : 0;
}

// Leaves the picture as it stands with the terminal's own look: attributes off, cursor shown.
std::string releaseSequence() {
    std::string text = state.controls.screen.sgr0;
    text += state.controls.screen.cursorReset;
    text += state.controls.screen.cnorm;
    return text;
}

void updateRestoreText() {
    if (state.lineMode)
        setRestoreText(releaseSequence() + (state.lines.lineOpen() ? "\r\n" : "") + state.controls.keypadOff, true);
    else
        setRestoreText(state.renderer.finishSequence(state.rows) + state.controls.keypadOff, true);
}

// The terminal's clean-up step for an ending signal or a crash (async-signal-safe).
void restoreForSignal(SignalReport&) {
    const int index = restoreIndex;
    if (restoreModes) {
        writeAll(kOutputFd, restoreText[index], static_cast<size_t>(restoreLength[index]));
        tcsetattr(kInputFd, TCSANOW, &state.original);
    } else if (lentToChild) {
        tcsetattr(kInputFd, TCSANOW, &state.original);
    }
}

void querySize() {
    winsize ws{};
    int cols = 0, rows = 0;
    if (ioctl(kOutputFd, TIOCGWINSZ, &ws) == 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
    if (cols <= 0) cols = state.controls.descColumns > 0 ? state.controls.descColumns : kDefaultColumns;
    if (rows <= 0) rows = state.controls.descLines > 0 ? state.controls.descLines : kDefaultRows;
    state.columns = cols;
    state.rows = rows;
}

// LC_ALL, else LC_CTYPE, else LANG names the character set. Today's terminals are UTF-8, also
// where the locale is unset or plain C (scripts set LC_ALL=C for other reasons); only a locale
// that names another character set (ISO-8859-1 and the like) gets the ASCII line characters.
bool utf8Locale() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* name : names) {
        const char* value = getenv(name);
        if (value == nullptr || *value == '\0') continue;
        if (strcmp(value, "C") == 0 || strcmp(value, "POSIX") == 0) return true;
        return strcasestr(value, "UTF-8") != nullptr || strcasestr(value, "UTF8") != nullptr;
    }
    return true;
}

void enterRawMode() {
    tcsetattr(kInputFd, TCSADRAIN, &state.raw);
    show(state.controls.keypadOn);
}

// One row of the screen as host text, without its trailing blanks.
std::string rowText(int row) {
    const uint8_t* cells = state.video->cells() + 2 * row * plat::kScreenColumns;
    int end = plat::kScreenColumns;
    while (end > 0 && (cells[2 * (end - 1)] == ' ' || cells[2 * (end - 1)] == 0)) --end;
    std::string text;
    for (int c = 0; c < end; ++c) appendUtf8(text, kCp437Unicode[cells[2 * c]]);
    return text;
}

bool tooSmall() { return state.columns < plat::kScreenColumns || state.rows < plat::kScreenRows; }

// From the picture to lines: the screen's text so far is shown as lines, then the line under
// the cursor goes on as the current line.
void enterLineMode(std::string& out) {
    state.lineMode = true;
    out += releaseSequence();
    out += state.controls.screen.clear;
    const int cursorRow = state.video->cursorRow();
    int last = plat::kScreenRows - 1;
    while (last > cursorRow && rowText(last).empty()) --last;
    for (int r = 0; r <= last; ++r) {
        if (r == cursorRow && last == cursorRow) break;
        out += rowText(r);
        out += "\r\n";
    }
    state.lines.setShowing(true, state.controls.screen.clearToEol);
    state.lines.startLine(rowText(cursorRow), state.video->cursorCol());
    state.renderer.invalidate();
}

void leaveLineMode() {
    state.lineMode = false;
    state.lines.setShowing(false);
    state.renderer.invalidate();
}

void runStop() { terminalStop(); }

}  // namespace

// The window that the beep belongs to is drawn around it: the bell goes out with the next
// picture, behind it, so it never sounds before the window shows.
void TerminalSpeaker::toneOn(uint16_t) {
    if (state.active && !state.suspended) state.bellPending = true;
}

namespace session {

int64_t nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void present() {
    if (!state.active || state.suspended) return;
    state.out.clear();
    if (takeResize()) {
        querySize();
        if (tooSmall() && !state.lineMode)
            enterLineMode(state.out);
        else if (!tooSmall() && state.lineMode)
            leaveLineMode();
        state.renderer.invalidate();
    }
    EmulatedVideo& video = *state.video;
    if (state.lineMode)
        state.lines.take(state.out);
    else
        state.renderer.render(video.cells(), video.cursorCol(), video.cursorRow(), video.cursorShape(), state.columns,
                              state.rows, state.out);
    state.lastPresentMs = nowMs();
    if (state.bellPending) {
        state.bellPending = false;
        state.out += state.controls.bellString;
    }
    if (state.out.empty()) return;
    show(state.out);
    updateRestoreText();
}

void presentIfDue() {
    if (state.active && !state.suspended && (resizePending() || nowMs() - state.lastPresentMs >= kPresentIntervalMs))
        present();
}

}  // namespace session

bool terminalStart(EmulatedVideo& video, plat::Services& services) {
    if (state.active) return true;
    if (!isatty(kInputFd) || !isatty(kOutputFd)) return false;
    const char* term = getenv("TERM");
    if (term == nullptr || *term == '\0' || strcmp(term, "dumb") == 0) return false;
    if (tcgetattr(kInputFd, &state.original) != 0) return false;
    if (!terminfoLoad(kOutputFd, state.controls)) return false;
    state.controls.screen.utf8 = utf8Locale();
    terminfoAddKeys(state.keyboard.decoder());

    // Raw keys: no echo, no line editing, and the interrupt and flow-control characters come
    // in as ordinary keys (Ctrl-C is a key). Output processing stays as it was.
    state.raw = state.original;
    state.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    state.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    state.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    state.raw.c_cflag |= CS8;
    state.raw.c_cc[VMIN] = 1;
    state.raw.c_cc[VTIME] = 0;

    state.owner = getpid();
    state.video = &video;
    querySize();
    state.renderer.invalidate();
    setRestoreText(releaseSequence() + state.controls.keypadOff, true);
    setCleanUp(CleanUpStep::RestoreTerminal, restoreForSignal);
    watchResize();
    enterRawMode();
    state.keyboard.start(kInputFd);
    // Output is shown at most about 30 times a second, flush included: a count redrawn for every
    // record must not cost a terminal update each; every wait and the end show it at once.
    state.stream.emplace(video, session::presentIfDue, session::presentIfDue);
    state.stream->setLineView(&state.lines);
    if (tooSmall()) {
        state.lineMode = true;
        state.lines.setShowing(true, state.controls.screen.clearToEol);
    }
    state.active = true;
    state.suspended = false;
    if (!state.exitHandlerRegistered) state.exitHandlerRegistered = atexit(runStop) == 0;

    services.video = &video;
    services.keyboard = &state.keyboard;
    services.stream = &*state.stream;
    services.speaker = &state.speaker;
    services.multitasker = &state.multitasker;
    return true;
}

void terminalStop() {
    if (!state.active || getpid() != state.owner) return;  // a forked child leaves the terminal alone
    if (!state.suspended) {
        session::present();
        std::string text;
        if (state.lineMode) {
            text = releaseSequence();
            if (state.lines.lineOpen()) text += "\r\n";
        } else {
            state.renderer.finish(state.rows, text);
        }
        text += state.controls.keypadOff;
        show(text);
        tcsetattr(kInputFd, TCSADRAIN, &state.original);
    }
    restoreModes = 0;
    lentToChild = 0;
    setCleanUp(CleanUpStep::RestoreTerminal, nullptr);
    unwatchResize();
    state.active = false;
    state.suspended = false;
}

void terminalSuspend() {
    if (!state.active || state.suspended) return;
    session::present();
    // The child's output starts at the screen's cursor, as it would on the PC.
    EmulatedVideo& video = *state.video;
    std::string text = releaseSequence();
    if (!state.lineMode) {
        const int row = video.cursorRow() < state.rows ? video.cursorRow() : state.rows - 1;
        const int col = video.cursorCol() < state.columns ? video.cursorCol() : state.columns - 1;
        text += state.controls.screen.cursorAddress(row, col);
    }
    text += state.controls.keypadOff;
    show(text);
    tcsetattr(kInputFd, TCSADRAIN, &state.original);
    restoreModes = 0;
    lentToChild = 1;
    state.suspended = true;
}

void terminalResume() {
    if (!state.active || !state.suspended) return;
    state.suspended = false;
    lentToChild = 0;
    enterRawMode();
    // What the child wrote is not in the emulated screen: everything is drawn anew (in lines:
    // the current line, behind the child's output).
    state.renderer.invalidate();
    state.lines.lineLost();
    setRestoreText(releaseSequence() + state.controls.keypadOff, true);
}

bool terminalActive() { return state.active; }

}  // namespace host
