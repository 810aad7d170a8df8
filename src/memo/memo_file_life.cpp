// A list's memo file when the list is deleted or created.
#include "memo/memo_file_life.h"

#include <cstdio>
#include <cstring>

#include "core/list_file_hooks.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "platform/keyed/record_manager.h"
#include "tui/dos_services.h"

namespace {

constexpr int8_t kOpenReadOnly = -2;
constexpr int kAnswerNo = 2;

// The memos in the memo file of the list, or -1 when it cannot be read (it then counts as
// holding memos: a file that cannot be read is never deleted unasked).
long memos_in_file(const char* list_name) {
    uint8_t block[kPositionBlockSize] = {};
    char name[kManagerNameSize];
    memo_manager_name(list_name, name);
    uint8_t key[64] = {};
    std::memcpy(key, name, sizeof name);
    uint16_t length = 0;
    if (record_call(kOpOpen, block, nullptr, length, key, kOpenReadOnly) != kStatusOk) return -1;
    uint8_t spec[kFileSpecSize] = {};
    length = kFileSpecSize;
    const int status = record_call(kOpStat, block, spec, length, key, 0);
    length = 0;
    record_call(kOpClose, block, nullptr, length, key, 0);
    if (status != kStatusOk) return -1;
    return static_cast<long>(file_spec_record_total(spec));
}

// A memo file that cannot be deleted stays as it is: nothing is lost.
void delete_memo_file(const char* list_name) { delete_file(memo_file_name(list_name).c_str()); }

}  // namespace

void memo_file_follow_list(const char* list_name) {
    if (!file_exists(memo_file_name(list_name).c_str())) return;
    if (memos_in_file(list_name) == 0) delete_memo_file(list_name);
}

void memo_file_adopt_or_drop(const char* list_name) {
    if (!file_exists(memo_file_name(list_name).c_str())) return;
    if (memos_in_file(list_name) == 0) {
        delete_memo_file(list_name);
        return;
    }
    char question[48];
    std::snprintf(question, sizeof question, "Keep the memos of an earlier %s ? ", list_name);
    if (ask_yes_no(question) == kAnswerNo) delete_memo_file(list_name);
}

void memo_file_life_install() {
    list_file_hooks_install({memo_file_adopt_or_drop, memo_file_follow_list});
}
