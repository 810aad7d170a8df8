// The terminal front end on ncursesw: start and stop, painting, keys, bell, clock, signals.
#include "platform/terminal/terminal_host.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "platform/machine/keyring.h"
#include "platform/terminal/colours.h"
#include "platform/terminal/keydecode.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/signals.h"

namespace machine {
namespace {

constexpr uint64_t kPitHz = 1193180;     // the timer's input clock
constexpr uint64_t kPitDivisor = 65536;  // ticks are the clock divided by 65536: 18.2065/s
constexpr uint64_t kNsPerSecond = 1000000000;
constexpr uint64_t kPaintIntervalNs = 50 * 1000000ull;  // while busy, paint at most this far apart
constexpr uint64_t kInputIntervalNs = 10 * 1000000ull;  // while busy, look for keys this often
constexpr unsigned kWritesPerClockLook = 16;  // video writes between looks at the paint clock
constexpr int kExitConfig = 78;               // EX_CONFIG: no usable terminal
constexpr uint16_t kCtrlCKey = 0x2E03;        // Ctrl+C as the PC keyboard gives it
// The xterm window-size request (CSI 8 ; rows ; columns t), asked once at start when the
// terminal is smaller than the page, and how long its answer (a resize) is waited for.
constexpr const char* kAskForPageSize = "\x1b[8;25;80t";
constexpr int kPageSizeWaitMs = 300;

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * kNsPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t ticks_in(uint64_t ns) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ns) * kPitHz /
                                 (static_cast<unsigned __int128>(kPitDivisor) * kNsPerSecond));
}

// The first nanosecond of tick `tick`.
uint64_t tick_start(uint64_t tick) {
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(tick) * kPitDivisor * kNsPerSecond;
    return static_cast<uint64_t>((scaled + kPitHz - 1) / kPitHz);
}

bool codeset_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The glyphs need a UTF-8 character type. A C or POSIX locale (plain ASCII, common in
// containers and over ssh) falls back to C.UTF-8: its terminal is almost always UTF-8. A
// locale with another character set of its own is kept, and the terminal gets what fits.
bool use_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    if (codeset_is_utf8()) return true;
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "ANSI_X3.4-1968") != 0) return false;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) && codeset_is_utf8()) return true;
    std::setlocale(LC_CTYPE, "");
    return false;
}

