// The sheet printer: label jobs and text laid onto PDF pages with cairo and pango.
#include "platform/machine/sheet_printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pango/pangocairo.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/host/host_files.h"
#include "platform/host/utf8.h"
#include "platform/machine/printer.h"
#include "platform/machine/shell_command.h"

namespace machine {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kLetterW = 215.9, kLetterH = 279.4;
constexpr int kCommandWaitMs = 2000;  // a command's exit at the end of its job
constexpr int kShutdownWaitMs = 900;  // commands still running, at exit
constexpr int kTextLines = 66;        // lines of a text page
constexpr int kTextColumns = 80;      // columns a text page holds at least
constexpr double kTextMarginMm = 10.0;
constexpr double kTextPitchMm = 2.54;  // 10 characters to the inch
constexpr uint8_t kEsc = 0x1B, kFormFeed = 0x0C;

// One character cell of a text page.
struct Cell {
    uint8_t code = ' ';
    bool bold = false;
};

// Pango on one cairo context: one layout reused for every text drawn there.
struct Typesetter {
    PangoLayout* layout = nullptr;
    PangoFontDescription* font = nullptr;
    double nominal = 10;  // points
    double size = 0;      // the size the layout holds now
    bool wrapped = false;

    void open(cairo_t* cr, const std::string& font_name) {
        close();
        layout = pango_cairo_create_layout(cr);
        PangoContext* context = pango_layout_get_context(layout);
        pango_cairo_context_set_resolution(context, 72);  // a point is a unit of user space
        cairo_font_options_t* options = cairo_font_options_create();
        // Metrics not hinted: a text's width grows with its size in proportion, so a size
        // computed to fit does fit.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_layout_context_changed(layout);
        font = pango_font_description_from_string(font_name.c_str());
        const int given = pango_font_description_get_size(font);
        nominal = given > 0 ? static_cast<double>(given) / PANGO_SCALE : 10.0;
        if (pango_font_description_get_size_is_absolute(font)) nominal = given / PANGO_SCALE;
        if (nominal < 1 || nominal > 200) nominal = 10;
        size = 0;
        wrapped = false;
    }
    void close() {
        if (layout) g_object_unref(layout);
        if (font) pango_font_description_free(font);
        layout = nullptr;
        font = nullptr;
    }
    void set_size(double points) {
        if (points == size) return;
        size = points;
        pango_font_description_set_size(font, static_cast<gint>(points * PANGO_SCALE));
        pango_layout_set_font_description(layout, font);
    }
    void set_wrap(double width) {
        if (width < 0 && !wrapped) return;
        wrapped = width >= 0;
        pango_layout_set_width(layout, wrapped ? static_cast<int>(width * PANGO_SCALE) : -1);
        if (wrapped) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    void measure(double& w, double& h) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        w = static_cast<double>(logical.width) / PANGO_SCALE;
        h = static_cast<double>(logical.height) / PANGO_SCALE;
    }
    ~Typesetter() { close(); }
};

// A label's text fitted into a box of `w` x `h` points and drawn with its top-left at x, y:
// the nominal size when it fits, else smaller in proportion down to kMinimumPoints, then
// wrapped at the box's width, then smaller again until every line fits (nothing is cut).
// Sizes go in steps of kSizeStep, so a long job sets its text in a few sizes only: the fonts
// the caches keep stay few, and the memory stays flat however many labels there are.
constexpr double kSizeStep = 0.25;

double stepped_down(double points) { return std::floor(points / kSizeStep) * kSizeStep; }

void draw_fitted(cairo_t* cr, Typesetter& t, const std::string& text, double x, double y, double w,
                 double h) {
    pango_layout_set_text(t.layout, text.data(), static_cast<int>(text.size()));
    t.set_wrap(-1);
    t.set_size(t.nominal);
    double tw = 0, th = 0;
    t.measure(tw, th);
    if (tw > w || th > h) {
        const double f = std::fmin(w / tw, h / th);
        t.set_size(std::fmax(kMinimumPoints, stepped_down(t.nominal * f)));
        t.measure(tw, th);
        while (t.size > kMinimumPoints && (tw > w || th > h)) {
            t.set_size(std::fmax(kMinimumPoints, t.size - kSizeStep));
            t.measure(tw, th);
        }
        if (tw > w || th > h) {
            t.set_wrap(w);
            t.measure(tw, th);
            for (int i = 0; i < 40 && th > h && t.size > kSizeStep; ++i) {
                t.set_size(std::fmax(kSizeStep, stepped_down(t.size * std::fmin(0.97, h / th))));
                t.measure(tw, th);
            }
        }
    }
    cairo_move_to(cr, x, y + (h - th) / 2);
    pango_cairo_show_layout(cr, t.layout);
}

// The rectangle of label `slot` (0-based on the page), in mm.
void label_rect(const SheetTemplate& t, int slot, double& x, double& y) {
    x = t.x0 + (slot % t.columns) * t.pitch_x;
    y = t.y0 + (slot / t.columns) * t.pitch_y;
}

// The page's transform: the settings' offsets and scale, in points, over `base` (the
// surface's points to device).
void set_page_matrix(cairo_t* cr, double base, const SheetSettings& s) {
    cairo_identity_matrix(cr);
    cairo_scale(cr, base, base);
    cairo_translate(cr, s.offset_x * kPointsPerMm, s.offset_y * kPointsPerMm);
    cairo_scale(cr, s.scale / 100, s.scale / 100);
}

void draw_label(cairo_t* cr, double base, Typesetter& t, const SheetTemplate& tp,
                const SheetSettings& s, int slot, const std::string& text) {
    double x = 0, y = 0;
    label_rect(tp, slot, x, y);
    const double pad_x = std::fmin(2.5, tp.label_w * 0.06);
    const double pad_y = std::fmin(1.5, tp.label_h * 0.08);
    set_page_matrix(cr, base, s);
    cairo_set_source_rgb(cr, 0, 0, 0);
    draw_fitted(cr, t, text, (x + pad_x) * kPointsPerMm, (y + pad_y) * kPointsPerMm,
                (tp.label_w - 2 * pad_x) * kPointsPerMm, (tp.label_h - 2 * pad_y) * kPointsPerMm);
}

void cross(cairo_t* cr, double x, double y, double arm) {
    cairo_move_to(cr, x - arm, y);
    cairo_line_to(cr, x + arm, y);
    cairo_move_to(cr, x, y - arm);
    cairo_line_to(cr, x, y + arm);
}

std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Rulers in mm along the top and the left edge of the paper: a tick every mm, longer every
// 5 mm, numbered every 10 mm. They are not moved by the offsets: they measure the sheet.
void draw_rulers(cairo_t* cr, double base, Typesetter& t, const SheetTemplate& tp) {
    cairo_identity_matrix(cr);
    cairo_scale(cr, base * kPointsPerMm, base * kPointsPerMm);
    cairo_set_line_width(cr, 0.15);
    for (int mm = 0; mm <= static_cast<int>(tp.page_w); ++mm) {
        const double len = mm % 10 == 0 ? 4.5 : mm % 5 == 0 ? 3.0 : 1.5;
        cairo_move_to(cr, mm, 0);
        cairo_line_to(cr, mm, len);
    }
    for (int mm = 0; mm <= static_cast<int>(tp.page_h); ++mm) {
        const double len = mm % 10 == 0 ? 4.5 : mm % 5 == 0 ? 3.0 : 1.5;
        cairo_move_to(cr, 0, mm);
        cairo_line_to(cr, len, mm);
    }
    cairo_stroke(cr);
    cairo_identity_matrix(cr);
    cairo_scale(cr, base, base);
    t.set_wrap(-1);
    t.set_size(5);
    for (int mm = 10; mm < static_cast<int>(tp.page_w) - 3; mm += 10) {
        const std::string n = std::to_string(mm);
        pango_layout_set_text(t.layout, n.c_str(), -1);
        cairo_move_to(cr, (mm + 0.4) * kPointsPerMm, 3.2 * kPointsPerMm);
        pango_cairo_show_layout(cr, t.layout);
    }
    // Down the left edge the numbers stand under their tick, clear of the first column of
    // labels (which may begin 4.6 mm from the edge).
    t.set_size(4);
    for (int mm = 10; mm < static_cast<int>(tp.page_h) - 3; mm += 10) {
        const std::string n = std::to_string(mm);
        pango_layout_set_text(t.layout, n.c_str(), -1);
        cairo_move_to(cr, 1.7 * kPointsPerMm, (mm + 0.3) * kPointsPerMm);
        pango_cairo_show_layout(cr, t.layout);
    }
}

void draw_calibration(cairo_t* cr, double base, Typesetter& t, const SheetTemplate& tp,
                      const SheetSettings& s) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    draw_rulers(cr, base, t, tp);
    set_page_matrix(cr, base, s);
    cairo_scale(cr, kPointsPerMm, kPointsPerMm);
    cairo_set_line_width(cr, 0.2);
    const int count = tp.labels_per_page();
    for (int slot = 0; slot < count; ++slot) {
        double x = 0, y = 0;
        label_rect(tp, slot, x, y);
        cairo_rectangle(cr, x, y, tp.label_w, tp.label_h);
        const double arm = std::fmin(2.0, std::fmin(tp.label_w, tp.label_h) / 8);
        cross(cr, x, y, arm);
        cross(cr, x + tp.label_w, y, arm);
        cross(cr, x, y + tp.label_h, arm);
        cross(cr, x + tp.label_w, y + tp.label_h, arm);
    }
    cairo_stroke(cr);
    // The settings in use, in the first label; the others carry their number.
    const std::string settings = "Template " + tp.name + "\nOffset x " + fixed(s.offset_x, 1) +
                                 " mm, y " + fixed(s.offset_y, 1) + " mm\nScale " +
                                 fixed(s.scale, 1) + " %\nFont " + s.font;
    for (int slot = 0; slot < count; ++slot)
        draw_label(cr, base, t, tp, s, slot, slot == 0 ? settings : std::to_string(slot + 1));
}

