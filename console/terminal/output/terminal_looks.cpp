// Looks: attribute and colour changes composed from terminfo's strings.
#include "console/terminal/output/terminal_looks.h"

#include <string_view>

#include "console/terminal/common/terminal_capabilities.h"

namespace console {
namespace {

// The changes between the looks of one screen, and a few more.
constexpr std::size_t kKeptChanges = 64;

// The colours of a direct-colour terminal: 2^24, one for each RGB value.
constexpr int kDirectColors = 0x1000000;

// SGR's bright foregrounds (90-97) and backgrounds (100-107), the 16-colour form.
constexpr int kBrightForeground = 90;
constexpr int kBrightBackground = 100;
constexpr int kFirstBright = 8;

// ESC [ parameters m, the parameters digits and semicolons only; the parameters, or nothing.
std::optional<std::string_view> SgrParameters(std::string_view sequence) {
    if (sequence.size() < 3 || !sequence.starts_with("\x1b[") || !sequence.ends_with('m')) {
        return std::nullopt;
    }
    std::string_view parameters = sequence.substr(2, sequence.size() - 3);
    if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return std::nullopt;
    return parameters;
}

bool HasColors(const CellLook& look) {
    return look.Foreground != kOwnColor || look.Background != kOwnColor;
}

}  // namespace

void AppendJoined(std::string& out, std::size_t from, const std::string& sequence) {
    auto added = SgrParameters(sequence);
    std::size_t start = out.rfind("\x1b[");
    if (added && start != std::string::npos && start >= from) {
        auto before = SgrParameters(std::string_view(out).substr(start));
        if (before) {
            // An empty list stands for 0, which must then be written out.
            std::string first(before->empty() ? "0" : *before);
            std::string second(added->empty() ? "0" : *added);
            out.resize(start);
            out += "\x1b[" + first + ";" + second + "m";
            return;
        }
    }
    out += sequence;
}

LookWriter::LookWriter(ColorMode colors) : colors_(colors) {
    attributesOff_ = CapabilityBytes("sgr0");
    bold_ = CapabilityBytes("bold");
    blink_ = CapabilityBytes("blink");
    reverse_ = CapabilityBytes("rev");
    if (colors_ != ColorMode::Monochrome) {
        defaultColors_ = CapabilityBytes("op");
        foregroundFormat_ = StringCapability("setaf").value_or("");
        backgroundFormat_ = StringCapability("setab").value_or("");
        directColor_ = FlagCapability("RGB") || NumberCapability("colors") >= kDirectColors;
    }
    reset_ = attributesOff_;
    AppendJoined(reset_, 0, defaultColors_);
}

bool LookWriter::Change(std::string& out, const std::optional<CellLook>& from, const CellLook& to) {
    for (const Made& made : made_) {
        if (made.From == from && made.To == to) {
            out += made.Bytes;
            return made.Resets;
        }
    }
    std::string bytes;
    bool resets = Compose(bytes, from, to);
    out += bytes;
    if (made_.size() < kKeptChanges) made_.push_back({from, to, std::move(bytes), resets});
    return resets;
}

bool LookWriter::Compose(std::string& out, const std::optional<CellLook>& from,
                         const CellLook& to) const {
    if (from == to) return false;
    bool attributeGoes = from && ((from->Bold && !to.Bold) || (from->Blink && !to.Blink) ||
                                  (from->Reverse && !to.Reverse));
    bool colorsGo = from && HasColors(*from) && !HasColors(to) && defaultColors_.empty();
    std::optional<CellLook> now = from;
    bool resets = !from || attributeGoes || colorsGo;
    if (resets) {
        // sgr0 may leave the colours as they were: they are set again from the terminal's own.
        out += reset_;
        now = CellLook{};
    }
    if (to.Bold && !now->Bold) AppendJoined(out, 0, bold_);
    if (to.Blink && !now->Blink) AppendJoined(out, 0, blink_);
    if (to.Reverse && !now->Reverse) AppendJoined(out, 0, reverse_);
    SetColors(out, now, to);
    return resets;
}

void LookWriter::SetColors(std::string& out, const std::optional<CellLook>& from,
                           const CellLook& to) const {
    if (colors_ == ColorMode::Monochrome) return;
    if (from->Foreground == to.Foreground && from->Background == to.Background) return;
    if (!HasColors(to)) {
        AppendJoined(out, 0, defaultColors_);
        return;
    }
    // The terminal's own colours equal no colour that can be set.
    bool known = HasColors(*from);
    if (!known || from->Foreground != to.Foreground) {
        AppendJoined(out, 0, ColorBytes(foregroundFormat_, to.Foreground, kBrightForeground));
    }
    if (!known || from->Background != to.Background) {
        AppendJoined(out, 0, ColorBytes(backgroundFormat_, to.Background, kBrightBackground));
    }
}

std::string LookWriter::ColorBytes(const std::string& format, int color, int brightBase) const {
    if (directColor_ && color >= kFirstBright) {
        return "\x1b[" + std::to_string(brightBase + color - kFirstBright) + "m";
    }
    return FormatCapability(format, color);
}

}  // namespace console
