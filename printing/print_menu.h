// The print menu: takes over the whole screen, offers the complete manual or the order form,
// or the way back, and runs the chosen print job. It restores nothing of the viewer's screen;
// the viewer starts over when it returns.
#pragma once

namespace printing {

void PrintMenu();

}  // namespace printing
