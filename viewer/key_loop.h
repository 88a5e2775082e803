// The viewer's key loop: repaint the window, wait for a key while the background indexer reads
// one more line per poll, carry out the key, move the position diamonds.
#pragma once

namespace viewer {

enum class LoopEnd { Escape, Restart };

// Runs until Escape (LoopEnd::Escape) or until the print menu has been used
// (LoopEnd::Restart: the viewer starts over from its opening).
LoopEnd RunKeyLoop();

// Carries out the key of the given code (a scan code, or 27 for Escape).
void CarryOutKey(int keyCode);

// Moves the diamonds on the two scroll bars to the window's position.
void UpdateIndicators();

}  // namespace viewer
