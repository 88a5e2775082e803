// The print job's error trap: what each error that reaches it does to the job.
#pragma once

#include "printing/print_job.h"

namespace printing {

enum class TrapOutcome { Restart, EndJob };

// Entered with the error number of the failure. Printer faults (kDeviceFault, kOutOfPaper)
// show their message and tones and, after a key, restart the job (Escape ends it instead); a
// missing file (kBadFileNameOrNumber, kFileNotFound) is reported by name; any other error ends
// the job without a message.
TrapOutcome PrintErrorTrap(int errorNumber, PrintJob& job);

}  // namespace printing
