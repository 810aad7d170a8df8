// The hooks run beside a list file when it is created or deleted.
#include "core/list_file_hooks.h"

namespace {
ListFileHooks g_hooks;
}  // namespace

void list_file_hooks_install(const ListFileHooks& hooks) { g_hooks = hooks; }

void list_file_created(const char* list_name) {
    if (g_hooks.created) g_hooks.created(list_name);
}

void list_file_deleted(const char* list_name) {
    if (g_hooks.deleted) g_hooks.deleted(list_name);
}
