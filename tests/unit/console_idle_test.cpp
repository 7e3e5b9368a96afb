/*
 * Checks how the multitasker is detected, what detection does to the screen, and that idling
 * yields the processor. sysDetectMultitaskerWith() takes the function that answers its probes;
 * scripted() stands in there, answering from one global and logging to another. Both globals
 * outlive a test, so they must be cleared before each use. The outcome is read from multitasker,
 * idleEntry, screenBase and snowCheck in consoleState().
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "console/config.h"
#include "console/idle.h"
#include "console/screen.h"
#include "tests/support/fake_console.h"

namespace {

// Answers of a pretend machine; calls not listed get the host's no-one-here answer.
std::map<MtCall, uint32_t> answers;
std::vector<MtCall> calls;

// Logs the call before looking it up, so probes that get no scripted answer still show in the
// order.
uint32_t scripted(MtCall call, uint32_t arg) {
    calls.push_back(call);
    auto it = answers.find(call);
    return it != answers.end() ? it->second : hostMultitaskerCall(call, arg);
}

class IdleTest : public testing::Test {
protected:
    void SetUp() override {
        answers.clear();
        calls.clear();
        scrInit();
    }
    // Built before SetUp() runs, so scrInit() already works on the fakes.
    fake::FakeConsole fc;
};

TEST_F(IdleTest, ThisHostAnswersNoProbe) {
    // Set by hand to show that a detection that finds nothing leaves the screen settings alone.
    consoleState().snowCheck = 1;
    sysDetectMultitasker();
    EXPECT_EQ(consoleState().multitasker, MtNone);
    EXPECT_EQ(consoleState().idleEntry, 0u);
    EXPECT_EQ(consoleState().screenBase, plat::kColorTextSegment);
    EXPECT_EQ(consoleState().snowCheck, 1);
}

TEST_F(IdleTest, ProbesRunInOrderAndTheDoubleDosProbeCanBeSkipped) {
    sysDetectMultitaskerWith(scripted);
    const std::vector<MtCall> all = {MtCall::DoubleDosCheck, MtCall::DesqviewDate, MtCall::TopViewVersion,
                                     MtCall::PcMosVersions, MtCall::WindowsEnhanced};
    EXPECT_EQ(calls, all);
    EXPECT_EQ(consoleState().multitasker, MtNone);

    calls.clear();
    consoleState().skipDoubleDosProbe = 1;
    answers[MtCall::DoubleDosCheck] = 1;  // would answer, but is not asked
    sysDetectMultitaskerWith(scripted);
    // The full list without its first entry: the skip drops one probe and keeps the order of the
    // rest.
    EXPECT_EQ(calls, std::vector<MtCall>(all.begin() + 1, all.end()));
    EXPECT_EQ(consoleState().multitasker, MtNone);
}

TEST_F(IdleTest, TheFirstProbeThatAnswersDecides) {
    struct Case {
        std::map<MtCall, uint32_t> answers;
        MultitaskerKind kind;
        uint32_t idleEntry;
    };
    // DoubleDOS wins over Windows in the first row because it is asked first. A DESQview answer of
    // 0 still counts as an answer. The idle entry comes from a second call: the Int 15h vector for
    // DESQview and TopView, the Int 2Fh vector for Windows, a call of its own for PC-MOS.
    const Case cases[] = {
        {{{MtCall::DoubleDosCheck, 0x01}, {MtCall::WindowsEnhanced, 0x03}}, MtDoubleDos, 0},
        {{{MtCall::DoubleDosCheck, 0x100}}, MtNone, 0},  // only AL counts
        {{{MtCall::DesqviewDate, 0x00}, {MtCall::Int15Vector, 0xF000F859}}, MtDesqview, 0xF000F859},
        {{{MtCall::TopViewVersion, 0x0002}, {MtCall::Int15Vector, 0x12345678}}, MtDesqview, 0x12345678},
        {{{MtCall::PcMosVersions, 1}, {MtCall::PcMosIdleEntry, 0x0070ABCD}}, MtPcMos, 0x0070ABCD},
        {{{MtCall::WindowsEnhanced, 0x03}, {MtCall::Int2FVector, 0x0BAD0F00}}, MtWindows, 0x0BAD0F00},
        {{{MtCall::WindowsEnhanced, 0x04}}, MtWindows, 0},
        {{{MtCall::WindowsEnhanced, 0x00}}, MtNone, 0},
        {{{MtCall::WindowsEnhanced, 0x80}}, MtNone, 0},
        {{{MtCall::WindowsEnhanced, 0x01}}, MtNone, 0},
        {{{MtCall::WindowsEnhanced, 0xFF}}, MtNone, 0},
    };
    for (const Case& c : cases) {
        // The fixture's console lives through the whole loop, so the last row's result is wiped by
        // hand.
        consoleState().multitasker = MtNone;
        consoleState().idleEntry = 0;
        answers = c.answers;
        sysDetectMultitaskerWith(scripted);
        // Names the failing row by its first scripted call; each row must therefore have at least
        // one answer.
        EXPECT_EQ(consoleState().multitasker, c.kind) << static_cast<int>(c.answers.begin()->first);
        EXPECT_EQ(consoleState().idleEntry, c.idleEntry);
    }
}

// Not an IdleTest, because dccCode must be set before scrInit() and the fixture's SetUp() would
// have run that already.
TEST(IdleShadow, DesqviewMovesTheScreenToItsShadowBufferWithoutRetraceWaits) {
    fake::FakeConsole fc;
    answers.clear();
    calls.clear();
    fc.video.dccCode = 0x02;  // a CGA, which would wait for retrace
    fc.video.shadowAddress = 0x1F000000;
    scrInit();
    ASSERT_EQ(consoleState().snowCheck, 1);
    answers[MtCall::DesqviewDate] = 0x01;
    // Must equal the fake's shadowAddress, so that writes to the new screenBase land in
    // shadowCells().
    answers[MtCall::ShadowBuffer] = 0x1F000000;
    sysDetectMultitaskerWith(scripted);
    EXPECT_EQ(consoleState().multitasker, MtDesqview);
    EXPECT_EQ(consoleState().screenBase, 0x1F000000u);
    EXPECT_EQ(consoleState().snowCheck, 0);
    // Counts from here, so only the waits of scrPutText() matter.
    fc.video.retraceQueries = 0;
    scrPutText(0, 0, "shadow", 0x07);
    EXPECT_EQ(fc.video.retraceQueries, 0u);
    EXPECT_EQ(fc.video.shadowCells()[0], 's');
    EXPECT_EQ(fc.video.charAt(0, 0), ' ');
}

TEST_F(IdleTest, IdleGivesUpTheProcessorOnceAndReturns) {
    sysDetectMultitasker();
    uint64_t passes = fc.clock.delayPasses;
    sysIdle();
    EXPECT_EQ(fc.multitasker.yields, 1u);
    sysIdle();
    EXPECT_EQ(fc.multitasker.yields, 2u);
    EXPECT_EQ(fc.clock.delayPasses, passes);  // idling is no busy wait
}

}  // namespace
