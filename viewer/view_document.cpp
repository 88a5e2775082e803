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

// The codes below kActionRedrawFrame open the document; those up to it draw the frame.
bool OpensDocument(std::int16_t action) { return action < kActionRedrawFrame; }
bool DrawsFrame(std::int16_t action) { return action <= kActionRedrawFrame; }

}  // namespace

void ViewDocument(console::String& FileName, std::int16_t& Width, std::int16_t& Height,
                  std::int16_t& Color, std::int16_t& Filter, std::int16_t& Action) {
    ViewArguments arguments(FileName, Width, Height, Color, Filter, Action);
    ViewerState& s = State();
    KeepGeometryOnScreen(s);
    try {
        for (;;) {
            ShowKeyHelpLine();
            if (OpensDocument(s.Action)) {
                InitialiseWindow();
            } else if (!WindowHeld(s)) {
                return;  // nothing was opened to resume or to close
            }
            if (s.Action == kActionClose) {
                CloseWindow();
                return;
            }
            if (DrawsFrame(s.Action)) DrawFrame();
            if (OpensDocument(s.Action) && !OpenDocument()) return;
            if (s.Action != kActionOneShot) s.Action = kActionResume;
            if (RunKeyLoop() == LoopEnd::Restart) {
                // After printing the viewer starts over, one-shot, from line 1.
                s.Action = kActionOneShot;
                continue;
            }
            if (s.Action == kActionOneShot) CloseWindow();
            return;
        }
    } catch (const MemoryGuardExit&) {
        // File error kOutOfStringSpace is set; the screen and the document stay as they are.
    }
}

}  // namespace viewer
