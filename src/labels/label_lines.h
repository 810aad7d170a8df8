// The lines of a label: how the label format turns one mailing-list record into label lines.
// The test label, label printing and any other reader of labels compose them here; nothing in
// this file touches the screen or the printer.
//
// Rules (in output order after the ad line):
//   Name          first name, one blank, last name (the blank also when the first is empty)
//   Company, Address 1, Address 2, Zip, Notes: the field as stored
//   Phone #1, #2  empty when the eighth character is not a digit; otherwise the field, from its
//                 seventh character when the area code is blank (print: characters 2-4 all
//                 blanks; test label: the second character a blank). Phone #1 carries the
//                 extension: in print " Ext:" and the extension whenever the extension begins
//                 with a digit; on the test label "Ext:" and the extension beside the line when
//                 both the phone text and the extension are not empty
//   City,St,Zip   city, ", " after a city, state, ". " after a state, ZIP code
//   City,State    city, ", " after a city, state, ". " after a state
// In print, City,St,Zip and City,State first cut a ZIP code "NNNNN-" (a hyphen at the sixth
// character and no digit after it) before the hyphen, and a Zip line after them shows it cut.
//
// Every line, the ad line and empty phone lines included, takes one line of the budget;
// fields past the budget are left off. Texts are not cut to a width here: printing cuts them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/label_format.h"

enum class LabelVariant {
    kPrint,      // printed labels and cards, and readers that want the printed text
    kTestLabel,  // the test label on screen
};

constexpr int kAdLineField = -1;  // LabelLine::field of the ad line

struct LabelLine {
    int field = kAdLineField;  // a LabelField, or kAdLineField
    std::string text;
    // The test label's "Ext:" text beside Phone #1 ("" when none); print carries it in text.
    std::string extension;
};

constexpr int kRotaryCard = 7;  // lines per label of a rotary file card

// The line budget of a label: lines per label; for a rotary card 13 on the test label, 17 in
// print for a 3 x 5 card (width code 4) and 12 for a 2 x 4 card.
int label_line_budget(const LabelFormat& format, LabelVariant variant);

// Composes the label of `record` (228 bytes) into `lines`, which is cleared first: at most the
// budget's lines, in output order. Reusing one vector spares its allocations in long jobs.
void compose_label(const uint8_t* record, const LabelFormat& format, LabelVariant variant,
                   std::vector<LabelLine>& lines);

// The printed label of `record` as plain lines, at most the budget's, none cut to a width.
std::vector<std::string> label_lines(const uint8_t* record, const LabelFormat& format);
