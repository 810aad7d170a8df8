// The built-in label sheet templates.
//
// Figures in millimetres (1 inch = 25.4 mm), from the makers' published template
// specifications (page margins, label size and the gaps between labels):
//   Avery 5160  Letter, 2 5/8 x 1 in, 3 x 10: top margin 1/2 in, side margin 3/16 in, 1/8 in
//               between columns (pitch 2 3/4 in = 69.85 mm)
//   Avery 5161  Letter, 4 x 1 in, 2 x 10: top 1/2 in, side 5/32 in, 3/16 in between columns
//   Avery 5162  Letter, 4 x 1 1/3 in, 2 x 7: top 5/6 in (21.17 mm), side 5/32 in, 3/16 in
//   Avery 5163  Letter, 4 x 2 in, 2 x 5: top 1/2 in, side 5/32 in, 3/16 in
//   Avery 5167  Letter, 1 3/4 x 1/2 in, 4 x 20: top 1/2 in, side 0.3 in, 0.3 in between
//   Avery L7160 A4, 63.5 x 38.1 mm, 3 x 7: top 15.15 mm, side 7.25 mm, 2.54 mm between
//   Avery L7161 A4, 63.5 x 46.6 mm, 3 x 6: top 8.7 mm, side 7.25 mm, 2.54 mm between
//   Avery L7162 A4, 99.1 x 33.9 mm, 2 x 8: top 12.9 mm, side 4.65 mm, 2.5 mm between
//   Avery L7163 A4, 99.1 x 38.1 mm, 2 x 7: top 15.15 mm, side 4.65 mm, 2.5 mm between
//   Avery L7651 A4, 38.1 x 21.2 mm, 5 x 13: top 10.7 mm, side 4.75 mm, 2.54 mm between
//   Avery 5385  Letter, rotary cards 4 x 2 1/6 in, 2 x 4: side 1/4 in, top 29.6 mm, no gaps
//   Avery 5386  Letter, rotary cards 5 x 3 in, 1 x 3: side 1 3/4 in, top 1 in, no gaps
#include "platform/machine/sheet_templates.h"

#include <cctype>
#include <cmath>

