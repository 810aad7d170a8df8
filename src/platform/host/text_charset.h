// The character set of the text files the program writes for other programs (the export
// files): code page 437, as the PC writes them, unless PENROSTER_CHARSET says UTF-8.
#pragma once

namespace machine {

// True when PENROSTER_CHARSET is "UTF-8" (any case, with or without the dash). Read at each
// call, so the setting in force when a file is written is the one that counts.
bool text_files_utf8();

}  // namespace machine
