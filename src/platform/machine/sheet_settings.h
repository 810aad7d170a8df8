// The sheet printer's settings: the file SHEET.CFG in the program's directory, each setting
// also an environment variable, which wins over the file. PRX.CFG is not touched.
//
//   setting   variable                   value                                   default
//   sheet     PENROSTER_SHEET            a template's name ("5160", "L7160")     5160
//   offset_x  PENROSTER_SHEET_OFFSET_X   mm, every label moved right (+) / left   0
//   offset_y  PENROSTER_SHEET_OFFSET_Y   mm, every label moved down (+) / up      0
//   scale     PENROSTER_SHEET_SCALE      percent, from the page's top-left corner 100
//   font      PENROSTER_SHEET_FONT       a font and size ("DejaVu Sans 10")      Sans 10
//   close_up  PENROSTER_SHEET_CLOSE_UP   yes: empty label lines are left out     yes
//   start     PENROSTER_SHEET_START      the label to start at on the first sheet 1
//
// The file holds "name = value" lines; "#" starts a comment; blank lines are skipped. A line
//   template NAME = page W x H, label W x H, C x R, first X Y, pitch PX PY
// (lengths in mm) adds a template of the user's own, named as `sheet` names it.
#pragma once
#include <string>
#include <vector>

#include "platform/machine/sheet_templates.h"

namespace machine {

constexpr const char* kSheetSettingsName = "SHEET.CFG";

struct SheetSettings {
    std::string sheet = kDefaultSheet;
    double offset_x = 0, offset_y = 0;  // mm
    double scale = 100;                 // percent
    std::string font = "Sans 10";
    bool close_up = true;
    int start = 1;
    std::vector<SheetTemplate> own;  // the user's templates
};

// Reads SHEET.CFG from the program's directory (a missing file is no error), then the
// environment. True when every value read; false with `problem` naming the first that did not
// ("SHEET.CFG line 3: scale: 10 to 1000 percent"), short
// enough for the error box, the others still read.
bool sheet_settings_load(SheetSettings& settings, std::string& problem);

// Parses the text of a settings file into `settings`; `source` names it in a problem.
bool sheet_settings_parse(const std::string& text, const std::string& source,
                          SheetSettings& settings, std::string& problem);

// One setting by its name, as the file or a variable gives it.
bool sheet_setting_apply(const std::string& name, const std::string& value, SheetSettings& settings,
                         std::string& problem);

// A setting that stands over the file and the environment from now on (a command-line
// option); "" for the name clears every one.
void sheet_setting_override(const std::string& name, const std::string& value);

// The template `name` names: the user's own first, then the built-in ones; null when none.
const SheetTemplate* sheet_template_find(const SheetSettings& settings, const std::string& name);

}  // namespace machine
