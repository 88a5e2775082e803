// The bytes that give the terminal a cell's look: its attributes (bold, blink, reverse video)
// and its colours, from the terminal's own description (sgr0, bold, blink, rev, setaf, setab,
// op). A change of look is made from the look the terminal has; where that is unknown, or an
// attribute is to go off, everything is reset first. Neighbouring SGR sequences are sent as one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/terminal/output/attributes.h"

namespace console {

class LookWriter {
 public:
    // Reads the loaded terminal description.
    explicit LookWriter(ColorMode colors);

    // Appends what takes the terminal from `from` (nothing: not known) to `to`. True when the
    // change reset everything first, which on many terminals also leaves the line-drawing set.
    bool Change(std::string& out, const std::optional<CellLook>& from, const CellLook& to);

    // Every attribute off and the terminal's own colours.
    const std::string& Reset() const { return reset_; }

 private:
    struct Made {
        std::optional<CellLook> From;
        CellLook To;
        std::string Bytes;
        bool Resets;
    };
    bool Compose(std::string& out, const std::optional<CellLook>& from, const CellLook& to) const;
    void SetColors(std::string& out, const std::optional<CellLook>& from, const CellLook& to) const;
    std::string ColorBytes(const std::string& format, int color, int brightBase) const;

    ColorMode colors_;
    std::string reset_;          // sgr0, and op where sgr0 may leave the colours
    std::string attributesOff_;  // sgr0
    std::string bold_;
    std::string blink_;
    std::string reverse_;
    std::string defaultColors_;     // op
    std::string foregroundFormat_;  // setaf
    std::string backgroundFormat_;  // setab
    // setaf and setab take colours from 8 on as 24-bit RGB values (terminfo's RGB flag, or
    // colors#0x1000000): the bright ones are sent in the form 16-colour terminals take.
    bool directColor_ = false;
    std::vector<Made> made_;  // the changes a screen's few looks need, once made
};

// Appends an SGR sequence (ESC [ ... m) to `out`, joined to an SGR sequence that `out` ends
// with at or after `from`: two of them cost more than one with both parameter lists.
void AppendJoined(std::string& out, std::size_t from, const std::string& sequence);

}  // namespace console
