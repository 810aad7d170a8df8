// The memo list window and its light bar.
#include "memo/memo_list_window.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/help.h"
#include "core/help_texts.h"
#include "memo/memo_date.h"
#include "memo/memo_dialogs.h"
#include "memo/memo_screen.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

// Shows the memo list in pages and lets a light bar pick a memo to open or delete.
// memo_list_window walks the linked list once to count it and to note where each page starts, then
// paints a page and hands control to memo_list_bar. The bar carries out Enter and D itself,
// through the shared memo state and the store, and returns its key; the window turns the page on
// PgUp and PgDn and closes on the other keys.
constexpr int kPageLength = 15;
constexpr int kTop = 1, kLeft = 1, kColumns = 53;
constexpr int kText = 11, kFrame = 10, kCaption = 14, kValue = 15, kBackground = 1;
constexpr int kBarForeground = 1, kBarBackground = 7;
constexpr int kDoubleBorder = 2;
// Screen position of the window's inside row 0, column 0.
constexpr int kInsideRow = kTop + 1, kInsideColumn = kLeft + 1;
constexpr int kBarLeft = kInsideColumn, kBarRight = kInsideColumn + kColumns - 1;

void put_inside(int row, int column, int foreground, const char* text) {
    print_at(kInsideRow + row, kInsideColumn + column, foreground, kBackground, text);
}

void put_rule(int row) {
    char rule[kColumns + 1];
    std::memset(rule, 0xCD, kColumns);  // ═
    rule[kColumns] = '\0';
    put_inside(row, 0, kFrame, rule);
}

// One memo's row: its Subject, then month and day, year and time of its date text.
void put_entry(int row, const MemoEntry* entry) {
    char line[kColumns + 1];
    if (entry == nullptr) {
        std::memset(line, ' ', kColumns);
        line[kColumns] = '\0';
    } else {
        char date[kDateTextSize];
        memo_date_text(entry->time, date);
        char shown[kColumns + 8];
        // The pieces take 30 + 1 + 6 + 1 + 4 + 2 + 8 = 52 columns, so the next step pads to 53 and
        // overwrites the whole row of the page shown before.
        std::snprintf(shown, sizeof shown, "%-30.30s %.6s %.4s  %.8s", entry->subject, date + 4,
                      date + 20, date + 11);
        std::snprintf(line, sizeof line, "%-*.*s", kColumns, kColumns, shown);
    }
    put_inside(row, 0, kText, line);
}

// D or d on the entry: asked, then deleted when confirmed. The memo being edited keeps its
// entry unless it was the one deleted; it then becomes a new memo, so a save stores it again.
void delete_entry(MemoEntry* entry) {
    if (!memo_confirm("Delete selected memo ? ")) return;
    MemoState& m = memo_state();
    // Noted before the deletion, because memo_entry_remove clears m.selected whichever entry goes.
    MemoEntry* editing = m.selected;
    if (memo_delete(entry) != 1) return;
    if (editing != entry) {
        m.selected = editing;
    } else if (m.new_memo == 0) {
        m.new_memo = 1;
    }
}

// Enter on the entry: its memo into the buffer. A read that failed leaves a new blank memo.
void open_entry(MemoEntry* entry) {
    MemoState& m = memo_state();
    if (memo_read(entry->position) == 1) {
        // memo_write updates the record at the selected entry's position and compares it with the
        // copy memo_read stored, so both must belong to the same memo.
        m.selected = entry;
        m.new_memo = 0;
    } else {
        // memo_read has zeroed the buffer by now; without a selection the next save inserts a
        // record and leaves the unread one alone.
        m.selected = nullptr;
        m.new_memo = 1;
    }
}

}  // namespace

