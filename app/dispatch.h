// Program entry: start-up, banner, usage text and the walk over the switches.
#pragma once

// Returns the exit code: 1 after the usage text, else 0.
int zantexMain(int argc, char** argv);
