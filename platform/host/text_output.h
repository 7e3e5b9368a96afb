// The report's destination: a text file, or a DOS device name mapped to its host counterpart.
#pragma once
#include "platform/stream.h"

namespace host {

// NUL: discarded; CON: the console's ordinary stream; PRN, LPT1-LPT3: the print spooler (lpr)
// when the host has one; AUX, COM1-COM4: no serial device here, so they cannot be opened.
// Any other name is a file, created or emptied. Device names match without regard to case,
// with or without a trailing colon.
class HostTextOutput : public plat::TextOutputServices {
public:
    plat::TextOutput* open(const char* name, plat::OutputTrouble& trouble) override;
    bool close(plat::TextOutput* output, plat::OutputTrouble& trouble) override;
};

enum class ReportDevice { File, Null, Console, Printer, Unavailable };
ReportDevice reportDeviceFor(const char* name);

}  // namespace host
