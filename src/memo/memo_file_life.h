// A list's memo file (the list's name with .NTE) when the list itself comes and goes.
//
// Memos are the user's own writing: none is deleted without the user's word, and none shows
// under a list it was not written for without the user's word.
//  1. When a list file is deleted (its last contact removed, or a new list that received no
//     contact), a memo file that holds no memo goes with it; one that holds memos stays.
//  2. When a new list is created and a memo file of that name is already there (memos an
//     earlier list of the name left), the user is asked whether the new list keeps them; only
//     an N deletes them.
#pragma once

// Installs the two below as the list file hooks (core/list_file_hooks.h): the program's start
// calls it once.
void memo_file_life_install();

// After the list file of `list_name` was deleted: deletes its memo file when it holds no memo.
void memo_file_follow_list(const char* list_name);
// For a list of `list_name` just created: asks about memos an earlier list of the name left.
void memo_file_adopt_or_drop(const char* list_name);
