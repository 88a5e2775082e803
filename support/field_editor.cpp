// The field editor over the console's cell buffer. The field is a run of consecutive cells: it
// is not clipped, so a field that reaches past column 80 goes on at the start of the next row,
// and cells past the end of the buffer are left alone by the cell operations (they read as 0).
// Columns and the row are kept counted from 0, as bytes, the way the caller's low bytes give
// them; the cursor is kept as a column of the field's row.
#include "support/field_editor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/console.h"
#include "support/text_screen.h"

namespace support {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kBackspace = 8;
constexpr int kContinueAtCursor = 1;
constexpr int kContinueAtColumn = 2;

// The field of the last new edit, kept for a continue.
struct EditorState {
    int FirstColumn = 0;  // from 0
    int LastColumn = 0;   // from 0
    int Row = 0;          // from 0
    int FirstCell = 0;    // cell number of the first cell in the display page
    int Length = 0;       // cells; 0 while there is no field to continue
    int ExitColumn = 0;   // cursor column (from 0) when the last edit ended
    bool Insert = false;
    std::uint8_t EditColor = 0;
    bool UpperCase = false;
    int PageStart = 0;  // the console has the one display page 0
    int RowWidth = console::kScreenColumns;
    console::CursorShape SavedShape{};  // found at the start of the last new edit
};

EditorState editor;

std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

bool FlagOn(std::int16_t flag) { return LowByte(flag) == 1; }

std::uint8_t Shown(char character) {
    const auto c = static_cast<std::uint8_t>(character);
    return editor.UpperCase && c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c;
}

bool IsNumericCharacter(std::uint8_t c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

int CellOf(int column) { return editor.FirstCell + (column - editor.FirstColumn); }

// The bytes of the text that the field covers: a caller may hand a continue a shorter text
// than the field, and nothing past its end is read or written.
int CoveredBytes(const console::String& text) {
    return std::min(editor.Length, static_cast<int>(text.size()));
}

void PaintField(std::uint8_t attribute) {
    for (int i = 0; i < editor.Length; ++i) {
        CellWriteByte(editor.FirstCell + i, CellByte::Attribute, attribute);
    }
}

// The shapes that tell insert from overwrite: a monochrome display has 14 scan lines, the
// others 8; the tall one shows as a block on the terminal, the short one as an underline.
console::CursorShape EditingShape(bool insert) {
    const bool monochrome = AdapterCode() == 1 || AdapterCode() == 2;
    if (monochrome) return insert ? console::CursorShape{6, 13} : console::CursorShape{12, 13};
    return insert ? console::CursorShape{3, 7} : console::CursorShape{6, 7};
}

struct TextEnd {
    int Length;     // cells up to the last one that is not a blank
    int EndColumn;  // the cell after it, or the last cell
};

TextEnd FindTextEnd() {
    for (int column = editor.LastColumn; column >= editor.FirstColumn; --column) {
        if (CellReadByte(CellOf(column), CellByte::Character) != kBlank) {
            return {column - editor.FirstColumn + 1, std::min(column + 1, editor.LastColumn)};
        }
    }
    return {0, editor.FirstColumn};
}

// Takes the display's state and the new field; false when the text is empty, which leaves no
// field to continue.
bool StartNewEdit(const console::String& text, std::int16_t upperCase, std::int16_t colorEditing,
                  std::int16_t row, std::int16_t column) {
    if (AdapterCode() == 0) VideoInit();
    const console::TextScreen& screen = console::Current().Screen();
    editor.RowWidth = screen.Columns();
    editor.SavedShape = screen.Shape();
    editor.Insert = editor.SavedShape.EndLine - editor.SavedShape.StartLine >= 4;
    editor.FirstColumn = LowByte(column - 1);
    editor.Row = LowByte(row - 1);
    editor.UpperCase = FlagOn(upperCase);
    editor.EditColor = LowByte(colorEditing);
    editor.FirstCell = editor.PageStart + editor.Row * editor.RowWidth + editor.FirstColumn;
    editor.Length = static_cast<int>(text.size());
    if (editor.Length == 0) return false;
    editor.LastColumn = editor.FirstColumn + editor.Length - 1;
    for (int i = 0; i < editor.Length; ++i) {
        CellWriteWord(
            editor.FirstCell + i,
            console::MakeCell(Shown(text[static_cast<std::size_t>(i)]), editor.EditColor));
    }
    return true;
}

// Mode 2's cursor: the column (minus 1, as a byte) kept inside the field.
int ColumnInField(std::int16_t column) {
    const int wanted = LowByte(column - 1);
    if (wanted < editor.FirstColumn) return editor.FirstColumn;
    if (wanted > editor.LastColumn) return editor.LastColumn;
    return wanted;
}

// One run of the key loop over the kept field, until a key ends the edit.
class FieldSession {
 public:
    FieldSession(const console::String& text, bool numericOnly, int cursorColumn)
        : text_(text), numericOnly_(numericOnly), cursor_(cursorColumn) {}

    int Run() {
        for (;;) {
            console::Current().Screen().SetShape(EditingShape(editor.Insert));
            PlaceCursor();
            const std::string key = console::Current().WaitKey();
            if (key.empty()) continue;
            if (const std::optional<int> exitCode = Handle(key)) return *exitCode;
        }
    }

    int Cursor() const { return cursor_; }

 private:
    void PlaceCursor() {
        const int cell = CellOf(cursor_);
        console::Current().Locate(cell / editor.RowWidth + 1, cell % editor.RowWidth + 1);
    }

    std::optional<int> Handle(const std::string& key) {
        const auto c = static_cast<std::uint8_t>(key[0]);
        if (c == kBackspace) {
            if (cursor_ == editor.FirstColumn) return kBackspace;
            --cursor_;
            Delete();
            return std::nullopt;
        }
        if (c == 0) return HandleExtended(key.size() > 1 ? static_cast<std::uint8_t>(key[1]) : 0);
        if (c < 32) return c;
        return Type(c);
    }

    std::optional<int> HandleExtended(int scanCode) {
        switch (scanCode) {
            case console::scan::kLeft:
                if (cursor_ == editor.FirstColumn) return -scanCode;
                --cursor_;
                break;
            case console::scan::kRight:
                if (cursor_ == editor.LastColumn) return -scanCode;
                ++cursor_;
                break;
            case console::scan::kDelete:
                Delete();
                break;
            case console::scan::kHome:
                cursor_ = editor.FirstColumn;
                break;
            case console::scan::kEnd:
                cursor_ = FindTextEnd().EndColumn;
                break;
            case console::scan::kAltC:
                Clear();
                break;
            case console::scan::kAltR:
                Restore();
                break;
            case console::scan::kInsert:
                editor.Insert = !editor.Insert;
                break;
            default:
                return -scanCode;
        }
        return std::nullopt;
    }

    std::optional<int> Type(std::uint8_t c) {
        if (numericOnly_ && !IsNumericCharacter(c)) return std::nullopt;
        const int cell = CellOf(cursor_);
        if (editor.Insert) {
            CellCopy(cell, cell + 1, editor.LastColumn - cursor_, CopyOrder::Descending);
        }
        const std::uint8_t shown = Shown(static_cast<char>(c));
        CellWriteByte(cell, CellByte::Character, shown);
        if (cursor_ == editor.LastColumn) return shown;
        ++cursor_;
        return std::nullopt;
    }

    // The cells after the cursor move one place left, colours and all; the last gets a blank.
    void Delete() {
        const int cell = CellOf(cursor_);
        CellCopy(cell + 1, cell, editor.LastColumn - cursor_, CopyOrder::Ascending);
        CellWriteByte(CellOf(editor.LastColumn), CellByte::Character, kBlank);
    }

    void Clear() {
        CellFill(editor.FirstCell, console::MakeCell(kBlank, editor.EditColor), editor.Length);
        cursor_ = editor.FirstColumn;
    }

    // The text as this call was given it, written again; the cursor stays.
    void Restore() {
        for (int i = 0; i < CoveredBytes(text_); ++i) {
            CellWriteWord(
                editor.FirstCell + i,
                console::MakeCell(Shown(text_[static_cast<std::size_t>(i)]), editor.EditColor));
        }
    }

    const console::String& text_;
    bool numericOnly_;
    int cursor_;  // column from 0, inside the field
};

void WriteBack(console::String& text) {
    for (int i = 0; i < CoveredBytes(text); ++i) {
        text[static_cast<std::size_t>(i)] =
            static_cast<char>(CellReadByte(editor.FirstCell + i, CellByte::Character));
    }
}

}  // namespace

void EditField(console::String& text, std::int16_t& textLength, std::int16_t& modeAndExitCode,
               std::int16_t numericOnly, std::int16_t upperCase, std::int16_t colorAfter,
               std::int16_t colorEditing, std::int16_t row, std::int16_t column) {
    const int mode = LowByte(modeAndExitCode);
    int cursor = editor.FirstColumn;
    if ((mode == kContinueAtCursor || mode == kContinueAtColumn) && editor.Length > 0) {
        cursor = mode == kContinueAtCursor ? editor.ExitColumn : ColumnInField(column);
        PaintField(LowByte(colorEditing));
    } else {
        if (!StartNewEdit(text, upperCase, colorEditing, row, column)) return;
        cursor = editor.FirstColumn;
    }

    console::Console& current = console::Current();
    const bool wasVisible = current.Screen().CursorVisible();
    current.ShowCursor(true);
    FieldSession session(text, FlagOn(numericOnly), cursor);
    const int exitCode = session.Run();

    editor.ExitColumn = session.Cursor();
    modeAndExitCode = static_cast<std::int16_t>(exitCode);
    textLength = static_cast<std::int16_t>(FindTextEnd().Length);
    WriteBack(text);
    PaintField(LowByte(colorAfter));
    current.Screen().SetShape(editor.SavedShape);
    current.ShowCursor(wasVisible);
}

void ResetFieldEditor() { editor = EditorState{}; }

}  // namespace support
