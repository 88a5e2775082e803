// The viewer's one state record and the binding of ViewDocument's arguments to it.
#include "viewer/viewer_state.h"

#include <utility>

namespace viewer {
namespace {

ViewerState state;

}  // namespace

ViewerState& State() { return state; }

void ResetViewerState() { state = ViewerState(); }

ViewArguments::ViewArguments(console::String& FileName, std::int16_t& Width, std::int16_t& Height,
                             std::int16_t& Color, std::int16_t& Filter, std::int16_t& Action)
    : fileName_(FileName), color_(Color), action_(Action) {
    // The name is exchanged, not copied, so that giving it back cannot fail.
    state.FileName.swap(FileName);
    state.Width = Width;
    state.Height = Height;
    state.Color = Color;
    state.Filter = Filter;
    state.Action = Action;
}

ViewArguments::~ViewArguments() {
    fileName_.swap(state.FileName);
    state.FileName.clear();
    color_ = state.Color;
    action_ = state.Action;
}

}  // namespace viewer
