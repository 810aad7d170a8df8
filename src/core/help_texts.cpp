// The texts of the twelve help topics, in highlight markup (core/help.h), exactly as the
// program shows them. A line shown empty is a line of one blank; trailing blanks are part of
// the stored lines and do not change the display.
//
// The source file is UTF-8 but the stored texts are code page 437 bytes, written as escapes:
//   \x18 up arrow      \x19 down arrow     \x1A right arrow    \x1B left arrow
//   \xDA top-left      \xBF top-right      \xC0 bottom-left    \xD9 bottom-right
//   \xC4 horizontal    \xB3 vertical       (single-line box drawing)
// Where a hex digit follows an escape, split the literal ("\x18" "1"), or the digit runs into
// the escape.
#include "core/help_texts.h"

#include "core/help.h"

// Runs of the horizontal box line in the DEFAULT SETTINGS frame.
#define HLINE8 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
// The added character stands in a literal of its own, joined to the eight by the compiler. The two
// lengths fit the frame's markup, where the digit after % equals the number of characters it
// marks: "%9\xDA" HLINE8 is one corner and eight lines, nine in all, and "%9" HLINE9 is nine
// lines. A run of another length needs another digit in front of it.
#define HLINE9 HLINE8 "\xC4"

namespace {
// The number of line slots filled, which must equal the line count.
constexpr int lines_filled(const HelpTopic& topic) {
    // Counts from the first slot up to the first null one. Slots that a topic's brace list leaves
    // out are null, so they end the count, while a line of one blank is a real pointer and is
    // counted. The bound is tested before the slot is read, because a topic that fills every slot
    // has no null to stop at, and a read past the array in a constant expression would not
    // compile.
    int count = 0;
    while (count < kHelpMaxLines && topic.lines[count] != nullptr) ++count;
    // A topic with every slot filled gives kHelpMaxLines. The result also shows a comma lost
    // between two lines: the compiler then joins both literals into one slot, the later lines move
    // up by one, and the count comes out one lower than the line_count written by hand.
    return count;
}
}  // namespace

// EDITING COMMANDS: stands under its title while a record is added or edited. "Control +" on
// line 4 and "End" on line 5 together name Control+End.
// clang-format off: each topic is laid out as it shows on the screen
constexpr HelpTopic kHelpEditingCommands = {
    5,
    " EDITING COMMANDS ",
    {
        " &2F1 - Help                   &2F7  - save record       &4PgUp - Top field",
        " &2F3 - default field          &3Esc - abandon record    &4PgDn - Bottom field",
        " &2F4 - load field from              without saving      &1\x18  - Previous field",
        "      previous record        &7Control +                 &1\x19  - Next field",
        " &2F5 - Canadian / US zip      &3End - clear field      &5Enter - Next field",
    }};

// DEFAULT SETTINGS: the frame of the Defaults screen, which writes its values to the right of
// the labels.
constexpr HelpTopic kHelpDefaultSettings = {
    18,
    " DEFAULT SETTINGS ",
    {
        "%9\xDA" HLINE8 "%9" HLINE9 "%9" HLINE9 "%1\xBF",
        "%1\xB3&4Ctrl+&5Enter  Save and Quit %1\xB3   Company:",
        "%1\xB3       &3Esc  Quit no change%1\xB3  Address1:",
        "%1\xB3  &4Ctrl+&3End  Clear Field   %1\xB3  Address2:",
        "%1\xB3      &4PgDn  Save to disk  %1\xB3      City:",
        "%1\xB3      &4PgUp  Get from disk %1\xB3     State:      Zip:",
        "%9\xC0" HLINE8 "%9" HLINE9 "%9" HLINE9 "%1\xD9       Key:",
        " ",
        "                                   &8Memo Ori&7ginator  ",
        "  The Memo Originator      %9\xDA" HLINE8 "%9" HLINE9 "%9" HLINE9 "%9" HLINE9 "%2\xC4\xBF",
        "  information is what      %1\xB3  Last Name:                        %1\xB3",
        "  will print on the top    %1\xB3 First Name:                        %1\xB3",
        "  of each memo you send    %1\xB3 Department:                        %1\xB3",
        "  to let the reciever      %1\xB3      Phone:               Ext:     %1\xB3",
        "  know who sent it.        %9\xC0" HLINE8 "%9" HLINE9 "%9" HLINE9 "%9" HLINE9 "%2\xC4\xD9",
        " ",
        "              Do you have an &5Epson compatible printer ? :",
        "         Print &9INTEROFFI&9CE MEMORA&4NDUM on top of Memos ? :",
    }};

