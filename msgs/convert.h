// The /MSGS switch: export one Wildcat! conference and write it into a new Corvane message base.
#pragma once

// parameters: "WCPATH;WCCONFNUM;CVNMSGS" as it follows the switch.
void convertMessages(const char* parameters);
