// One /USERS switch: a Wildcat! user file converted into a new Corvane user file.
#pragma once

// parameters: "SOURCE;TARGET". Prints every refusal or failure; never ends the program.
void convertUsers(const char* parameters);
