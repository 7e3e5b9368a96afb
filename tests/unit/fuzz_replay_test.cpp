// Replays the fuzz corpus and every past finding through the same property checks the fuzz
// targets run, so the ordinary suite keeps them mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/checks/checks.h"

namespace {

namespace fs = std::filesystem;

// Gathers the regular files kept for one target from both folders, corpus first; a folder that
// does not exist adds nothing, so a target without past findings still gets its corpus.
std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> found;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(ZANTEX_SOURCE_DIR) / "fuzz" / folder / target;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) found.push_back(entry.path());
    }
    // A directory is walked in no particular order; sorting the paths makes failures come out in
    // the same order on each run.
    std::sort(found.begin(), found.end());
    return found;
}

// The names of the fuzz targets, as the build found their files.
std::vector<std::string> fuzzTargets() {
    std::vector<std::string> names;
    std::string rest = ZANTEX_FUZZ_TARGETS;
    // Each pass takes the text before the first comma and erases it with the comma: "a,b" gives
    // "a" and leaves "b", which is added after the loop.
    for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
        names.push_back(rest.substr(0, comma));
    if (!rest.empty()) names.push_back(rest);
    return names;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, EveryKeptInputHoldsItsProperties) {
    const fuzzcheck::Check check = fuzzcheck::checkNamed(GetParam());
    ASSERT_NE(check, nullptr) << "no check for the fuzz target " << GetParam();
    const std::vector<fs::path> inputs = inputsOf(GetParam());
    // Without this, a target with no inputs would pass with nothing checked.
    ASSERT_FALSE(inputs.empty()) << "no corpus for " << GetParam();
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(check(bytes.data(), bytes.size()), "") << input.string();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzzTargets()),
                         [](const ::testing::TestParamInfo<std::string>& target) { return target.param; });

}  // namespace