std::string terminfo_string(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

void append_bounded(TerminalRestore& restore, const std::string& text) {
    const size_t room = sizeof restore.sequence - restore.length;
    const size_t n = std::min(room, text.size());
    std::memcpy(restore.sequence + restore.length, text.data(), n);
    restore.length += n;
}

void write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// How attributes become ncurses colour pairs.
enum class PairScheme {
    None,   // no colours: the terminal's own, with bold, underline and reverse
    Full,   // 128 pairs: 16 foregrounds on 8 backgrounds
    Eight,  // 63 pairs: 8 on 8, the bright foregrounds bold
};

// The terminal as the painter's target.
class CursesTarget final : public PaintTarget {
public:
    PairScheme scheme = PairScheme::None;
    Palette palette = Palette::Ansi8;
    int pairs_available = 0;

    int rows() const override { return getmaxy(stdscr); }
    int columns() const override { return getmaxx(stdscr); }
    void clear() override {
        erase();
        clearok(curscr, TRUE);
    }
    void put(int row, int column, char32_t glyph, const CellLook& look) override {
        attr_t attributes = A_NORMAL;
        short pair = 0;
        style(look, attributes, pair);
        wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
        // A glyph the terminal's character set cannot show in one cell would shift the row.
        if (wcwidth(text[0]) != 1) text[0] = L'?';
        cchar_t cell;
        setcchar(&cell, text, attributes, pair, nullptr);
        mvadd_wchnstr(row, column, &cell, 1);
    }
    void text(int row, int column, std::string_view ascii) override {
        attrset(A_NORMAL);
        mvaddnstr(row, column, ascii.data(), static_cast<int>(ascii.size()));
    }
    void cursor(int row, int column, bool visible) override {
        cursor_row_ = row;
        cursor_column_ = column;
        if (visible != cursor_shown_ || !cursor_known_) curs_set(visible ? 1 : 0);
        cursor_shown_ = visible;
        cursor_known_ = true;
    }
    void flush() override {
        move(cursor_row_, cursor_column_);
        refresh();
    }
    void forget_cursor() { cursor_known_ = false; }

    // Sets up the colour pairs for the scheme; false when the terminal has too few.
    bool set_up_pairs() {
        if (scheme == PairScheme::Full) {
            for (int bg = 0; bg < 8; ++bg)
                for (int fg = 0; fg < 16; ++fg)
                    if (init_extended_pair(1 + bg * 16 + fg, terminal_colour(fg, palette),
                                           terminal_colour(bg, palette)) == ERR)
                        return false;
            return true;
        }
        if (scheme == PairScheme::Eight) {
            for (int index = 0; index < 64 && index + 1 < pairs_available; ++index)
                if (init_pair(static_cast<short>(index + 1),
                              static_cast<short>(cga_to_ansi(index % 8)),
                              static_cast<short>(cga_to_ansi(index / 8))) == ERR)
                    return false;
            return true;
        }
        return true;
    }

private:
    void style(const CellLook& look, attr_t& attributes, short& pair) const {
        if (look.bold) attributes |= A_BOLD;
        if (look.underline) attributes |= A_UNDERLINE;
        if (look.reverse) attributes |= A_REVERSE;
        if (look.blink) attributes |= A_BLINK;
        if (!look.coloured || scheme == PairScheme::None) return;
        int fg = look.foreground & 0x0F;
        const int bg = look.background & 0x07;
        if (look.invisible) fg = bg == 0 ? 7 : 0;  // a blank: only the background shows
        if (scheme == PairScheme::Full) {
            pair = static_cast<short>(1 + bg * 16 + fg);
            return;
        }
        if (fg >= 8) attributes |= A_BOLD;
        int index = bg * 8 + (fg & 7);
        // A terminal with 64 pairs has 63 to give: bright white on grey borrows black on grey.
        if (index + 1 >= pairs_available) index = bg * 8;
        pair = static_cast<short>(index + 1);
    }

    int cursor_row_ = 0, cursor_column_ = 0;
    bool cursor_shown_ = false;
    bool cursor_known_ = false;
};

TerminalHost* g_active = nullptr;

void stop_at_exit() {
    if (g_active) g_active->stop();
}

}  // namespace

struct TerminalHost::State {
    bool active = false;
    bool colour = false;
    bool utf8 = true;
    int in_fd = -1, out_fd = -1;
    int own_tty_fd = -1;  // /dev/tty when we opened it
    FILE* out_file = nullptr;
    FILE* in_file = nullptr;
    SCREEN* screen = nullptr;
    termios shell_mode{};
    bool have_shell_mode = false;
    std::string keys_on, keys_off;  // xterm's modifyOtherKeys, so Ctrl+Enter can be told apart
    uint64_t start_ns = 0;
    uint64_t tick_base = 0;
    uint64_t last_paint_ns = 0;
    uint64_t last_input_ns = 0;
    unsigned video_writes = 0;  // counts busy() calls, to look at the clock every so often
    bool sounding = false;
    bool hung_up = false;
    bool quit_at_notice = false;  // Ctrl+C was typed while the too-small notice showed
    CursesTarget target;
    std::unique_ptr<Painter> painter;
    std::unique_ptr<KeyDecoder> decoder;

    uint64_t now_ms() const { return (monotonic_ns() - start_ns) / 1000000; }
};

namespace {

using State = TerminalHost::State;

TerminalStart refuse(const std::string& message) {
    TerminalStart result;
    result.ok = false;
    result.exit_status = kExitConfig;
    result.message = message;
    return result;
}

// Takes the terminal's file descriptors: standard input and output when both are the terminal,
// else the process's controlling terminal.
bool open_terminal(State& s) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        s.in_fd = STDIN_FILENO;
        s.out_fd = STDOUT_FILENO;
        return true;
    }
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    s.own_tty_fd = s.in_fd = s.out_fd = fd;
    return true;
}

void close_terminal(State& s) {
    if (s.out_file) std::fclose(s.out_file);
    if (s.in_file) std::fclose(s.in_file);
    s.out_file = s.in_file = nullptr;
    if (s.own_tty_fd >= 0) close(s.own_tty_fd);
    s.own_tty_fd = s.in_fd = s.out_fd = -1;
}

