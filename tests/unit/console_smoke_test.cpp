/*
 * Fills the screen and checks that conInit() blanks a sample cell.
 */
#include <gtest/gtest.h>

#include "console/config.h"
#include "platform/fake/fake_console.h"

TEST(ConsoleInit, ClearsTheScreen) {
    fake::FakeConsole fc;
    fc.video.fill('x', 0x1F);
    conInit();
    EXPECT_EQ(fc.video.charAt(5, 5), ' ');
}