// OVERVIEW
constexpr HelpTopic kHelpOverview = {
    10,
    " OVERVIEW ",
    {
        "&2F1 gives context sensitive help at all menu levels and input screens.",
        " ",
        "&2F2 shows how the current label will be printed.  Select %6Design to change.",
        " ",
        "&3Esc backs out of any menu or editing function. (Also use it to end %9PENROSTER)",
        " ",
        "      &1\x19  moves forward one record.          &1\x18  moves back one record.",
        " ",
        "Make menu choices by pressing the first letter of the selection or move the",
        "light bar over the selection with the cursor keys and then press &5Enter.",
    }};

// MEMOS
constexpr HelpTopic kHelpMemos = {
    20,
    " MEMOS ",
    {
        "                                         %9Alternati%7ve Keys",
        "     &2F1        Help  ",
        "     &2F2        Save current memo         &3Alt+&1W",
        "     &2F3        Clear current memo        &3Alt+&1C",
        "     &2F4        Print current memo        &3Alt+&1P",
        "     &2F5        List Old Memos            &3Alt+&1L",
        "     &3F10       Quit                      &3Alt+&1Q   &3Alt+&1X   &3Esc",
        "     &4Home      Beginning of line",
        "     &3End       End of line",
        "     &3Alt+&1I     Insert a line             &4Ctrl+&1N ",
        "     &3Alt+&1D     Delete a line             &4Ctrl+&1Y ",
        "     &4Ctrl+&3End  Clear current line   ",
        "     &3TAB moves everything right of the cursor 5 characters to the right.",
        "     &3Ins inserts one space under the cursor.  %4Memo is always in overwrite",
        "         mode.  Use &3Ins to insert text in the middle of a line.",
        " ",
        "           &1\x19  move down one line            &1\x18  move up one line",
        "         &4PgDn move down 20 lines          &4PgUp move up 20 lines",
        " ",
        "     &4Ctrl + &1\x1A move right one word     &4Ctrl + &1\x1B move left one word",
    }};

// SELECTING MEMOS
constexpr HelpTopic kHelpSelectingMemos = {
    14,
    " SELECTING MEMOS ",
    {
        "   Memos are ordered by date and time with the most recent listed first.",
        "   To select a memo to view, print, delete, or edit, move the light bar ",
        "   over the desired memo using the cursor keys. ",
        "       &1\x18   move up one memo.",
        "       &1\x19   moves down one memo.",
        "     &4PgDn  moves to the next page of memos.",
        "     &4PgUp  moves to the previous page of memos.",
        " ",
        "   If there is more than one page full of memos, the bottom of the ",
        "   window will tell you how many pages there are.",
        "  ",
        "     &5Enter   selects the memo under the light bar.",
        "     &6Escape  starts a new memo.",
        "     &1D or &1d  deletes the memo under the light bar",
    }};

// FILES
constexpr HelpTopic kHelpFiles = {
    11,
    " FILES ",
    {
        "Use the cursor keys to move the light bar over the %9PENROSTER file you wish.",
        "As the light bar is placed over the file name, the file's record count and a",
        "comment describing the file are displayed at the bottom of the window.",
        " ",
        "Press &5Enter to select the file under the light bar.",
        "Press &3Esc to create a new %9PENROSTER file.  You will be prompted for a file",
        "      name and a comment.  The comment further describes the new file.",
        " ",
        "%9PENROSTER files are stored in the same directory as %9PENROSTER.  Whenever you",
        "create a new file, it will be in the same directory as all your other ",
        "%9PENROSTER files.",
    }};

