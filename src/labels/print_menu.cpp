// The PRINT menu and the job it chooses.
#include "labels/print_menu.h"

#include "core/help_texts.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_menu.h"
#include "labels/label_row.h"
#include "labels/print_jobs.h"

namespace {

constexpr const char* kItems[] = {"Test labels ", "Key ",    "Company ",
                                  "Zip Code ",    "Record ", "Entire Database "};
constexpr int kItemCount = 6;
// Items 1-3 (Key, Company, Zip Code) print by the index of the same number.
constexpr int kTestLabels = 0, kKeyItem = 1, kCompanyItem = 2, kZipCodeItem = 3, kRecord = 4,
              kEntireDatabase = 5;

struct KeyPrompt {
    const char* label;
    int width;  // the index's key length
};
// By menu item Key, Company, Zip Code: the prompt for the key value.
constexpr KeyPrompt kKeyPrompts[3] = {
    {"      Key: ", 6},
    {"  Company: ", 15},
    {" Zip Code: ", 5},
};
static_assert(kKeyPrompts[0].width == kIndexes[kIndexKey].length);
static_assert(kKeyPrompts[1].width == kIndexes[kIndexCompany].length);
static_assert(kKeyPrompts[2].width == kIndexes[kIndexZipCode].length);

void print_one_key_value(int index) {
    const KeyPrompt& prompt = kKeyPrompts[index - kIndexKey];
    char value[kLongestKey + 1] = {};
    prompt_line(prompt.label, prompt.width, value, 1);
    if (value[0] == '\0') return;
    show_printing();
    print_by_key(index, value);
}

}  // namespace

void print_menu() {
    const int choice = program_menu(kItems, kItemCount, " PRINT ", kHelpPrinting);
    switch (choice) {
        case kTestLabels: print_test_pattern(); break;
        case kKeyItem:
        case kCompanyItem:
        case kZipCodeItem: print_one_key_value(choice); break;
        case kRecord: print_copies(); return;
        case kEntireDatabase: print_all(); break;
        default: return;
    }
    clear_printing_notice();
}
