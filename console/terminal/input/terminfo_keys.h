// The keys whose sequences the terminal's description (terminfo) names: they are matched before
// the decoder's own forms, so a terminal whose keys differ from the usual ones is still
// understood.
#pragma once

#include "console/terminal/input/key_decoder.h"

namespace console {

// Adds the sequence of every such key that the loaded description has.
void AddTerminfoKeys(KeyDecoder& decoder);

}  // namespace console