// Raw keys, with two exceptions: Ctrl+Z still suspends (the tty's SUSP character raises
// SIGTSTP), while Ctrl+C and Ctrl+\ are keys like any other.
void set_key_mode(State& s) {
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);  // the decoder reads the bytes itself
    // No meta(): raw mode already passes all eight bits, and meta() would send smm, which
    // makes an xterm set the eighth bit for Alt (Alt+A arriving as an accented letter).
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    termios mode{};
    if (tcgetattr(s.out_fd, &mode) == 0) {
        mode.c_lflag |= ISIG;
        mode.c_cc[VINTR] = _POSIX_VDISABLE;
        mode.c_cc[VQUIT] = _POSIX_VDISABLE;
        tcsetattr(s.out_fd, TCSADRAIN, &mode);
    }
    def_prog_mode();
}

void set_up_colours(State& s, bool no_color) {
    s.target.scheme = PairScheme::None;
    s.colour = false;
    if (no_color || !has_colors() || start_color() == ERR || COLORS < 8) return;
    s.target.pairs_available = COLOR_PAIRS;
    if (COLOR_PAIRS > 128 && COLORS >= 16) {
        s.target.scheme = PairScheme::Full;
        s.target.palette = COLORS >= 0x1000000 ? Palette::Direct
                           : COLORS >= 256     ? Palette::Xterm256
                                               : Palette::Ansi16;
    } else if (COLOR_PAIRS >= 63) {
        s.target.scheme = PairScheme::Eight;
        s.target.palette = Palette::Ansi8;
    } else {
        return;
    }
    if (!s.target.set_up_pairs()) {
        s.target.scheme = PairScheme::None;
        return;
    }
    s.colour = true;
}

// The sequences the terminal's description gives for the keys, added to the decoder's own.
void add_terminfo_keys(KeyDecoder& decoder) {
    struct Cap {
        const char* name;
        uint8_t scan_code;
        uint8_t modifiers;
    };
    static constexpr Cap kCaps[] = {
        {"kf1", scan::kF1, 0},
        {"kf2", scan::kF2, 0},
        {"kf3", scan::kF3, 0},
        {"kf4", scan::kF4, 0},
        {"kf5", scan::kF5, 0},
        {"kf6", scan::kF6, 0},
        {"kf7", scan::kF7, 0},
        {"kf8", scan::kF8, 0},
        {"kf9", scan::kF9, 0},
        {"kf10", scan::kF10, 0},
        {"khome", scan::kHome, 0},
        {"kcuu1", scan::kUp, 0},
        {"kpp", scan::kPgUp, 0},
        {"kcub1", scan::kLeft, 0},
        {"kcuf1", scan::kRight, 0},
        {"kend", scan::kEnd, 0},
        {"kcud1", scan::kDown, 0},
        {"knp", scan::kPgDn, 0},
        {"kich1", scan::kIns, 0},
        {"kdch1", scan::kDel, 0},
        {"kcbt", scan::kTab, kModShift},
        {"kLFT5", scan::kLeft, kModCtrl},
        {"kRIT5", scan::kRight, kModCtrl},
        {"kEND5", scan::kEnd, kModCtrl},
        {"kNXT5", scan::kPgDn, kModCtrl},
        {"kHOM5", scan::kHome, kModCtrl},
        {"kPRV5", scan::kPgUp, kModCtrl},
    };
    for (const Cap& cap : kCaps) {
        const std::string bytes = terminfo_string(cap.name);
        if (!bytes.empty()) decoder.add_sequence(bytes, cap.scan_code, cap.modifiers);
    }
}

int escape_delay_ms() {
    // ESCDELAY is the curses convention for the time a lone Esc waits.
    const char* text = std::getenv("ESCDELAY");
    if (text && *text) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end && *end == '\0' && value >= 0)
            return static_cast<int>(std::clamp(value, 10L, 2000L));
    }
    return 100;
}

