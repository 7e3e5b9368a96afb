// The program's own texts as the host tests expect them in its output, its report and its
// export file, written once for every test that looks for them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace testhost {

inline const std::string kBannerFirstLine = "ZANTEX 1.02 -> Wildcat! 3.5 to Corvane 14.5a conversion\n";
inline const std::string kBanner = kBannerFirstLine + "               utility for user files and message bases\n\n";
inline const std::string kReportPrompt =
    "Ready to write security profile -> security level report.\n"
    "File or device to write report to:  ";
inline const std::string kReportTitle =
    "                ZANTEX Security Profile -> Security Level Report\r\n"
    "                ================================================\r\n\r\n"
    "                              Name        -  Level\r\n"
    "                              --------------------\r\n";

// One line of the security level report.
inline std::string reportLine(const std::string& name, int level) {
    char line[96];
    std::snprintf(line, sizeof line, "                              %-10.10s  -    %3d\r\n", name.c_str(), level);
    return line;
}

// One export record: ten header lines, the text marker, one text line, the end mark.
inline const std::string kExportRecord =
    "alice\r\nBob\r\nhello\r\n7\r\n0\r\n01/02/93\r\n10:20:30\r\nPUBLIC\r\nY\r\nN\r\nTEXT:\r\nLine one\r\n\xFF\r\n";

// Standard error's line for every user file whose sysop record gets the built-in password.
inline const std::string kDefaultPasswordWarning =
    "zantex: the sysop record has the default password; set ZANTEX_SYSOP_PASSWORD, or change it in Corvane\n";

// Standard error's line for an argument that looks like a switch but is none.
inline std::string unknownSwitchWarning(const std::string& argument) {
    return "zantex: unknown switch " + argument + ": passed over (the switches are /USERS and /MSGS)\n";
}

}  // namespace testhost
