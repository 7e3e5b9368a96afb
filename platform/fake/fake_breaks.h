// Break services fake: records whether the break keys are being ignored.
#pragma once
#include "platform/process.h"

namespace fake {

class FakeBreaks : public plat::BreakServices {
public:
    void ignoreBreaks() override {
        ++ignoreCalls;
        ignoring = true;
    }
    void restoreBreaks() override {
        ++restoreCalls;
        ignoring = false;
    }
    bool ignoring = false;
    int ignoreCalls = 0;
    int restoreCalls = 0;
};

}  // namespace fake