// `first` must not be null. `row` and `entry` move together, so the entry acted on is the one
// under the bar.
int memo_list_bar(int top, int left, int right, int bottom, MemoEntry* first) {
    auto paint_bar = [=](int r) {
        fill_attribute(r, left, r, right, kBarForeground, kBarBackground);
    };
    auto paint_normal = [=](int r) { fill_attribute(r, left, r, right, kText, kBackground); };
    int row = top;
    MemoEntry* entry = first;
    paint_bar(row);
    int key = 0;
    for (;;) {
        int code = 0;
        // A true return from read_key makes the code negative, so a code of 68 of that kind is not
        // taken for 'D', which is 68 too.
        key = read_key(code) ? -code : code;
        if (key == key::kDown) {
            // Both tests are needed: a full page's last entry may have a next one on the following
            // page, and a short last page ends above `bottom`. With 17 memos, page 2 stops at
            // screen row 5 though `bottom` is 18.
            if (entry->next != nullptr && row < bottom) {
                paint_normal(row);
                entry = entry->next;
                paint_bar(++row);
            }
        } else if (key == key::kUp) {
            if (entry->previous != nullptr && row > top) {
                paint_normal(row);
                entry = entry->previous;
                paint_bar(--row);
            }
        } else if (key == key::kF1) {
            help_show(&kHelpSelectingMemos, 1);
            cursor_off();
        } else if (key == key::kEscape || key == key::kPgUp || key == key::kPgDn ||
                   key == key::kEnter || key == 'D' || key == 'd') {
            break;
        }
    }
    switch (key) {
        case key::kEnter: open_entry(entry); break;
        // The key ends the window too, even when the user declines: a deletion frees the entry,
        // and the page table may still point to it.
        case 'D':
        case 'd': delete_entry(entry); break;
        case key::kPgUp:
        case key::kPgDn: paint_normal(row); break;
        default: break;  // Escape: back to the memo being edited
    }
    return key;
}

int memo_list_window() {
    MemoState& m = memo_state();
    if (m.head == nullptr) return key::kEscape;
    std::vector<MemoEntry*> pages;
    int count = 0;
    // With 32 memos, entries 0, 15 and 30 are noted, which gives three pages.
    for (MemoEntry* e = m.head; e != nullptr; e = e->next, ++count)
        if (count % kPageLength == 0) pages.push_back(e);
    const int n = count < kPageLength ? count : kPageLength;

    int row = 0, column = 0;
    get_cursor(row, column);
    int key = key::kEscape;
    {
        // Four rows besides the entries: the caption, two rules and the footer.
        OpenWindow window(window_open({.top = kTop,
                                       .left = kLeft,
                                       .rows = n + 4,
                                       .columns = kColumns,
                                       .text_foreground = kText,
                                       .text_background = kBackground,
                                       .border_style = kDoubleBorder,
                                       .border_foreground = kFrame,
                                       .border_background = kBackground}));
        if (!window) return key::kEscape;
        cursor_off();
        put_inside(0, 0, kCaption, " Subject                       Date         Time");
        put_rule(1);
        put_rule(n + 2);
        put_inside(n + 3, 0, kCaption, " F1 - Help");
        put_inside(n + 3, 40, kCaption, "Memos:");
        char text[24];
        std::snprintf(text, sizeof text, "%3d", count);
        put_inside(n + 3, 46, kValue, text);

        const int page_count = static_cast<int>(pages.size());
        int page = 1;
        do {
            std::snprintf(text, sizeof text, "Page %2d of %d", page, page_count);
            put_inside(n + 3, 20, kValue, text);
            const MemoEntry* e = pages[static_cast<size_t>(page - 1)];
            // Runs over all n rows even on a short last page, where the null entries blank what
            // the page before left.
            for (int i = 0; i < n; ++i) {
                put_entry(2 + i, e);
                if (e != nullptr) e = e->next;
            }
            key = memo_list_bar(kInsideRow + 2, kBarLeft, kBarRight, kInsideRow + n + 1,
                                pages[static_cast<size_t>(page - 1)]);
            // At either end the page number stays, and the same page is drawn again with the bar
            // back on its first row.
            if (key == key::kPgDn && page < page_count) ++page;
            if (key == key::kPgUp && page > 1) --page;
        } while (key != key::kEnter && key != key::kEscape && key != 'D' && key != 'd');
        window.close();
    }
    cursor_on();
    // Enter may have replaced the buffer, so the memo is redrawn from its first line.
    memo_show(0);
    set_cursor(row, column);
    return key;
}