// MODIFY
constexpr HelpTopic kHelpModify = {
    19,
    " MODIFY ",
    {
        "    %9PENROSTER is always in overwrite mode.  To insert text in the middle",
        "          of a field, use &3Ins.  &3Ins inserts one space under the cursor.",
        "&2F3 inserts default data into the field (set defaults from the %7Utility menu).",
        " ",
        "&2F4 inserts data from the previous record into the field.  Starting the %3Add",
        "   operation positioned on a record with a lot of fields in common with the",
        "   records to be added can optimize the use of &2F4.  By grouping similar ",
        "   records, the use of &2F3 and &2F4 can greatly cut down on data entry time.",
        " ",
        "&2F5 is of use only in the &8Zip Code field.  It changes back and forth between",
        "   the 9 digit US zip code and the 6 digit Canadian postal code.",
        " ",
        "&2F7 saves the current record.  If you are in %3Add mode, you will be given",
        "   another blank record to enter data into.  &3Esc quits %3Add.",
        " ",
        "&7Control+&3End clears the field and puts the cursor at the start of the field.",
        " ",
        "&3Esc abandons the current record without saving.  It also is used to exit",
        "   from %3Add when you have no more records to add.",
    }};

// IMPORT / EXPORT. Line 10 is 79 characters once its markup is removed, two more than the 77
// columns from inner column 1 to the right border: help_line cuts it at the border, so
// its last word shows as "importing/exporti".
constexpr HelpTopic kHelpImportExport = {
    19,
    " IMPORT / EXPORT ",
    {
        "To &6Import or &6Export in %9PENROSTER, there are two basic steps.",
        "   1.  Use the &6Design option to select the fields you wish to import/export.",
        "       If you are exporting for import by another %9PENROSTER file (merging),",
        "       you can skip this step since all the fields will be exported/imported.",
        "       The &3SDF option is used for the merging of %9PENROSTER files.",
        " ",
        "   2.  Select &6Import or &6Export from the &9Utilities menu.  There are several ",
        "       formats under each and examples of each of the formats can be found",
        "       in the %9PENROSTER documentation.  The &3SDF option is used for merging ",
        "       all or part, of existing %9PENROSTER files, as well as importing/exporting",
        "       from dBASE.  &9Mailmerge is best suited for use with word processors.",
        "       When entering file names for import/export, do not enter the extension",
        "       since %9PENROSTER uses the defaults listed in the documentation.",
        " ",
        "To fully cover all the various formats and to document specific examples is",
        "too extensive for online help.  Please consult you %9PENROSTER documentation  ",
        "for a more in depth explanation of importing and exporting.",
        " ",
        "          dBASE is the registered trademark of Ashton-Tate.",
    }};

// INDEXES
constexpr HelpTopic kHelpIndexes = {
    20,
    " INDEXES ",
    {
        "There are 4 indexes:    &9Last Name     &7Company     &8Zip Code     &3Key",
        "The active &6Search index is displayed in the upper left corner of the screen.",
        "The index field is also displayed in red for the currently selected record.",
        "The file will appear to be in order by the active index.  To change the ",
        "active index, &6Search by one of the other indexes.",
        " ",
        "%9PENROSTER allows NULL index fields.  This is best explained by an example:",
        "  You enter a record with no data in the &7Company or &3Key fields.  When the",
        "  &9Last Name or &8Zip Code indexes are active, this record appears in its",
        "  correct position.  When the &7Company or &3Key indexes are active, however,",
        "  the record is not available for viewing or editing.",
        "This feature effectively \"shrinks\" the file for selective indexes and can",
        "greatly speed up searching and browsing.  It also allows printing of portions",
        "of your file without making a new file.  Since the &9Last Name field is the ",
        "only \"required\" field, it is the only index that assures all records are ",
        "available to the user.",
        " ",
        "All searches are case sensitive.  That is, searching for \"Tolan\", is not the",
        "same as searching for \"tolan\".  Searching for \"D\" will get the first record",
        "that starts with D.  Use &1\x18, &1\x19, &4PgUp and &4PgDn to browse further.",
    }};

