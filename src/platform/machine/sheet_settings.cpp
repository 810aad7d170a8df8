// The sheet printer's settings file and variables.
#include "platform/machine/sheet_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/host/dos_names.h"

namespace machine {
namespace {

// Builds the sheet printer's settings in layers: defaults, then the settings file, then
// environment variables, then overrides registered while the program runs, each layer replacing
// what an earlier one set. Single values from all three sources go through the same checks, so a
// range or spelling rule holds wherever the value came from; template definitions are read from
// the file's text only. A bad value does not stop the reading: the rest is still applied, and the
// first problem met is the one reported. Overrides live in one process-wide list, so they must be
// registered before the load that should see them.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr double kMaxOffset = 100.0;  // mm
constexpr double kMinScale = 10.0, kMaxScale = 1000.0;
constexpr int kMaxStart = 10000;

// Pairs a setting's key, as sheet_setting_apply knows it, with the environment variable that can
// replace it.
struct Variable {
    const char* setting;
    const char* variable;
};
constexpr Variable kVariables[] = {
    {"sheet", "PENROSTER_SHEET"},
    {"offset_x", "PENROSTER_SHEET_OFFSET_X"},
    {"offset_y", "PENROSTER_SHEET_OFFSET_Y"},
    {"scale", "PENROSTER_SHEET_SCALE"},
    {"font", "PENROSTER_SHEET_FONT"},
    {"close_up", "PENROSTER_SHEET_CLOSE_UP"},
    {"start", "PENROSTER_SHEET_START"},
};

// Carriage returns count as blanks, so lines ending in CR LF read the same as lines ending in LF.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A decimal number, the whole text of it.
bool number(const std::string& text, double& out) {
    const std::string t = trimmed(text);
    // strtod would stop at the start of an empty text, which is also its end, and the test below
    // would take it for 0.
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    // Out-of-range values set errno, trailing characters leave `end` short of the text's end, and
    // "inf" or "nan", which strtod accepts, fail isfinite. `out` is written only on success.
    if (errno != 0 || end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Judged by value, not spelling: "3.0" gives 3, "3.5" is refused. The 1e9 bound keeps the cast
// within int.
bool whole_number(const std::string& text, int& out) {
    double v = 0;
    if (!number(text, v) || v != std::floor(v) || std::fabs(v) > 1e9) return false;
    out = static_cast<int>(v);
    return true;
}

// "W x H" (also "WxH"): two numbers.
bool pair(const std::string& text, double& a, double& b) {
    // Lowercasing lets "4 X 2" split at the same letter as "4x2". Without an x, the two numbers
    // are separated by blanks, as in "0.5 0.25".
    std::string t = lower(trimmed(text));
    const size_t x = t.find('x');
    if (x != std::string::npos) return number(t.substr(0, x), a) && number(t.substr(x + 1), b);
    std::istringstream in(t);
    std::string first, second, rest;
    in >> first >> second;
    // A third word refuses the text; a missing second one leaves `second` empty, which number()
    // refuses.
    if (in >> rest) return false;
    return number(first, a) && number(second, b);
}

// "template NAME = page W x H, label W x H, C x R, first X Y, pitch PX PY".
bool own_template(const std::string& name, const std::string& value, SheetTemplate& t,
                  std::string& problem) {
    t = SheetTemplate{};
    t.name = name;
    t.description = "your own template";
    bool page = false, label = false, count = false, first = false, pitch = false;
    std::istringstream parts(value);
    std::string part;
    // Parts may come in any order, and a repeated part replaces the earlier one. An empty part
    // between two commas matches no branch and is refused.
    while (std::getline(parts, part, ',')) {
        std::string p = trimmed(part);
        const size_t blank = p.find_first_of(" \t");
        const std::string word = lower(p.substr(0, blank));
        // For "page 210 x 297" the word is "page" and the rest "210 x 297". "3 x 10" has no
        // keyword, so it falls through to the branch that reads the whole part as columns by rows.
        const std::string rest = blank == std::string::npos ? "" : p.substr(blank + 1);
        double a = 0, b = 0;
        if (word == "page" && pair(rest, a, b)) {
            t.page_w = a, t.page_h = b, page = true;
        } else if (word == "label" && pair(rest, a, b)) {
            t.label_w = a, t.label_h = b, label = true;
        } else if (word == "first" && pair(rest, a, b)) {
            t.x0 = a, t.y0 = b, first = true;
        } else if (word == "pitch" && pair(rest, a, b)) {
            t.pitch_x = a, t.pitch_y = b, pitch = true;
        } else if (pair(p, a, b) && a == std::floor(a) && b == std::floor(b) && a >= 1 && b >= 1 &&
                   a <= 100 && b <= 100) {
            t.columns = static_cast<int>(a), t.rows = static_cast<int>(b), count = true;
        } else {
            problem = "'" + p.substr(0, 12) + "' in a template";
            return false;
        }
    }
    if (!page || !label || !count || !first) {
        problem = "template: page, label, C x R, first";
        return false;
    }
    // Without a pitch the labels touch: each starts where the one before ends. This waits until
    // all parts are read because the label size may come last.
    if (!pitch) t.pitch_x = t.label_w, t.pitch_y = t.label_h;
    problem = sheet_template_check(t);
    return problem.empty();
}

bool name_valid(const std::string& name) {
    if (name.empty() || name.size() > 20) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

// The list keeps the order of registration, and loading applies it in that order, so the last
// override of a setting wins.
std::vector<std::pair<std::string, std::string>>& overrides() {
    static std::vector<std::pair<std::string, std::string>> given;
    return given;
}

}  // namespace

// An empty name forgets every override given so far.
void sheet_setting_override(const std::string& name, const std::string& value) {
    if (name.empty()) overrides().clear();
    else overrides().emplace_back(name, value);
}

// On failure `s` keeps its former value. A sheet name is checked here for its form only; whether
// such a template exists is settled at the end of sheet_settings_load.
bool sheet_setting_apply(const std::string& name, const std::string& raw, SheetSettings& s,
                         std::string& problem) {
    const std::string key = lower(trimmed(name));
    const std::string value = trimmed(raw);
    double v = 0;
    if (key == "sheet") {
        if (!name_valid(value)) {
            problem = "sheet: a template's name";
            return false;
        }
        s.sheet = value;
    } else if (key == "offset_x" || key == "offset_y") {
        if (!number(value, v) || std::fabs(v) > kMaxOffset) {
            problem = key + ": -100 to 100 mm";
            return false;
        }
        (key == "offset_x" ? s.offset_x : s.offset_y) = v;
    } else if (key == "scale") {
        if (!number(value, v) || v < kMinScale || v > kMaxScale) {
            problem = "scale: 10 to 1000 percent";
            return false;
        }
        s.scale = v;
    } else if (key == "font") {
        if (value.empty() || value.size() > 200) {
            problem = "font: a font and its size";
            return false;
        }
        s.font = value;
    } else if (key == "close_up") {
        const std::string l = lower(value);
        if (l == "yes" || l == "1" || l == "on" || l == "true") s.close_up = true;
        else if (l == "no" || l == "0" || l == "off" || l == "false") s.close_up = false;
        else {
            problem = "close_up: yes or no";
            return false;
        }
    } else if (key == "start") {
        int n = 0;
        if (!whole_number(value, n) || n < 1 || n > kMaxStart) {
            problem = "start: a label number";
            return false;
        }
        s.start = n;
    } else {
        // The name is cut to 20 characters to keep the message short.
        problem = "no setting '" + trimmed(name).substr(0, 20) + "'";
        return false;
    }
    return true;
}

bool sheet_settings_parse(const std::string& text, const std::string& source, SheetSettings& s,
                          std::string& problem) {
    std::istringstream in(text);
    std::string line;
    int number_of_line = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++number_of_line;
        // A # starts a comment anywhere in a line, so no value can contain one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = trimmed(line);
        if (line.empty()) continue;
        // Splits at the first equals sign; later ones belong to the value.
        const size_t equals = line.find('=');
        std::string why;
        bool good = equals != std::string::npos;
        if (!good) why = "not a line name = value";
        std::string name = good ? trimmed(line.substr(0, equals)) : "";
        const std::string value = good ? line.substr(equals + 1) : "";
        if (good && lower(name.substr(0, 9)) == "template ") {
            const std::string own_name = trimmed(name.substr(9));
            SheetTemplate t;
            good = name_valid(own_name);
            if (!good) why = "a template name: 1-20 letters";
            if (good) good = own_template(own_name, value, t, why);
            if (good) {
                // A later definition replaces an earlier one of the same name, so `own` gains no
                // duplicates here.
                for (auto it = s.own.begin(); it != s.own.end();)
                    it = sheet_name_equal(it->name, own_name) ? s.own.erase(it) : it + 1;
                s.own.push_back(t);
            }
        } else if (good) {
            good = sheet_setting_apply(name, value, s, why);
        }
        if (!good && ok) {
            problem = source + " line " + std::to_string(number_of_line) + ": " + why;
            ok = false;
        }
    }
    return ok;
}

bool sheet_settings_load(SheetSettings& s, std::string& problem) {
    s = SheetSettings{};
    bool ok = true;
    std::string path;
    bool exists = false;
    if (!dos::home().empty() && dos::resolve(kSheetSettingsName, path, exists) == 0 && exists) {
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in) {
            text.resize(kMaxFileBytes);
            in.read(&text[0], static_cast<std::streamsize>(kMaxFileBytes));
            text.resize(static_cast<size_t>(in.gcount()));
        }
        // A file shorter than the buffer also ends in a failed read, but with eof set; failure
        // without eof means it could not be opened or read.
        if (!in && !in.eof()) {
            problem = std::string(kSheetSettingsName) + " cannot be read";
            ok = false;
        } else {
            ok = sheet_settings_parse(text, kSheetSettingsName, s, problem);
        }
    }
    for (const Variable& v : kVariables) {
        const char* value = std::getenv(v.variable);
        if (!value) continue;
        std::string why;
        // The setting is applied before `ok` is tested, so variables after a failed one still take
        // effect.
        if (!sheet_setting_apply(v.setting, value, s, why) && ok) {
            problem = std::string(v.variable) + ": " + why;
            ok = false;
        }
    }
    for (const auto& o : overrides()) {
        std::string why;
        if (!sheet_setting_apply(o.first, o.second, s, why) && ok) {
            // The messages for known settings begin with the key, so the prefix makes "--scale: 10
            // to 1000 percent".
            problem = "--" + why;
            ok = false;
        }
    }
    // Checked last, since any layer may choose the sheet and the file may define it after naming
    // it. An earlier problem is not overwritten.
    if (ok && !sheet_template_find(s, s.sheet)) {
        problem = "No label sheet " + s.sheet + ": see penroster --sheets";
        ok = false;
    }
    return ok;
}

// The user's own templates come first, so one can take the place of a built-in of the same name. A
// pointer into `s.own` holds only until that vector changes or `s` is gone.
const SheetTemplate* sheet_template_find(const SheetSettings& s, const std::string& name) {
    for (const SheetTemplate& t : s.own)
        if (sheet_name_equal(t.name, name)) return &t;
    for (const SheetTemplate& t : sheet_templates())
        if (sheet_name_equal(t.name, name)) return &t;
    return nullptr;
}

}  // namespace machine
