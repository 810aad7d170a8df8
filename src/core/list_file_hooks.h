// What happens beside a list file when the list itself comes and goes. The memo file of a list
// follows it: memo/ installs the hooks once, at start-up (memo_file_life_install), and the
// list screens call list_file_created and list_file_deleted, so lists/ never reaches memo/.
// With no hook installed nothing happens beside the list.
#pragma once

struct ListFileHooks {
    // A new list of this name (1-8 characters, no extension) was just created with its header
    // record; it may ask the user a question.
    void (*created)(const char* list_name) = nullptr;
    // The list file of this name was just deleted from the disk.
    void (*deleted)(const char* list_name) = nullptr;
};

void list_file_hooks_install(const ListFileHooks& hooks);
void list_file_created(const char* list_name);
void list_file_deleted(const char* list_name);
