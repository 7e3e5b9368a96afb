// The /MSGS switch: export one Wildcat! conference and write it into a new Corvane message base.
#pragma once

// The switch's keyword, matched on the command line and named in its messages.
inline constexpr char kMsgsSwitch[] = "MSGS";

// parameters: "WCPATH;WCCONFNUM;CVNMSGS" as it follows the switch.
void convertMessages(const char* parameters);
