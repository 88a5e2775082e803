#include "tests/spooler/sheet_raster.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace spooler_tests {
namespace {

constexpr int kPlaceDots = 12;       // a line place at 72 dots an inch and 6 lines an inch
constexpr unsigned char kInk = 128;  // darker than this is ink

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The next number of a PGM header, past blanks and comments.
bool HeaderNumber(const std::string& bytes, std::size_t& at, int& number) {
    while (at < bytes.size()) {
        if (bytes[at] == '#') {
            at = bytes.find('\n', at);
            if (at == std::string::npos) return false;
        } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
            ++at;
        } else {
            break;
        }
    }
    std::size_t start = at;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at == start) return false;
    number = std::stoi(bytes.substr(start, at - start));
    return true;
}

// One column's run of ink, dot rows first to last, counted for the line places it belongs to.
// Glyphs may be a dot taller than their place: a vertical stroke of box drawing, drawn the
// line's full height so that the lines join, reaches a dot into the place above, and an
// underscore may lie across the border below. So a place counts a run that covers two of its
// dot rows or more, and a short run (two dots at most) only in the place where it begins.
void CountRun(int first, int last, SheetLines& places) {
    for (int place = first / kPlaceDots; place <= last / kPlaceDots; ++place) {
        if (static_cast<std::size_t>(place) >= places.size()) return;
        int covered = std::min(last, place * kPlaceDots + kPlaceDots - 1) -
                      std::max(first, place * kPlaceDots) + 1;
        bool shortRun = last - first + 1 <= 2;
        if (covered >= 2 || (shortRun && place == first / kPlaceDots)) {
            places[static_cast<std::size_t>(place)] = true;
        }
    }
}

bool ReadPgm(const std::filesystem::path& file, RasterSheet& sheet, std::string& why) {
    std::string bytes = Slurp(file);
    std::size_t at = 2;
    int maximum = 0;
    if (bytes.rfind("P5", 0) != 0 || !HeaderNumber(bytes, at, sheet.Width) ||
        !HeaderNumber(bytes, at, sheet.Height) || !HeaderNumber(bytes, at, maximum) ||
        maximum != 255 ||
        bytes.size() < at + 1 + static_cast<std::size_t>(sheet.Width) * sheet.Height) {
        why = file.string() + " is no 8-bit PGM image";
        return false;
    }
    const auto* pixels = reinterpret_cast<const unsigned char*>(bytes.data() + at + 1);
    auto ink = [&](int row, int column) {
        return pixels[static_cast<std::size_t>(row) * sheet.Width + column] < kInk;
    };
    sheet.Lines.assign(static_cast<std::size_t>(sheet.Height / kPlaceDots), false);
    for (int column = 0; column < sheet.Width; ++column) {
        for (int row = 0; row < sheet.Height; ++row) {
            if (!ink(row, column)) continue;
            int first = row;
            while (row + 1 < sheet.Height && ink(row + 1, column)) ++row;
            sheet.Blank = false;
            CountRun(first, row, sheet.Lines);
        }
    }
    return true;
}

}  // namespace

std::vector<RasterSheet> RasterSheets(const std::filesystem::path& job,
                                      const std::filesystem::path& work, std::string& why) {
    std::filesystem::create_directories(work);
    std::string bytes = Slurp(job);
    // A PDF printer's driver may put a printer-language header before the PDF.
    std::size_t pdf = bytes.substr(0, 4096).find("%PDF");
    std::filesystem::path document = job;
    if (pdf != std::string::npos && pdf > 0) {
        document = work / "document.pdf";
        std::ofstream(document, std::ios::binary) << bytes.substr(pdf);
    }
    std::string head = pdf != std::string::npos ? "%PDF" : bytes.substr(0, 4);
    std::string command;
    if (head == "%PDF") {
        command =
            "pdftoppm -r 72 -gray '" + document.string() + "' '" + (work / "sheet").string() + "'";
    } else if (head.rfind("%!", 0) == 0) {
        command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r72 -sOutputFile='" +
                  (work / "sheet-%04d.pgm").string() + "' '" + job.string() + "'";
    } else {
        why = job.string() + " is neither PDF nor PostScript (it begins \"" + head + "\")";
        return {};
    }
    if (std::system((command + " 2>'" + (work / "raster.err").string() + "'").c_str()) != 0) {
        why = "the rasteriser failed: " + command + ": " + Slurp(work / "raster.err");
        return {};
    }
    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::directory_iterator(work)) {
        if (entry.path().extension() == ".pgm") images.push_back(entry.path());
    }
    // Both number the sheets with leading zeros to the same width.
    std::sort(images.begin(), images.end());
    std::vector<RasterSheet> sheets;
    for (const auto& image : images) {
        RasterSheet sheet;
        if (!ReadPgm(image, sheet, why)) return {};
        sheets.push_back(std::move(sheet));
    }
    if (sheets.empty()) why = "the rasteriser made no sheet of " + job.string();
    return sheets;
}

}  // namespace spooler_tests