// What the first page of a job held, for the preview image.
struct PageRecord {
    bool calibration = false;
    std::vector<std::pair<int, std::string>> labels;  // slot, text
};

struct SheetState {
    bool chosen = false;
    bool command = false;
    std::string target;  // the PDF file's path, or the command
    // The job.
    bool held = false;  // a label job is under way
    SheetSettings settings;
    SheetTemplate tmpl;
    int start_slot = 0;
    int slot = 0;       // the next label's place on the page
    int next_free = 0;  // 1-based, 0 until a job has printed
    bool page_open = false;
    int pages = 0;
    // The document.
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Typesetter type;
    Typesetter mono;
    int fd = -1;
    std::string temp_path;  // the file written beside the target ("" for a command)
    bool write_failed = false;
    int write_errno = 0;
    uint8_t fault = 0;
    // A text job (bytes): the page being set.
    std::vector<std::vector<Cell>> text;
    size_t line = 0, column = 0;
    bool bold = false, after_esc = false, text_visible = false;
    double text_page_w = 0, text_page_h = 0;
    // Commands of ended jobs still running.
    std::vector<pid_t> running;
    bool failed_unseen = false;
    uint8_t lost = 0;          // the fault that lost the job's document, until the job ends
    bool has_failure = false;  // `failure` not told yet
    PrintCommandFailure failure;
    // The preview.
    std::string preview_path;
    double preview_dpi = 150;
    PageRecord first_page;
    bool recording = false;
};

