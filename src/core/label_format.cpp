// The program-wide label format.
#include "core/label_format.h"

namespace {
LabelFormat the_label_format;

// The widest label width code for a number of labels across (1-5).
constexpr int kWidestCode[6] = {-1, 4, 3, 2, 2, 2};
constexpr int kRotaryCard = 7;
}  // namespace

LabelFormat& label_format() { return the_label_format; }

void label_format_reset() { the_label_format = LabelFormat{}; }

bool label_numbers_valid(int labels_across, int lines_per_label, int width_code) {
    if (labels_across < 1 || labels_across > 5) return false;
    if (lines_per_label < 1 || lines_per_label > kRotaryCard) return false;
    if (width_code < 0 || width_code > kWidestCode[labels_across]) return false;
    if (lines_per_label == kRotaryCard && (labels_across != 1 || width_code < 3)) return false;
    return true;
}
