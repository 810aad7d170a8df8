// The program's modules: parts of the program kept in shared objects of their own
// (penroster-pg.so, penroster-sheet.so), so the libraries they link load only in a run that
// uses them. A module is looked for by a path from the program's own executable only, never
// from the environment or the working directory: beside the executable (a build tree, a
// portable copy), then in the install directory of modules relative to it (lib/penroster
// beside bin/).
#pragma once
#include <string>

namespace machine {

// Opens the module `file_name` and looks up its entry function `entry`; null, with the reason
// in `error`, when it is not there or cannot be loaded. Its symbols stay its own (RTLD_LOCAL)
// and it stays loaded for the whole run.
void* program_module_entry(const char* file_name, const char* entry, std::string& error);

}  // namespace machine