void arm_fatal_restore(State& s) {
    TerminalRestore restore;
    restore.fd = s.out_fd;
    restore.have_mode = s.have_shell_mode;
    restore.mode = s.shell_mode;
    append_bounded(restore, s.keys_off);
    append_bounded(restore, terminfo_string("sgr0"));
    append_bounded(restore, terminfo_string("cnorm"));
    restore.length_keeping_screen = restore.length;
    append_bounded(restore, terminfo_string("rmcup"));
    signals_set_restore(restore);
}

// Leaves curses mode for the shell (stop, suspend): the terminal's own mode and screen back.
void screen_leave(State& s) {
    if (!isendwin()) endwin();
    write_all(s.out_fd, s.keys_off);
    if (s.have_shell_mode) tcsetattr(s.out_fd, TCSADRAIN, &s.shell_mode);
}

// Keys typed while the too-small notice hides the page are held until the page shows again:
// they were typed for a screen the user cannot see.
void hold_keys_while_hidden(State& s) {
    keyboard_hold(s.target.rows() < kScreenRows || s.target.columns() < kScreenColumns);
}

void query_size(State& s) {
    winsize size{};
    if (ioctl(s.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    hold_keys_while_hidden(s);
}

bool too_small(const winsize& size) {
    return size.ws_row < kScreenRows || size.ws_col < kScreenColumns;
}

// A terminal smaller than the page is asked once, at start, to become 80 x 25 (xterm's
// window-size request; terminals that do not take it ignore it), and its answer waited for a
// moment, so the notice shows only where the window stays too small.
void ask_for_page_size(State& s, const char* term) {
    winsize size{};
    if (ioctl(s.out_fd, TIOCGWINSZ, &size) != 0 || !too_small(size)) return;
    if (std::strncmp(term, "xterm", 5) != 0) return;
    write_all(s.out_fd, kAskForPageSize);
    for (int waited = 0; waited < kPageSizeWaitMs; waited += 20) {
        const timespec step = {0, 20 * 1000 * 1000};
        nanosleep(&step, nullptr);
        if (ioctl(s.out_fd, TIOCGWINSZ, &size) == 0 && !too_small(size)) break;
    }
}

// Back into curses mode after a suspend, or after someone else stopped and continued us.
void screen_enter(State& s) {
    write_all(s.out_fd, s.keys_on);
    query_size(s);
    s.target.forget_cursor();
    s.painter->invalidate();
    refresh();  // after endwin this puts the program's tty mode and screen back
}

}  // namespace

TerminalHost::TerminalHost() : state_(std::make_unique<State>()) {}

TerminalHost::~TerminalHost() { stop(); }

bool TerminalHost::active() const { return state_->active; }
bool TerminalHost::is_colour() const { return state_->colour; }
uint64_t TerminalHost::ticks_since_midnight() const { return state_->tick_base; }

TerminalStart TerminalHost::start() {
    State& s = *state_;
    if (s.active) return TerminalStart{true, 0, {}};
    if (g_active) return refuse("the terminal is already in use");

    const char* term = std::getenv("TERM");
    if (!term || !*term) return refuse("TERM is not set, so the terminal's type is unknown");
    s.utf8 = use_utf8_locale();
    const char* no_color_env = std::getenv("NO_COLOR");
    const bool no_color = no_color_env && *no_color_env;

    if (!open_terminal(s))
        return refuse("no terminal to run on (standard input is not a terminal)");
    s.have_shell_mode = tcgetattr(s.out_fd, &s.shell_mode) == 0;

    std::string error;
    if (!signals_install(error)) {
        close_terminal(s);
        return refuse(error);
    }
    const int out = fcntl(s.out_fd, F_DUPFD_CLOEXEC, 3);
    const int in = fcntl(s.in_fd, F_DUPFD_CLOEXEC, 3);
    s.out_file = out >= 0 ? fdopen(out, "w") : nullptr;
    s.in_file = in >= 0 ? fdopen(in, "r") : nullptr;
    if (!s.out_file || !s.in_file) {
        if (!s.out_file && out >= 0) close(out);
        if (!s.in_file && in >= 0) close(in);
        close_terminal(s);
        signals_remove();
        return refuse("cannot open the terminal");
    }
    s.screen = newterm(term, s.out_file, s.in_file);
    if (!s.screen) {
        close_terminal(s);
        signals_remove();
        return refuse(std::string("unknown terminal type \"") + term + "\" (TERM)");
    }
    set_term(s.screen);
    if (terminfo_string("cup").empty()) {
        endwin();
        delscreen(s.screen);
        s.screen = nullptr;
        close_terminal(s);
        signals_remove();
        return refuse(std::string("the terminal \"") + term + "\" cannot place the cursor");
    }

    set_key_mode(s);
    set_up_colours(s, no_color);
    // xterm: Alt as an ESC prefix (metaSendsEscape, saved and restored) and modifyOtherKeys
    // level 1, so that Ctrl+Enter arrives as a sequence of its own; tmux: modifyOtherKeys.
    if (std::strncmp(term, "xterm", 5) == 0) {
        s.keys_on = "\x1b[?1036s\x1b[?1036h\x1b[>4;1m";
        s.keys_off = "\x1b[>4m\x1b[?1036r";
    } else if (std::strncmp(term, "tmux", 4) == 0) {
        s.keys_on = "\x1b[>4;1m";
        s.keys_off = "\x1b[>4m";
    }
    KeyDecoderOptions options;
    options.utf8 = s.utf8;
    options.escape_delay_ms = escape_delay_ms();
    s.decoder = std::make_unique<KeyDecoder>(options);
    add_terminfo_keys(*s.decoder);
    s.painter = std::make_unique<Painter>(s.target, s.colour);
    ask_for_page_size(s, term);
    query_size(s);

    s.start_ns = monotonic_ns();
    s.last_paint_ns = s.last_input_ns = 0;
    s.sounding = false;
    s.hung_up = false;
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    tm local{};
    const time_t seconds = wall.tv_sec;
    localtime_r(&seconds, &local);
    const uint64_t since_midnight_ns =
        (static_cast<uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) *
            kNsPerSecond +
        static_cast<uint64_t>(wall.tv_nsec);
    s.tick_base = ticks_in(since_midnight_ns);

    arm_fatal_restore(s);
    write_all(s.out_fd, s.keys_on);
    s.active = true;
    g_active = this;
    static bool registered = false;
    if (!registered) {
        registered = std::atexit(stop_at_exit) == 0;
    }
    return TerminalStart{true, 0, {}};
}

void TerminalHost::stop() {
    State& s = *state_;
    if (!s.active) return;
    s.active = false;
    if (g_active == this) g_active = nullptr;
    TerminalRestore disarm;
    signals_set_restore(disarm);
    screen_leave(s);
    delscreen(s.screen);
    s.screen = nullptr;
    close_terminal(s);
    signals_remove();
    s.painter.reset();
    s.decoder.reset();
}

void TerminalHost::reset_machine() {
    machine_reset(adapter(), this);
    set_tick_base(ticks_since_midnight());
    if (state_->active) hold_keys_while_hidden(*state_);
}

uint64_t TerminalHost::elapsed_ticks() {
    const State& s = *state_;
    if (!s.active) return 0;
    return ticks_in(monotonic_ns() - s.start_ns);
}

bool TerminalHost::end_requested() { return signals_end_requested() != 0; }

void TerminalHost::speaker(int frequency) {
    State& s = *state_;
    // One bell for each tone: the speaker going on, not each change of pitch.
    if (frequency > 0 && !s.sounding && s.active) beep();
    s.sounding = frequency > 0;
}

namespace {

// Signals seen by the loop: resize, suspend and resume here; the end of the run by throwing.
void handle_signals(TerminalHost& host, State& s) {
    if (!signals_pending()) return;
    const SignalEvents events = signals_take();
    if (events.terminate) {
        host.stop();
        throw RunEnded{128 + events.terminate};
    }
    if (events.suspend) {
        screen_leave(s);
        signals_stop_self();
        screen_enter(s);
    } else if (events.resumed) {
        // Stopped and continued by someone else: the shell may have changed the terminal.
        screen_leave(s);
        screen_enter(s);
    }
    if (events.resized) {
        query_size(s);
        s.target.forget_cursor();
        s.painter->invalidate();
    }
}

void paint_now(State& s) {
    s.painter->paint();
    s.last_paint_ns = monotonic_ns();
}

void deliver_keys(State& s) {
    DecodedKey key;
    while (s.decoder->pop(key)) {
        // Ctrl+C at the too-small notice is the way out it names: the run ends at the next look
        // at the terminal, as a termination signal ends it (every change is already stored).
        if (key.key == kCtrlCKey && !key.refused && keyboard_held()) {
            s.quit_at_notice = true;
            continue;
        }
        if (key.refused || !keyboard_type(static_cast<uint8_t>(key.key & 0xFF),
                                          static_cast<uint8_t>(key.key >> 8)))
            beep();
    }
}

void check_quit_at_notice(TerminalHost& host, State& s) {
    if (!s.quit_at_notice) return;
    host.stop();
    throw RunEnded{0};
}

// Reads what the terminal has sent, without blocking (poll said it is readable). True when
// bytes came.
bool read_input(State& s) {
    uint8_t buffer[512];
    const ssize_t n = read(s.in_fd, buffer, sizeof buffer);
    if (n > 0) {
        s.decoder->feed(buffer, static_cast<size_t>(n), s.now_ms());
        return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN))
        s.hung_up = true;  // end of file or an I/O error: the terminal has gone
    return false;
}

void check_hang_up(TerminalHost& host, State& s) {
    if (!s.hung_up) return;
    host.stop();
    throw RunEnded{128 + SIGHUP};
}

// One look at the terminal and the self-pipe, sleeping at most `timeout_ms` (-1: until input
// or a signal comes).
void poll_input(TerminalHost& host, State& s, int timeout_ms) {
    pollfd fds[2] = {{s.in_fd, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeout_ms);
    if (ready > 0) {
        if (fds[0].revents & POLLIN) read_input(s);
        else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) s.hung_up = true;
    }
    s.decoder->expire(s.now_ms());
    deliver_keys(s);
    s.last_input_ns = monotonic_ns();
    handle_signals(host, s);
    check_hang_up(host, s);
    check_quit_at_notice(host, s);
}

}  // namespace

