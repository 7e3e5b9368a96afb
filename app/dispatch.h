// Program entry: start-up, banner, usage text and the walk over the switches.
#pragma once

// What the command line asks for: a lone --help or -h, a lone --version, or conversions.
enum class ZantexRequest { Conversion, Help, Version };
ZantexRequest zantexRequest(int argc, char** argv);

// Returns the exit code: 1 after the usage text (no arguments), 0 after --help and --version,
// else 0; with ZANTEX_STRICT_EXIT=1, 2 when any switch was refused or reported a failure.
int zantexMain(int argc, char** argv);
