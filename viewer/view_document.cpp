#include "viewer/view_document.h"

#include <algorithm>

#include "viewer/file_window.h"
#include "viewer/key_loop.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace viewer {
namespace {

// The window must stay on the screen and off row 25; a caller's geometry outside that is
// brought inside it, so that no buffer is ever left.
void KeepGeometryOnScreen(ViewerState& s) {
    s.Width = std::clamp<std::int16_t>(s.Width, 3, 78);
    s.Height = std::clamp<std::int16_t>(s.Height, 1, 22);
}

// Whether an earlier opening left a window of this geometry to resume or close.
bool WindowHeld(const ViewerState& s) {
    return s.WindowLines.size() == static_cast<std::size_t>(s.Height) + 1 &&
           s.LineOffsetTable.size() == static_cast<std::size_t>(s.IndexCapacity) + 1 &&
           s.IndexCapacity > 0;
}

}  // namespace

void ViewDocument(console::String& FileName, std::int16_t& Width, std::int16_t& Height,
                  std::int16_t& Color, std::int16_t& Filter, std::int16_t& Action) {
    ViewArguments arguments(FileName, Width, Height, Color, Filter, Action);
    ViewerState& s = State();
    KeepGeometryOnScreen(s);
    try {
        for (;;) {
            ShowKeyHelpLine();
            if (s.Action < 2) {
                InitialiseWindow();
            } else if (!WindowHeld(s)) {
                return;  // nothing was opened to resume or to close
            }
            if (s.Action == 5) {
                CloseWindow();
                return;
            }
            if (s.Action < 3) DrawFrame();
            if (s.Action < 2 && !OpenDocument()) return;
            if (s.Action != 0) s.Action = 3;
            if (RunKeyLoop() == LoopEnd::Restart) {
                // After printing the viewer starts over, one-shot, from line 1.
                s.Action = 0;
                continue;
            }
            if (s.Action == 0) CloseWindow();
            return;
        }
    } catch (const MemoryGuardExit&) {
        // File error kOutOfStringSpace is set; the screen and the document stay as they are.
    }
}

}  // namespace viewer
