// The line-by-line view of a terminal too small for the screen: what it sends for the stream's
// text, the count drawn in place, the prompt's editing and the window's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/line_view.h"

namespace {

const std::string kClear = "<el>";

struct Step {
    std::string written;  // "~" followed by a column: a cursor move in the line
    std::string shown;    // what take() sends afterwards
};

void apply(host::LineView& view, const std::string& written) {
    if (!written.empty() && written[0] == '~')
        view.moveCursor(static_cast<uint8_t>(std::stoi(written.substr(1))));
    else if (!written.empty() && written[0] == '!')
        view.windowText(written.data() + 1, written.size() - 1);
    else
        view.write(written.data(), written.size());
}

TEST(LineView, SendsLinesAndKeepsTheCurrentLineInPlace) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"whole lines, then a line being written", {{"Finished!\n\nReady", "Finished!\r\n\r\nReady"}, {" to", " to"}}},
        {"a count redrawn in place",
         {{"Processing . . . 9", "Processing . . . 9"},
          {"~17", "\b"},
          {"10", "\rProcessing . . . 10" + kClear},
          {"~17", "\b\b"},
          {"11\n", "\rProcessing . . . 11" + kClear + "\r\n"}}},
        {"nothing new: nothing sent", {{"abc", "abc"}, {"", ""}}},
        {"the prompt's Backspace on a UTF-8 character",
         {{"to:  r\xc3\xa9", "to:  r\xc3\xa9"}, {"\b \b", "\rto:  r " + kClear + "\b"}, {"s", "\rto:  rs" + kClear}}},
        {"window lines below the line, which is drawn again after them",
         {{"Processing . . . 1", "Processing . . . 1"},
          {"!(32:2) Error Opening File", "\r\n(32:2) Error Opening File\r\nProcessing . . . 1"},
          {"", ""}}},
    };
    for (const Case& c : cases) {
        host::LineView view;
        view.setShowing(true, kClear);
        for (const Step& step : c.steps) {
            apply(view, step.written);
            std::string out;
            view.take(out);
            EXPECT_EQ(out, step.shown) << c.name << ", after \"" << step.written << "\"";
        }
    }
}

TEST(LineView, KeepsNothingWhileThePictureIsShown) {
    host::LineView view;
    view.write("hidden\nline", 11);
    std::string out;
    view.take(out);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(view.lineOpen());
    // Switched on under a line the screen holds: that line is drawn first, then goes on.
    view.setShowing(true, kClear);
    view.startLine("File or device to write report to:", 36);
    view.write("X", 1);
    view.take(out);
    EXPECT_EQ(out, "File or device to write report to:  X");
}

}  // namespace
