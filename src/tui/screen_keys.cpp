// The scopes of the screens' command keys and help: a chain of ScreenKeys from the innermost
// outwards, each linked to the one it was installed over.
#include "tui/screen_keys.h"

#include <cassert>

namespace {

struct ScreenKeysState {
    ScreenKeys* innermost = nullptr;
    KeyCommand help = nullptr;
};

ScreenKeysState g_state;

}  // namespace

ScreenKeys::ScreenKeys(const CommandKey* keys, int count, const HelpTopic* help)
    : keys_(keys),
      count_(keys != nullptr && count > 0 ? count : 0),
      help_(help),
      outer_(g_state.innermost) {
    g_state.innermost = this;
}

ScreenKeys::~ScreenKeys() {
    // Invariant 1: the scopes end newest first, so the one ending is the innermost.
    assert(g_state.innermost == this);
    g_state.innermost = outer_;
}

KeyCommand screen_key_command(int key) {
    const ScreenKeys* screen = g_state.innermost;
    if (screen == nullptr) return nullptr;
    for (int i = 0; i < screen->count_; ++i)
        if (screen->keys_[i].key == key) return screen->keys_[i].command;
    return nullptr;
}

const HelpTopic* screen_help_topic() {
    for (const ScreenKeys* screen = g_state.innermost; screen != nullptr; screen = screen->outer_)
        if (screen->help_ != nullptr) return screen->help_;
    return nullptr;
}

void field_help_install(KeyCommand help) { g_state.help = help; }

KeyCommand field_help_command() { return g_state.help; }

void screen_keys_reset() { g_state = ScreenKeysState{}; }
