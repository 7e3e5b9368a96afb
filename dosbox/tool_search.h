// Which DOS program the bridge runs.
#pragma once
#include <string>

#include "dosbox/exit_codes.h"

namespace bridge {

// The host path of the DOS program: toolSetting (ZANTEX_DOS_TOOL) when not empty, else
// UTIEXPRT.EXE, then UTIEXPRT.COM, in homeFolder, found without regard to case.
bool findDosProgram(const std::string& toolSetting, const std::string& homeFolder, std::string* program,
                    Failure* failure);

}  // namespace bridge
