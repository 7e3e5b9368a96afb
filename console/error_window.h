// The pop-up error window of a failed file operation: drawn over the screen below its middle,
// it waits for the operator (or counts down to an automatic retry) and then puts back the
// screen, the cursor and the cursor shape exactly as they were.
#pragma once
#include <cstdint>

// What the window shows. The texts come whole: the window shortens what would not fit on the
// screen, and gives them whole to the plain stream.
struct ErrorWindowContent {
    const char* line = "";   // the first line, naming the error
    const char* path = "";   // the file name line
    bool autoRetry = false;  // a ten-second countdown, else a beep and a wait for any key
};

// 0: the countdown ran out, or the key was pressed in the variant without countdown;
// -1: ESC during the countdown.
int16_t conErrorWindow(const ErrorWindowContent& content);
