// What must hold of the viewer's file window between any two of its operations, checked against
// the reference reading of the same document: every window row holds the prepared text of the
// line it stands for, every recorded line start is that line's true start, and the position
// fields stay within their bounds.
#pragma once

#include <string>
#include <vector>

#include "console/headless/headless_console.h"
#include "fuzz/reference_reader.h"

namespace fuzz {

// The lines the reference must know for these checks: the table's 700 and two past it.
constexpr int kReferenceLines = 702;

// The reference document with every line prepared once, with or without the filter.
class WindowOracle {
 public:
    WindowOracle(const ReferenceDocument& document, bool filter);
    const ReferenceDocument& Document() const { return document_; }
    const std::string& Prepared(int line) const;  // line 1 to kReferenceLines
    // The longest prepared line among those the window can show (1 to 699).
    std::size_t LongestShownLine() const { return longest_; }

 private:
    const ReferenceDocument& document_;
    std::vector<std::string> prepared_;  // element 0 is line 1
    std::size_t longest_ = 0;
};

// The viewer state (viewer::State()) with a document open and its window filled.
void CheckWindowState(const WindowOracle& oracle);

// The screen after the key loop's repaint (cursor to the window's first cell, then the
// window's rows from LeftColumn in colour `color`): the window's cells and both scroll bars,
// each of which holds exactly one diamond.
void CheckWindowOnScreen(const WindowOracle& oracle, const console::HeadlessConsole& con,
                         int color);

}  // namespace fuzz
