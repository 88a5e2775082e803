// The printer-make-and-model of the destination lp would use (LPDEST, else PRINTER, else the
// user's or the scheduler's default), read with the library lp itself uses. The library pulls
// in some twenty others (TLS, DNS-SD, Kerberos), so the program does not link it: a child
// process loads it when a print starts and hands back the one text, which also keeps a
// scheduler that does not answer from holding the program.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace console {

// Nothing when the library cannot be loaded, no scheduler answers, there is no such
// destination or it has no description, or the answer takes longer than `limit`. `waitHook`
// runs at least every `slice` meanwhile; when it throws, the child is killed and reaped first.
std::optional<std::string> ReadDestinationModel(const std::function<void()>& waitHook,
                                                std::chrono::milliseconds limit,
                                                std::chrono::milliseconds slice);

}  // namespace console
