// One /USERS switch: a Wildcat! user file converted into a new Corvane user file.
#pragma once

// The switch's keyword, matched on the command line and named in its messages.
inline constexpr char kUsersSwitch[] = "USERS";

// parameters: "SOURCE;TARGET". Prints every refusal or failure; never ends the program.
void convertUsers(const char* parameters);
