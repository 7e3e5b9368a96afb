// The program's own texts as the host tests expect them in its output, its report and its
// export file, written once for every test that looks for them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace testhost {

inline const std::string kBannerFirstLine = "ZANTEX 1.02 -> Wildcat! 3.5 to Corvane 14.5a conversion\n";
inline const std::string kBanner = kBannerFirstLine + "               utility for user files and message bases\n\n";
// What a run without arguments prints behind the banner, and --help alone.
inline const std::string kUsage =
    "Usage:  ZANTEX /PARAMETER[;SUBPARAMETER[...]]\n\n"
    "Valid parameters:\n\n"
    "   /USERS;WCUSERS;CVNUSERS\n"
    "   /MSGS;WCPATH;WCCONFNUM;CVNMSGS\n\n"
    "NOTES:  WCUSERS & CVNUSERS are the complete pathnames (ie, C:\\CVN\\MAIN\\USERS)\n"
    "             of the user files for Wildcat! and Corvane, respectively.\n"
    "        WCPATH is the home directory of Wildcat! (ie, C:\\WC30).\n"
    "        WCCONFNUM is the Wildcat! conference number to export messages from.\n"
    "        CVNMSGS is the complete pathname of the message file for Corvane\n"
    "             where the messages should be imported into.\n";
inline const std::string kReportQuestion = "File or device to write report to:  ";
inline const std::string kReportPrompt =
    "Ready to write security profile -> security level report.\n" + kReportQuestion;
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

// A text as a terminal's capture shows it: the blanks at its end are not captured.
inline std::string shown(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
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