SheetState& sheet() {
    static SheetState state;
    return state;
}

cairo_status_t write_stream(void* closure, const unsigned char* data, unsigned int length) {
    SheetState& s = *static_cast<SheetState*>(closure);
    if (s.write_failed) return CAIRO_STATUS_WRITE_ERROR;
    size_t written = 0;
    if (!host_write_all(s.fd, data, length, written)) {
        s.write_failed = true;
        s.write_errno = errno;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

uint8_t fault_of(int err) {
    return err == ENOSPC || err == EDQUOT ? kPrinterOutOfPaper : kPrinterIoError;
}

// The file the document is written to: beside the target file (renamed over it at the end),
// or for a command a file of its own that is already unlinked.
bool open_output(SheetState& s) {
    if (s.command) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/penroster-sheet-XXXXXX";
        s.fd = mkostemp(&pattern[0], O_CLOEXEC);
        if (s.fd < 0) return false;
        ::unlink(pattern.c_str());
        s.temp_path.clear();
        return true;
    }
    if (s.target.empty()) {
        // No file: the document is made and dropped (a preview of its first page only).
        s.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        s.temp_path.clear();
        return s.fd >= 0;
    }
    struct stat st {};
    if (::stat(s.target.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0))
        return false;  // a directory, a device, or a file no one may write
    // Through the host's file calls, as every printer file is opened (the failure seam).
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            s.target + ".new" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        s.fd = host_file_calls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (s.fd >= 0) {
            s.temp_path = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void close_output(SheetState& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    if (!s.temp_path.empty()) ::unlink(s.temp_path.c_str());
    s.temp_path.clear();
}

// Opens the document at the first page of a job; false with the fault set when the output
// cannot be opened.
bool open_document(SheetState& s, double page_w, double page_h) {
    if (s.surface) return true;
    if (!open_output(s)) {
        s.fault = fault_of(errno);
        return false;
    }
    s.write_failed = false;
    s.surface = cairo_pdf_surface_create_for_stream(write_stream, &s, page_w * kPointsPerMm,
                                                    page_h * kPointsPerMm);
    cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATOR, "PENROSTER");
    s.cr = cairo_create(s.surface);
    s.type.open(s.cr, s.settings.font);
    s.mono.open(s.cr, "Monospace 10");
    s.pages = 0;
    s.fault = 0;
    return true;
}

void discard_document(SheetState& s) {
    s.type.close();
    s.mono.close();
    if (s.cr) cairo_destroy(s.cr);
    if (s.surface) cairo_surface_destroy(s.surface);
    s.cr = nullptr;
    s.surface = nullptr;
    s.page_open = false;
    close_output(s);
}

void end_page(SheetState& s) {
    if (!s.page_open) return;
    cairo_show_page(s.cr);
    s.page_open = false;
    s.recording = false;
    ++s.pages;
}

bool begin_page(SheetState& s, double page_w, double page_h) {
    if (s.page_open) return true;
    if (!open_document(s, page_w, page_h)) return false;
    cairo_pdf_surface_set_size(s.surface, page_w * kPointsPerMm, page_h * kPointsPerMm);
    s.page_open = true;
    s.recording = s.pages == 0 && !s.preview_path.empty();
    return true;
}

// The first page again, as an image.
void write_preview(SheetState& s) {
    if (s.preview_path.empty() || (!s.first_page.calibration && s.first_page.labels.empty()))
        return;
    const double base = s.preview_dpi / 72.0;
    const int w = static_cast<int>(std::ceil(s.tmpl.page_w * kPointsPerMm * base));
    const int h = static_cast<int>(std::ceil(s.tmpl.page_h * kPointsPerMm * base));
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    Typesetter t;
    t.open(cr, s.settings.font);
    if (s.first_page.calibration) draw_calibration(cr, base, t, s.tmpl, s.settings);
    for (const auto& label : s.first_page.labels)
        draw_label(cr, base, t, s.tmpl, s.settings, label.first, label.second);
    t.close();
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(image, s.preview_path.c_str()) != CAIRO_STATUS_SUCCESS)
        s.fault = kPrinterIoError;
    cairo_surface_destroy(image);
    s.first_page = PageRecord{};
}

// --- text pages ------------------------------------------------------------------------

void text_reset(SheetState& s) {
    s.text.assign(kTextLines, std::vector<Cell>());
    s.line = s.column = 0;
    s.text_visible = false;
}

void text_page_size(SheetState& s) {
    SheetSettings settings;
    std::string problem;
    sheet_settings_load(settings, problem);  // a bad setting leaves the others and the default
    const SheetTemplate* t = sheet_template_find(settings, settings.sheet);
    s.text_page_w = kLetterW, s.text_page_h = kLetterH;
    if (t && t->kind != SheetKind::kContinuous)
        s.text_page_w = t->page_w, s.text_page_h = t->page_h;
    s.settings = settings;
}

// Sets the page of text held so far, when it shows anything.
void flush_text_page(SheetState& s) {
    if (!s.text_visible) {
        text_reset(s);
        return;
    }
    if (!begin_page(s, s.text_page_w, s.text_page_h)) return;
    const double printable_w = s.text_page_w - 2 * kTextMarginMm;
    const double pitch = std::fmin(kTextPitchMm, printable_w / kTextColumns);
    const double line_h = (s.text_page_h - 2 * kTextMarginMm) / kTextLines;
    cairo_identity_matrix(s.cr);
    cairo_set_source_rgb(s.cr, 0, 0, 0);
    Typesetter& t = s.mono;
    t.set_wrap(-1);
    // The size at which one character of the monospaced font is one pitch wide.
    t.set_size(10);
    pango_layout_set_text(t.layout, "M", 1);
    double mw = 0, mh = 0;
    t.measure(mw, mh);
    t.set_size(10 * pitch * kPointsPerMm / mw);
    for (size_t row = 0; row < s.text.size(); ++row) {
        const std::vector<Cell>& cells = s.text[row];
        size_t end = cells.size();
        while (end > 0 && cells[end - 1].code == ' ') --end;
        if (end == 0) continue;
        std::string utf8;
        PangoAttrList* attrs = pango_attr_list_new();
        for (size_t c = 0; c < end;) {
            const size_t run_start = utf8.size();
            const bool bold = cells[c].bold;
            while (c < end && cells[c].bold == bold) {
                const char code = static_cast<char>(cells[c].code);
                utf8 += cells[c].code == ' ' ? std::string(" ") : cp437_text_to_utf8(&code, 1);
                ++c;
            }
            if (bold) {
                PangoAttribute* a = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
                a->start_index = static_cast<guint>(run_start);
                a->end_index = static_cast<guint>(utf8.size());
                pango_attr_list_insert(attrs, a);
            }
        }
        pango_layout_set_text(t.layout, utf8.data(), static_cast<int>(utf8.size()));
        pango_layout_set_attributes(t.layout, attrs);
        pango_attr_list_unref(attrs);
        cairo_move_to(s.cr, kTextMarginMm * kPointsPerMm,
                      (kTextMarginMm + row * line_h) * kPointsPerMm);
        pango_cairo_show_layout(s.cr, t.layout);
        pango_layout_set_attributes(t.layout, nullptr);
    }
    end_page(s);
    text_reset(s);
}

void text_byte(SheetState& s, uint8_t byte) {
    if (s.text.empty()) text_reset(s);
    if (s.after_esc) {
        s.after_esc = false;
        if (byte == 'G') s.bold = true;
        else if (byte == 'H') s.bold = false;
        return;
    }
    switch (byte) {
        case kEsc: s.after_esc = true; return;
        case '\r': s.column = 0; return;
        case '\n':
            if (++s.line >= kTextLines) flush_text_page(s);
            return;
        case kFormFeed:
            flush_text_page(s);
            s.column = 0;
            return;
        case '\t': s.column = (s.column / 8 + 1) * 8; return;
        case '\b':
            if (s.column > 0) --s.column;
            return;
        default: break;
    }
    if (byte < 0x20 || s.column >= 4 * kTextColumns) return;
    std::vector<Cell>& row = s.text[s.line];
    if (row.size() <= s.column) row.resize(s.column + 1);
    row[s.column].code = byte;
    row[s.column].bold = s.bold;
    ++s.column;
    if (byte != ' ') s.text_visible = true;
}

// --- the end of a job -----------------------------------------------------------------

// A command that ended with `status` (waitpid's) and failed, kept to be told.
void command_failed(SheetState& s, int status) {
    s.failed_unseen = true;
    s.has_failure = true;
    s.failure = PrintCommandFailure{};
    if (WIFSIGNALED(status)) {
        s.failure.kind = PrintCommandFailure::kSignalled;
        s.failure.code = WTERMSIG(status);
    } else {
        s.failure.kind = PrintCommandFailure::kExited;
        s.failure.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    }
}

void reap_running(SheetState& s, int wait_ms) {
    for (auto it = s.running.begin(); it != s.running.end();) {
        int status = 0;
        const int r = shell_command_wait(*it, wait_ms, &status);
        if (r < 0) {
            ++it;
            continue;
        }
        if (r == 0) command_failed(s, status);
        it = s.running.erase(it);
    }
}

// Writes the document out: the file put in place of the target, or the command started on it.
uint8_t finish_document(SheetState& s) {
    if (!s.surface) return 0;
    end_page(s);
    s.type.close();
    s.mono.close();
    cairo_destroy(s.cr);
    s.cr = nullptr;
    cairo_surface_finish(s.surface);
    const bool drawn = s.pages > 0;
    const bool ok = !s.write_failed && cairo_surface_status(s.surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s.surface);
    s.surface = nullptr;
    uint8_t fault = ok ? 0 : fault_of(s.write_errno);
    if (ok && drawn && !s.command && s.target.empty()) {
        // dropped: nothing to put in place
    } else if (ok && drawn && !s.command) {
        if (host_file_calls().fsync(s.fd) != 0 ||
            host_file_calls().rename(s.temp_path.c_str(), s.target.c_str()) != 0)
            fault = fault_of(errno);
        else s.temp_path.clear();
    } else if (ok && drawn) {
        ::lseek(s.fd, 0, SEEK_SET);
        const pid_t pid = shell_command_start(s.target, s.fd);
        if (pid < 0) {
            fault = kPrinterIoError;
            s.has_failure = true;
            s.failure = PrintCommandFailure{};
            s.failure.kind = PrintCommandFailure::kCouldNotStart;
            s.failure.code = errno;
        } else {
            int status = 0;
            const int r = shell_command_wait(pid, kCommandWaitMs, &status);
            if (r == 0) {
                command_failed(s, status);
                s.failed_unseen = false;  // told by the status this job end returns
                fault = kPrinterIoError;
            }
            if (r < 0) s.running.push_back(pid);
        }
    }
    close_output(s);
    return fault;
}

uint8_t status_of(SheetState& s) {
    reap_running(s, 0);
    if (s.failed_unseen) {
        s.failed_unseen = false;
        return kPrinterIoError;
    }
    return s.fault ? s.fault : kPrinterReady;
}

// Whether the target can take a document now: its directory writable, the file (if there)
// a writable regular file.
bool target_writable(const SheetState& s) {
    if (s.command || s.target.empty()) return true;
    struct stat st {};
    if (::stat(s.target.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
               ::access(s.target.c_str(), W_OK) == 0;
    const size_t slash = s.target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : s.target.substr(0, slash + 1);
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string trimmed_right(const std::string& line) {
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\0')) --end;
    return line.substr(0, end);
}

}  // namespace

void sheet_printer_configure(const std::string& target) {
    SheetState& s = sheet();
    if (s.chosen) sheet_shutdown();
    s = SheetState{};
    if (target.compare(0, 4, "pdf:") != 0) return;
    std::string rest = target.substr(4);
    s.chosen = true;
    if (!rest.empty() && rest[0] == '|') {
        s.command = true;
        s.target = rest.substr(1);
    } else if (rest.empty()) {
        s.target.clear();
    } else if (rest[0] != '/') {
        char cwd[PATH_MAX];
        s.target = getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + rest : rest;
    } else {
        s.target = rest;
    }
}

bool sheet_printer_chosen() { return sheet().chosen; }

bool sheet_printer_present(std::string& problem) {
    problem.clear();
    return true;  // linked in
}

bool sheet_job_begin(const LabelLayout& layout, std::string& problem) {
    SheetState& s = sheet();
    if (s.surface && !s.held) s.fault = finish_document(s);  // a text job before it
    text_reset(s);
    SheetSettings settings;
    if (!sheet_settings_load(settings, problem)) return false;
    const bool named = !sheet_name_equal(settings.sheet, kDefaultSheet);
    const SheetTemplate* t = sheet_template_find(settings, settings.sheet);
    SheetTemplate chosen = *t;
    if (layout.card_width_code >= 0 && !named)
        chosen = *sheet_template_find(settings, layout.card_width_code == 4 ? "5386" : "5385");
    if (chosen.kind == SheetKind::kContinuous)
        chosen =
            continuous_form(layout.across, layout.width_in, layout.pitch_chars, layout.row_lines);
    const bool same_sheet = s.next_free > 0 && sheet_name_equal(chosen.name, s.tmpl.name) &&
                            chosen.labels_per_page() == s.tmpl.labels_per_page();
    if (!same_sheet) s.next_free = 0;
    s.settings = settings;
    s.tmpl = chosen;
    s.held = true;
    s.slot = s.start_slot = sheet_next_free_label() - 1;
    return true;
}

bool sheet_job_held() { return sheet().held; }

const SheetTemplate& sheet_job_template() { return sheet().tmpl; }
const SheetSettings& sheet_job_settings() { return sheet().settings; }

int sheet_next_free_label() {
    const SheetState& s = sheet();
    const int per_page = s.tmpl.labels_per_page();
    int n = s.next_free > 0 ? s.next_free : s.settings.start;
    if (n < 1 || n > per_page) n = 1;
    return n;
}

void sheet_job_start_at(int label) {
    SheetState& s = sheet();
    const int per_page = s.tmpl.labels_per_page();
    s.slot = s.start_slot = label >= 1 && label <= per_page ? label - 1 : 0;
}

bool sheet_put_label(const std::vector<std::string>& lines) {
    SheetState& s = sheet();
    if (s.slot >= s.tmpl.labels_per_page()) {
        end_page(s);
        s.slot = 0;
    }
    if (!begin_page(s, s.tmpl.page_w, s.tmpl.page_h)) return false;
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        const std::string t = trimmed_right(line);
        if (t.empty() && s.settings.close_up) continue;
        kept.push_back(t);
    }
    while (!kept.empty() && kept.back().empty()) kept.pop_back();
    std::string text;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) text += '\n';
        text += cp437_text_to_utf8(kept[i].data(), kept[i].size());
    }
    if (!text.empty()) draw_label(s.cr, 1.0, s.type, s.tmpl, s.settings, s.slot, text);
    if (s.recording) s.first_page.labels.emplace_back(s.slot, text);
    ++s.slot;
    s.next_free = s.slot >= s.tmpl.labels_per_page() ? 1 : s.slot + 1;
    return true;
}

