/*
 * Turns a job's CP437 bytes into UTF-8, and picks the job's form from the destination's model text
 * and the lp command from that form.
 */
#include "console/devices/sheet_text.h"

#include <cstdint>

#include "console/charset/cp437.h"
#include "console/charset/utf8_encoder.h"

namespace console {
namespace {

bool PassesAsItIs(std::uint8_t byte) {
    return byte == '\r' || byte == '\n' || byte == '\t' || byte == '\f';
}

}  // namespace

std::string SheetText(std::string_view cp437) {
    std::string out;
    // Half as much again is only a first guess: a box-drawing glyph takes three bytes in UTF-8,
    // and the string grows when needed.
    out.reserve(cp437.size() + cp437.size() / 2);
    for (char c : cp437) {
        auto byte = static_cast<std::uint8_t>(c);
        if (PassesAsItIs(byte)) {
            out += c;
        } else {
            AppendUtf8(out, Cp437ToUnicode(byte));
        }
    }
    return out;
}

std::vector<std::string> LpCommand(JobForm form) {
    if (form == JobForm::Pc) return {"lp", "-s", "-o", "raw"};
    return {"lp", "-s",           "-o", "document-format=text/plain",
            "-o", "page-top=0",   "-o", "page-bottom=0",
            "-o", "page-left=36", "-o", "page-right=18",
            "-o", "lpi=6",        "-o", "cpi=11"};
}

JobForm FormForModel(const std::string* makeAndModel) {
    // The names must match exactly, case included; any other non-empty text selects Sheets.
    if (makeAndModel == nullptr || makeAndModel->empty() || *makeAndModel == "Local Raw Printer" ||
        *makeAndModel == "Generic Text-Only Printer") {
        return JobForm::Pc;
    }
    return JobForm::Sheets;
}

}  // namespace console