// DESIGN
constexpr HelpTopic kHelpDesign = {
    19,
    " DESIGN ",
    {
        "There are 5 different ways to vary the output of %9PENROSTER from %6Design.",
        "  1.  You may select different fields for output from the menu in the upper",
        "      left corner of the screen.  To select/unselect a field, simply press",
        "      the number of the field or position the light bar over the field and ",
        "      press &5Enter.  If you select 5 fields for output, but only select a ",
        "      4 line label, only the top 4 fields will be output.",
        "  2.  &2F5 changes the number of labels that will print across a sheet.",
        "  3.  &2F6 changes the width of each label.",
        "  4.  &2F7 changes the number of lines that will appear on each label.  You ",
        "      may output a 6 line label with only 3 fields selected.  The label ",
        "      will have the bottom 3 lines blank.  All fields will fit on the ",
        "      %6Rotary %4Card formats.",
        "  5.  &2F9 allows you to place an %7Ad Line as the top line of each label.  The",
        "      sample label will reflect the change.  &7Control + &3End while editing ",
        "      the %7Ad Line will clear it from the output labels.  The %7Ad Line may be",
        "      truncated on some of the smaller label formats.",
        " &4PgDn save the currently selected label format to disk.",
        " &4PgUp restores the label format saved on disk.  This is also the format ",
        "      that is loaded when %9PENROSTER is first started.",
    }};

// PRINTING
constexpr HelpTopic kHelpPrinting = {
    17,
    " PRINTING ",
    {
        "To get the desired output from %9PENROSTER, there are two basic steps.",
        " ",
        "  1.  Use the &6Design option to select output fields, number of labels",
        "      across, number of lines per label, and label size.",
        " ",
        "  2.  Under the &5Print option you may print :",
        "        a. multiple copies of the current record",
        "        b. the entire file ordered by the currently selected &6Search index",
        "           or from the currently selected record forward.",
        "        c. portions of the file base on selected indexes.",
        " ",
        "You may print all the records for one &8Zip Code, &7Company, or &3Key.  Printing",
        "the entire file may not print all the records.  Depending on the active",
        "&6Search index, some records may be \"hidden\".  The only index that guarantees",
        "that all records will be output is the &9Last Name index.  If the &8Zip Code is",
        "the active &6Search index, for example, all records with non-blank zip codes ",
        "will be output, in zip code order.",
    }};

// UTILITIES
constexpr HelpTopic kHelpUtilities = {
    18,
    " UTILITIES ",
    {
        "&6IMPORT / &6EXPORT",
        "  %9PENROSTER supports Importing and Exporting to several formats.  Since this",
        "  is a detailed operation, please consult your %9PENROSTER documentation.",
        " ",
        "&7DEFAULT &6FIELDS",
        "  The Default fields used when editing can all be changed for either the ",
        "  current session, or for all %9PENROSTER sessions.  These defaults allow the ",
        "  user to press &2F3 when editing a field and have the Default field entered.",
        "  The %4MEMO defaults determine what will appear in the heading of all printed",
        "  memos.  You should enter your name, department, and telephone number.  If ",
        "  you have an Epson compatible printer, some of the heading will be printed",
        "  in double strike for emphasis.  The title &9INTEROFFI&7CE MEMO is optional.",
        " ",
        "&6COLORS",
        "  You may enter any color scheme you wish for either the current session",
        "  or for all %9PENROSTER sessions.  As the colors are changed the model of ",
        "  the main screen shown below the color selections is immediately updated to",
        "  show the currently selected color scheme.",
    }};

