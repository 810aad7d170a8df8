// The lines of a label, composed from a record by the label format.
#include "labels/label_lines.h"

#include <cstring>

#include "core/mailing_list.h"

namespace {

constexpr int kTestLabelCardBudget = 13;
constexpr int kPrintedLargeCardBudget = 17;  // 3 x 5 inch card
constexpr int kPrintedSmallCardBudget = 12;  // 2 x 4 inch card

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field's text, never read past its slot.
std::string field(const uint8_t* record, FieldSlot slot) { return field_string(record, slot); }

// The size test covers the indexes read below. Positions 1-3 hold the area code and the number
// starts at 6, so "(   ) 555-1234" becomes "555-1234". Print drops the area code only when all
// three places are blank, the test label as soon as the first is.
std::string phone_text(const std::string& phone, LabelVariant variant) {
    if (phone.size() < 8 || !is_digit(phone[7])) return std::string();
    const bool area_blank = variant == LabelVariant::kPrint
                                ? phone[1] == ' ' && phone[2] == ' ' && phone[3] == ' '
                                : phone[1] == ' ';
    return area_blank ? phone.substr(6) : phone;
}

// "Austin" and "TX" give "Austin, TX. "; the trailing blank separates a ZIP appended by the
// caller. Two empty parts give an empty text.
std::string city_state(const std::string& city, const std::string& state) {
    std::string text = city;
    if (!city.empty()) text += ", ";
    text += state;
    if (!state.empty()) text += ". ";
    return text;
}

// A US ZIP code typed without its four-digit extension ("66212-") loses the hyphen.
void cut_bare_hyphen(std::string& zip) {
    // "66212-1234" stays whole, and so does a Canadian code, whose hyphen is at position 3.
    if (zip.size() >= 6 && zip[5] == '-' && (zip.size() == 6 || !is_digit(zip[6]))) zip.resize(5);
}

// Overwrites an entry left from an earlier call before growing the vector, so the extension must
// be cleared or the old one would show.
void put(std::vector<LabelLine>& lines, size_t& used, int field, const std::string& text) {
    if (used == lines.size()) lines.emplace_back();
    LabelLine& line = lines[used++];
    line.field = field;
    line.text = text;
    line.extension.clear();
}

}  // namespace

// Counts below 1 give 1, and 1-6 stand for themselves. From kRotaryCard up the test label gets 13
// at either width, while print gets 17 for width code 4 and 12 otherwise.
int label_line_budget(const LabelFormat& format, LabelVariant variant) {
    const int lines = format.lines_per_label;
    if (lines < 1) return 1;
    if (lines < kRotaryCard) return lines;
    if (variant == LabelVariant::kTestLabel) return kTestLabelCardBudget;
    return format.width_code == 4 ? kPrintedLargeCardBudget : kPrintedSmallCardBudget;
}

void compose_label(const uint8_t* record, const LabelFormat& format, LabelVariant variant,
                   std::vector<LabelLine>& lines) {
    const int budget = label_line_budget(format, variant);
    const bool print = variant == LabelVariant::kPrint;
    size_t used = 0;
    std::string zip = field(record, kZip);

    // The ad line takes the first place and counts against the budget: with 5 lines, four fields
    // still fit. The bounded length holds even if the array has no NUL.
    const size_t ad_length = strnlen(format.ad_line, kAdLineLength);
    if (ad_length > 0) put(lines, used, kAdLineField, std::string(format.ad_line, ad_length));

    // A selected field whose text is empty still uses up a line; fields past the budget are
    // dropped.
    for (int f = 0; f < kLabelFieldCount && static_cast<int>(used) < budget; ++f) {
        if (format.field_flags[f] == 0) continue;
        switch (f) {
            case kLabelName:
                put(lines, used, f, field(record, kFirst) + " " + field(record, kLast));
                break;
            case kLabelCompany: put(lines, used, f, field(record, kCompany)); break;
            case kLabelAddress1: put(lines, used, f, field(record, kAddress1)); break;
            case kLabelAddress2: put(lines, used, f, field(record, kAddress2)); break;
            case kLabelPhone1: {
                const std::string phone = phone_text(field(record, kPhone1), variant);
                const std::string ext = field(record, kExt);
                if (print) {
                    // An empty ext yields NUL at index 0, so nothing is appended. The test label
                    // keeps the extension apart from the text instead.
                    put(lines, used, f, is_digit(ext[0]) ? phone + " Ext:" + ext : phone);
                } else {
                    put(lines, used, f, phone);
                    if (!phone.empty() && !ext.empty()) lines[used - 1].extension = "Ext:" + ext;
                }
                break;
            }
            case kLabelPhone2:
                put(lines, used, f, phone_text(field(record, kPhone2), variant));
                break;
            case kLabelCityStZip:
                if (print) cut_bare_hyphen(zip);
                put(lines, used, f, city_state(field(record, kCity), field(record, kState)) + zip);
                break;
            case kLabelCityState:
                // This line shows no ZIP, but the cut stays in zip for the Zip field, which comes
                // later in the loop.
                if (print) cut_bare_hyphen(zip);
                put(lines, used, f, city_state(field(record, kCity), field(record, kState)));
                break;
            case kLabelZip: put(lines, used, f, zip); break;
            case kLabelNotes: put(lines, used, f, field(record, kNotes)); break;
            default: break;
        }
    }
    // Removes lines left over from a longer label composed earlier in the same vector.
    lines.resize(used);
}

std::vector<std::string> label_lines(const uint8_t* record, const LabelFormat& format) {
    std::vector<LabelLine> composed;
    compose_label(record, format, LabelVariant::kPrint, composed);
    std::vector<std::string> out;
    out.reserve(composed.size());
    // Only the text is kept; in the print variant it already includes the phone extension.
    for (LabelLine& line : composed) out.push_back(std::move(line.text));
    return out;
}
