// The one list of the program's resets.
#include "tests/common/program_state.h"

#include "console/file_services.h"
#include "console/string_space.h"
#include "support/field_editor.h"
#include "support/file_handle.h"
#include "support/text_screen.h"
#include "viewer/search.h"
#include "viewer/viewer_state.h"

namespace testing_support {

void ResetProgramState() {
    viewer::ResetViewerState();
    viewer::ResetSearchMemory();
    // Zeroes the segment and adapter code, so the next cell access runs VideoInit again; otherwise
    // a test would keep the display detected under an earlier test's console.
    support::ResetVideoState();
    support::ResetFieldEditor();
    support::ResetFileRoutines();
    console::ResetHandleFiles();
    // A size set by one test would otherwise carry over into the next.
    console::StringSpace::SetSize(console::kDefaultStringSpace);
}

}  // namespace testing_support