// These checks run in the compiler, which is possible because the topics are constexpr and defined
// above in this file. Adding or removing a line without changing the number at the head of its
// topic stops the build. Here five literals fill slots 0 to 4, slot 5 is null, and the count of 5
// matches. Only the number of lines is compared, so their order, width and markup still have to be
// checked by eye.
static_assert(lines_filled(kHelpEditingCommands) == kHelpEditingCommands.line_count);
// The frame lines are built from several literals with no comma between them, and each such group
// fills one slot, so the count is 18 although there are far more literals. Widths are not
// compared: the upper box is 9 + 9 + 9 + 1 = 28 columns and the lower one 9 + 9 + 9 + 9 + 2 = 38,
// and the rows between their borders must come to the same. Rows must also keep their places,
// since the Defaults screen writes its values beside the labels.
static_assert(lines_filled(kHelpDefaultSettings) == kHelpDefaultSettings.line_count);
// Four of the ten lines are spacers holding one blank. A spacer written as a null pointer would
// end the count there: with the second line null the result would be 1 instead of 10, and the
// build would stop.
static_assert(lines_filled(kHelpOverview) == kHelpOverview.line_count);
// Twenty lines, the longest length here together with the INDEXES topic, so kHelpMaxLines cannot
// go below 20 without the brace lists overflowing the array. In the last line a blank follows \x1A
// and \x1B, which ends the escape, so those literals need no split.
static_assert(lines_filled(kHelpMemos) == kHelpMemos.line_count);
// The eleventh line holds two blanks where other spacers hold one. It counts the same, since the
// loop looks at the pointer and not at the text behind it.
static_assert(lines_filled(kHelpSelectingMemos) == kHelpSelectingMemos.line_count);
// The digit in the markup is the length of the marked text, 5 for Enter and 3 for Esc, and nothing
// here compares the two. When a marked word is replaced by a longer or shorter one, its digit has
// to be changed by hand.
static_assert(lines_filled(kHelpFiles) == kHelpFiles.line_count);
// One array entry is one line on the screen, so a sentence may run over several entries; the
// paragraph on F4 takes the fifth to the eighth. Rewording it means breaking the lines again by
// hand, and line_count changes if the paragraph grows or shrinks by a line.
static_assert(lines_filled(kHelpModify) == kHelpModify.line_count);
// A matching count says nothing about width. The tenth line, two columns too long for the panel,
// passes this check like the others, so a new or longer line has to be measured without its markup
// characters against the 77 columns.
static_assert(lines_filled(kHelpImportExport) == kHelpImportExport.line_count);
// Blanks inside a marked name are part of its length: "Last Name" is marked with 9 and "Zip Code"
// with 8. An escaped quotation mark such as the ones around "shrinks" is one character on the
// screen, though it takes two in the source, which matters when a line's width is measured.
static_assert(lines_filled(kHelpIndexes) == kHelpIndexes.line_count);
// The check ties the topic to its own line count only. What the text says about labels, such as
// five selected fields giving four on a 4 line label, is not derived from core/label_format.h, so
// a change to the label rules has to be carried into these lines by hand.
static_assert(lines_filled(kHelpDesign) == kHelpDesign.line_count);
// The three lettered choices take four slots, the seventh to the tenth, because choice b continues
// on a second line. The leading blanks that line it up are part of the stored text.
static_assert(lines_filled(kHelpPrinting) == kHelpPrinting.line_count);
// A mark has a single digit, so text of more than nine characters is marked in pieces: the 16
// characters of the memo title are split as 9 + 7, in the middle of a word. Both pieces have to be
// adjusted if the title changes.
static_assert(lines_filled(kHelpUtilities) == kHelpUtilities.line_count);

#undef HLINE8
#undef HLINE9

// The entries follow the order of the declarations in the header, not that of the definitions
// above, where the two memo topics come fourth and fifth instead of last. A thirteenth entry would
// not compile, but a missing one would leave a null pointer at the end for code that walks the
// array. The header has to be included here: a constexpr or const object at namespace scope is
// local to its source file unless it was first declared extern, and without those declarations
// other files could not link to the topics or to this array.
const HelpTopic* const kHelpTopics[12] = {
    &kHelpEditingCommands, &kHelpDefaultSettings, &kHelpOverview, &kHelpFiles,
    &kHelpModify,          &kHelpImportExport,    &kHelpIndexes,  &kHelpDesign,
    &kHelpPrinting,        &kHelpUtilities,       &kHelpMemos,    &kHelpSelectingMemos,
};
// clang-format on