namespace machine {
namespace {

constexpr double kInch = 25.4;
constexpr double kLetterW = 8.5 * kInch, kLetterH = 11 * kInch;
constexpr double kA4W = 210.0, kA4H = 297.0;
constexpr double kMaxLength = 2000.0;
constexpr int kMaxCount = 100;
// Lengths read from a settings file are decimal millimetres: a label that reaches past the
// page edge by less than this still counts as on the page.
constexpr double kSlack = 0.05;

SheetTemplate sheet(const char* name, const char* description, SheetKind kind, double page_w,
                    double page_h, double label_w, double label_h, int columns, int rows, double x0,
                    double y0, double pitch_x, double pitch_y) {
    SheetTemplate t;
    t.name = name;
    t.description = description;
    t.kind = kind;
    t.page_w = page_w;
    t.page_h = page_h;
    t.label_w = label_w;
    t.label_h = label_h;
    t.columns = columns;
    t.rows = rows;
    t.x0 = x0;
    t.y0 = y0;
    t.pitch_x = pitch_x;
    t.pitch_y = pitch_y;
    return t;
}

std::vector<SheetTemplate> make_table() {
    const SheetKind L = SheetKind::kLabels, C = SheetKind::kCards;
    const double in = kInch;
    return {
        sheet("5160", "Avery 5160 address labels, Letter, 3 x 10, 2 5/8 x 1 in", L, kLetterW,
              kLetterH, 2.625 * in, 1 * in, 3, 10, 0.1875 * in, 0.5 * in, 2.75 * in, 1 * in),
        sheet("5161", "Avery 5161 address labels, Letter, 2 x 10, 4 x 1 in", L, kLetterW, kLetterH,
              4 * in, 1 * in, 2, 10, 0.15625 * in, 0.5 * in, 4.1875 * in, 1 * in),
        sheet("5162", "Avery 5162 address labels, Letter, 2 x 7, 4 x 1 1/3 in", L, kLetterW,
              kLetterH, 4 * in, 4.0 / 3 * in, 2, 7, 0.15625 * in, 5.0 / 6 * in, 4.1875 * in,
              4.0 / 3 * in),
        sheet("5163", "Avery 5163 shipping labels, Letter, 2 x 5, 4 x 2 in", L, kLetterW, kLetterH,
              4 * in, 2 * in, 2, 5, 0.15625 * in, 0.5 * in, 4.1875 * in, 2 * in),
        sheet("5167", "Avery 5167 return address labels, Letter, 4 x 20, 1 3/4 x 1/2 in", L,
              kLetterW, kLetterH, 1.75 * in, 0.5 * in, 4, 20, 0.3 * in, 0.5 * in, 2.05 * in,
              0.5 * in),
        sheet("L7160", "Avery L7160 address labels, A4, 3 x 7, 63.5 x 38.1 mm", L, kA4W, kA4H, 63.5,
              38.1, 3, 7, 7.25, 15.15, 66.04, 38.1),
        sheet("L7161", "Avery L7161 address labels, A4, 3 x 6, 63.5 x 46.6 mm", L, kA4W, kA4H, 63.5,
              46.6, 3, 6, 7.25, 8.7, 66.04, 46.6),
        sheet("L7162", "Avery L7162 address labels, A4, 2 x 8, 99.1 x 33.9 mm", L, kA4W, kA4H, 99.1,
              33.9, 2, 8, 4.65, 12.9, 101.6, 33.9),
        sheet("L7163", "Avery L7163 address labels, A4, 2 x 7, 99.1 x 38.1 mm", L, kA4W, kA4H, 99.1,
              38.1, 2, 7, 4.65, 15.15, 101.6, 38.1),
        sheet("L7651", "Avery L7651 mini labels, A4, 5 x 13, 38.1 x 21.2 mm", L, kA4W, kA4H, 38.1,
              21.2, 5, 13, 4.75, 10.7, 40.64, 21.2),
        sheet("5385", "Avery 5385 rotary cards, Letter, 2 x 4, 4 x 2 1/6 in", C, kLetterW, kLetterH,
              4 * in, 13.0 / 6 * in, 2, 4, 0.25 * in, 29.6, 4 * in, 55.0),
        sheet("5386", "Avery 5386 rotary cards, Letter, 1 x 3, 5 x 3 in", C, kLetterW, kLetterH,
              5 * in, 3 * in, 1, 3, 1.75 * in, 1 * in, 5 * in, 3 * in),
        continuous_form(1, 3.5, 36, 6),
    };
}

}  // namespace

const std::vector<SheetTemplate>& sheet_templates() {
    static const std::vector<SheetTemplate> table = make_table();
    return table;
}

SheetTemplate continuous_form(int across, double width_in, int pitch_chars, int row_lines) {
    if (across < 1) across = 1;
    if (across > 5) across = 5;
    if (row_lines < 2) row_lines = 2;
    const double pitch_x = pitch_chars * kInch / 10;
    const double pitch_y = row_lines * kInch / 6;
    const double label_w = across > 1 && width_in * kInch > pitch_x ? pitch_x : width_in * kInch;
    int rows = static_cast<int>(std::floor(66.0 / row_lines));
    if (rows < 1) rows = 1;
    SheetTemplate t = sheet(
        kContinuousSheet,
        "continuous tractor-feed form: across, width and lines of the Design screen, 10 x 6 to "
        "the inch",
        SheetKind::kContinuous, std::fmax(across * pitch_x, label_w), rows * pitch_y, label_w,
        pitch_y - kInch / 16, across, rows, 0, 0, pitch_x, pitch_y);
    return t;
}

std::string sheet_template_check(const SheetTemplate& t) {
    const double lengths[] = {t.page_w, t.page_h, t.label_w, t.label_h, t.pitch_x, t.pitch_y};
    for (double v : lengths)
        if (!(v > 0 && v <= kMaxLength)) return "a length is not 0 to 2000 mm";
    if (!(t.x0 >= 0 && t.x0 <= kMaxLength && t.y0 >= 0 && t.y0 <= kMaxLength))
        return "the first corner is off the page";
    if (t.columns < 1 || t.columns > kMaxCount || t.rows < 1 || t.rows > kMaxCount)
        return "columns, rows: 1 to 100";
    if ((t.columns > 1 && t.label_w > t.pitch_x + kSlack) ||
        (t.rows > 1 && t.label_h > t.pitch_y + kSlack))
        return "labels larger than their pitch";
    if (t.x0 + (t.columns - 1) * t.pitch_x + t.label_w > t.page_w + kSlack ||
        t.y0 + (t.rows - 1) * t.pitch_y + t.label_h > t.page_h + kSlack)
        return "the labels run off the page";
    return "";
}

bool sheet_name_equal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace machine
