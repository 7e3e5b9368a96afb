/*
 * Answers process calls from data the test has set and records each command line and assignment,
 * and also holds the multitasker's yield.
 */
#include "platform/fake/fake_process.h"

#include "platform/fake/fake_multitasker.h"

namespace fake {

int FakeProcess::run(const char* commandLine) {
    commands.emplace_back(commandLine);
    // The hook runs before the answer is taken, so it can still queue the result of this call.
    if (onRun != nullptr) onRun(commandLine);
    if (runResults.empty()) return 0;
    int result = runResults.front();
    runResults.pop_front();
    return result;
}

int FakeProcess::setEnvironment(const char* assignment) {
    assignments.emplace_back(assignment);
    // A forced result is returned with the assignment recorded but env unchanged.
    if (setEnvironmentResult != 0) return setEnvironmentResult;
    std::string text(assignment);
    size_t eq = text.find('=');
    if (eq == std::string::npos) return -1;
    // The first '=' splits, so "A=b=c" sets A to "b=c".
    env[text.substr(0, eq)] = text.substr(eq + 1);
    return 0;
}

const char* FakeProcess::environment(const char* name) {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
}

void FakeMultitasker::yield() {
    ++yields;
    // The clock moves first, so the hook sees the new time.
    if (clock != nullptr) clock->advance(advancePerYield);
    if (onYield != nullptr) onYield();
}

}  // namespace fake
