// What every keyed store shares: which DOS names are the program's keyed files.
#include "platform/keyed/keyed_store.h"

namespace keyed {

bool is_keyed_file_name(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return extension == "PRX" || extension == "NTE";
}

}  // namespace keyed