bool sheet_put_calibration() {
    SheetState& s = sheet();
    end_page(s);
    if (!begin_page(s, s.tmpl.page_w, s.tmpl.page_h)) return false;
    draw_calibration(s.cr, 1.0, s.type, s.tmpl, s.settings);
    if (s.recording) s.first_page.calibration = true;
    end_page(s);
    return true;
}

uint8_t sheet_send_byte(uint8_t byte) {
    SheetState& s = sheet();
    if (s.held) return status_of(s);  // a label job's own line ends: nothing to set
    if (!s.surface && s.text_page_w == 0) text_page_size(s);
    text_byte(s, byte);
    return status_of(s);
}

uint8_t sheet_status() {
    SheetState& s = sheet();
    if (s.fault == 0 && !s.surface && !target_writable(s)) return kPrinterIoError;
    if (s.fault && !s.surface) {
        // The output could not be opened: the next label or page tries again.
        const uint8_t fault = s.fault;
        s.fault = 0;
        return fault;
    }
    return status_of(s);
}

uint8_t sheet_finish() {
    SheetState& s = sheet();
    if (!s.held) flush_text_page(s);
    const uint8_t fault = finish_document(s);
    if (s.held && s.pages > 0) write_preview(s);
    s.first_page = PageRecord{};
    s.held = false;
    s.fault = 0;
    s.text_page_w = 0;
    text_reset(s);
    // A document that could not be written is lost: every status of this job end says so, a
    // retry included, until the job is ended.
    if (fault) s.lost = fault;
    if (s.lost) return s.lost;
    return status_of(s);
}

uint8_t sheet_end_job() {
    SheetState& s = sheet();
    const uint8_t finished = sheet_finish();
    s.lost = 0;
    return finished;
}

void sheet_shutdown() {
    SheetState& s = sheet();
    if (!s.chosen) return;
    if (s.held || s.surface || s.text_visible) sheet_end_job();
    reap_running(s, kShutdownWaitMs);
    discard_document(s);
}

bool sheet_job_failure(PrintCommandFailure& out) {
    SheetState& s = sheet();
    if (!s.has_failure) return false;
    s.has_failure = false;
    out = s.failure;
    return true;
}

void sheet_set_preview(const std::string& png_path, double dpi) {
    sheet().preview_path = png_path;
    sheet().preview_dpi = dpi;
}

}  // namespace machine

// Fontconfig, under pango, keeps the fonts it has found to the end of the process by design:
// in a build with the leak checker, those are not counted as leaks, and not listed at exit
// either (a script reads the program's standard error).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
