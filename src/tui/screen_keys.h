// The command keys and the help of the screen the user is in.
//
// A screen names its command keys in a table (key, what it does) and its help topic, and installs
// both for its own scope with a ScreenKeys: the key reader of the field input engine hands a
// command key to the innermost screen's table, and F1 shows the innermost topic. When the screen
// ends, or a run that ends unwinds through it, the screen around it has its keys and help back.
//
// Invariants:
//  1. The scopes nest: the innermost is the newest ScreenKeys alive, and each one ends before the
//     one around it (a scope is an object of a frame, never kept beyond it).
//  2. A command key is looked up in the innermost table only: a nested screen's table shadows the
//     outer one whole, so a question asked inside a screen with an empty table starts no command.
//  3. The help topic is the innermost one that names a topic; a scope with a null topic keeps
//     the help of the screen around it.
#pragma once

struct HelpTopic;

// A command: takes the key as the reader got it and returns the key the engine then sees (0: the
// key is taken and the field goes on).
using KeyCommand = int (*)(int key);

// One command key of a screen, named by its main key: F2, F3, F4, F5, F7, F10, key::kCtrlY or
// key::kCtrlN. The aliases come with it: Alt+S and Alt+W with F2, Alt+C with F3, Alt+P with F4,
// Alt+L with F5, Alt+Q, Alt+X and Escape with F10, Alt+D with Ctrl+Y, Alt+I with Ctrl+N.
struct CommandKey {
    int key;
    KeyCommand command;
};

class ScreenKeys {
public:
    ScreenKeys(const CommandKey* keys, int count, const HelpTopic* help);
    template <int N>
    ScreenKeys(const CommandKey (&keys)[N], const HelpTopic* help) : ScreenKeys(keys, N, help) {}
    // A screen without command keys of its own (its fields refuse F3, F4, F5 and F7).
    explicit ScreenKeys(const HelpTopic* help) : ScreenKeys(nullptr, 0, help) {}
    ~ScreenKeys();
    ScreenKeys(const ScreenKeys&) = delete;
    ScreenKeys& operator=(const ScreenKeys&) = delete;

private:
    friend KeyCommand screen_key_command(int key);
    friend const HelpTopic* screen_help_topic();

    const CommandKey* keys_;
    int count_;
    const HelpTopic* help_;
    ScreenKeys* outer_;
};

// The innermost screen's command for a main key; null when it has none (or no screen is in).
KeyCommand screen_key_command(int key);
// The topic F1 shows in a field: the innermost one named; null outside every screen.
const HelpTopic* screen_help_topic();

// The F1 command of every field (the help display, installed once at start-up); null: F1 goes
// to the field unchanged.
void field_help_install(KeyCommand help);
KeyCommand field_help_command();

// No screen in, no F1 command: the start-up state.
void screen_keys_reset();
