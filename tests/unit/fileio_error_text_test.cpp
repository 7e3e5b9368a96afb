#include <gtest/gtest.h>

#include "fileio/file.h"

namespace {

TEST(FileErrorText, TableByCode) {
    struct Case {
        uint16_t code;
        const char* text;
    } cases[] = {
        {0, "Error 0"},          {2, "File not found"},       {14, ""},
        {19, "Write protect fault"}, {21, "Drive not ready"}, {32, "Sharing violation"},
        {36, "Sharing buffer overflow"}, {37, "unknown error"}, {39, "Possible disk full condition"},
        {40, "Possible read past eof"}, {41, "Insufficient memory for file operation"},
        {42, ""},                {49, ""},                    {50, "Network Error"},
        {72, "Network Error"},   {73, ""},                    {79, ""},
        {80, "File Exists"},     {81, ""},                    {82, "Cannot make directory entry"},
        {83, "Fail on INT 24h"}, {84, "Network Error"},       {88, "Network Error"},
        {89, "unknown error"},   {65535, "unknown error"},
    };
    for (const auto& c : cases) EXPECT_STREQ(fileErrorTextFor(c.code), c.text) << c.code;
    fileErrorState().code = 5;
    EXPECT_STREQ(fileErrorText(), "Access denied");
}

TEST(HandleNameTable, KeepsLongPathsAndLargeHandles) {
    HandleNameTable table;
    const std::string longPath(300, 'p');
    table.set(1000, longPath.c_str());
    EXPECT_TRUE(table.holds(1000));
    EXPECT_EQ(table.name(1000), longPath);
    EXPECT_FALSE(table.holds(999));
    EXPECT_FALSE(table.holds(-1));
    EXPECT_STREQ(table.name(5000), "");
    EXPECT_EQ(table.openCount(), 1);
    table.clear(1000);
    EXPECT_EQ(table.openCount(), 0);
}

}  // namespace
