// The search's two boxes, always at the same place of the screen whatever the window's
// geometry: the prompt over rows 4 to 9 and the "Match not found!" message over rows 4 to 7.
// Each saves the rows it covers, across the full width, into SearchSave and restores them.
#pragma once

namespace viewer {

// Shows the prompt with the last search text in its field and lets the user edit it until
// Enter or Escape; then removes the prompt. True when the search is to run: Enter on a field
// that holds more than blanks. SearchField, SearchLength and SearchExitKey hold the outcome.
bool PromptForSearchText();

// Shows "Match not found!" until a key is pressed; the key is consumed and does nothing else.
void ShowMatchNotFound();

}  // namespace viewer