void TerminalHost::wait(WaitFor what) {
    State& s = *state_;
    if (!s.active) throw RunEnded{};  // no terminal: no key will ever come
    handle_signals(*this, s);
    paint_now(s);
    // A program blocked for a key runs nothing until one comes, so it sleeps until input or a
    // signal; a poll or a halt is a loop of the program's own, which may count the ticks.
    int64_t timeout_ms = -1;
    if (what != WaitFor::Key) {
        const uint64_t now = monotonic_ns();
        const uint64_t next_tick = s.start_ns + tick_start(ticks_in(now - s.start_ns) + 1);
        timeout_ms = static_cast<int64_t>((next_tick - now + 999999) / 1000000);
    }
    const int64_t escape_ms = s.decoder->next_deadline(s.now_ms());
    if (escape_ms >= 0) timeout_ms = timeout_ms < 0 ? escape_ms : std::min(timeout_ms, escape_ms);
    poll_input(*this, s, static_cast<int>(std::max<int64_t>(timeout_ms, -1)));
    // The program ran nothing while it slept: the page painted before is still its page, and
    // the next paint falls due 50 ms from now, not at once.
    s.last_paint_ns = monotonic_ns();
}

void TerminalHost::take_input() {
    State& s = *state_;
    if (!s.active) return;
    // Everything the terminal holds for us now, in reads of 512 bytes: a bound of 64 reads
    // keeps a terminal that never stops sending from holding the program here.
    for (int reads = 0; reads < 64 && !s.hung_up; ++reads) {
        pollfd fd = {s.in_fd, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN) || !read_input(s)) break;
    }
    // A lone Esc whose delay has run out is a key that has arrived.
    s.decoder->expire(s.now_ms());
    deliver_keys(s);
    s.last_input_ns = monotonic_ns();
}

void TerminalHost::service() {
    State& s = *state_;
    if (!s.active) return;
    handle_signals(*this, s);
    const uint64_t now = monotonic_ns();
    if (now - s.last_input_ns >= kInputIntervalNs) poll_input(*this, s, 0);
    if (now - s.last_paint_ns >= kPaintIntervalNs) paint_now(s);
}

void TerminalHost::busy() {
    State& s = *state_;
    if (!s.active || ++s.video_writes % kWritesPerClockLook != 0) return;
    if (monotonic_ns() - s.last_paint_ns >= kPaintIntervalNs) paint_now(s);
}

}  // namespace machine
