// The label sheet templates the sheet printer lays labels onto: a table of data, named by the
// maker's number as printed on the box ("5160", "L7160"; case aside), and a user's own
// template read from the sheet settings file.
//
// All lengths in millimetres, from the top-left corner of the page. Labels are numbered
// 1, 2, ... across the first row, then the next row down (label 7 of a 3-across sheet is
// row 3, column 1).
//
// Invariants of every template the table holds or sheet_template_check accepts:
//   1. columns and rows are 1-100; every length is positive and at most 2000 mm;
//   2. the label fits its pitch (label_w <= pitch_x when columns > 1, likewise rows) and every
//      label lies on the page.
#pragma once
#include <string>
#include <vector>

namespace machine {

enum class SheetKind {
    kLabels,      // address labels on a cut sheet
    kCards,       // rotary file cards on a cut sheet
    kContinuous,  // a continuous tractor-feed form laid out as the text printer lays labels
};

struct SheetTemplate {
    std::string name;         // as printed on the box, or the user's own name
    std::string description;  // one line for --sheets
    SheetKind kind = SheetKind::kLabels;
    double page_w = 0, page_h = 0;    // page size
    double label_w = 0, label_h = 0;  // one label
    int columns = 1, rows = 1;
    double x0 = 0, y0 = 0;            // the first label's top-left corner
    double pitch_x = 0, pitch_y = 0;  // from one label's corner to the next one's
    int labels_per_page() const { return columns * rows; }
};

constexpr const char* kDefaultSheet = "5160";
constexpr const char* kContinuousSheet = "TRACTOR";

// The built-in templates, in the order --sheets lists them.
const std::vector<SheetTemplate>& sheet_templates();

// The continuous form as the text printer lays a label row out: `across` labels (1-5) of
// `width_in` inches nominal at `pitch_chars` characters of 1/10 inch, rows of `row_lines`
// lines of 1/6 inch (the label's lines and the empty line after them); a page is as many whole
// rows as 11 inches (66 lines) hold.
SheetTemplate continuous_form(int across, double width_in, int pitch_chars, int row_lines);

// "" when `t` keeps the invariants, else what is wrong ("the labels run off the page").
std::string sheet_template_check(const SheetTemplate& t);

// Case-insensitive equality of template names.
bool sheet_name_equal(const std::string& a, const std::string& b);

}  // namespace machine
